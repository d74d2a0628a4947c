/*
 * Checks how a SaveStateRecord is written as key and value lines and read back, in a long form
 * whose keys start with "!" and a compact form with short keys. A test fills a record by hand or
 * with fullRecord, writes it with longForm or compactForm, then inspects the lines or feeds them
 * back. The long reader asks for one key at a time through a lookup, while the compact reader
 * takes the whole map. Several tests edit the map in between, to show what missing, malformed or
 * surplus values do. The last test covers the comparisons that look at only part of a record.
 */
#include "save/SaveStateRecord.h"

#include <functional>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace quilla::test {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;
using KeyMap = std::map<std::string, std::string, std::less<>>;

// Besides building the map, this guards the format: `emplace` keeps the first value of a repeated
// key and reports false, so a form that writes one key twice fails the calling test. Keys are
// compared with their case, which the compact form relies on: "CE1" and "Ce1" are two entries, and
// so are "CS1" and "Cs1".
KeyMap toMap(const Lines& lines) {
    KeyMap map;
    for (const auto& [key, value] : lines)
        EXPECT_TRUE(map.emplace(key, value).second) << "duplicate key " << key;
    return map;
}

// Keeps the order in which the lines were written, which a KeyMap loses by sorting. The tests of
// key order therefore use this and take the values from toMap.
std::vector<std::string> keysOf(const Lines& lines) {
    std::vector<std::string> keys;
    for (const auto& line : lines)
        keys.push_back(line.first);
    return keys;
}

// The lookup holds `map` by reference, so the map has to outlive it, and edits made to the map
// before reading are seen.
SaveStateRecord::Lookup lookupIn(const KeyMap& map) {
    return [&map](std::string_view key) -> std::optional<std::string> {
        // The transparent `std::less<>` in KeyMap lets `find` take the string_view directly,
        // without building a std::string for each key.
        const auto it = map.find(key);
        // Absent and empty are different answers: nullopt says that the key was not written, while
        // a key without text gives an empty string.
        if (it == map.end()) return std::nullopt;
        return it->second;
    };
}

SaveStateRecord readLong(const Lines& lines) {
    // The map needs a name of its own because the lookup refers to it for as long as fromLongForm
    // runs.
    const KeyMap map = toMap(lines);
    return SaveStateRecord::fromLongForm(lookupIn(map));
}

SaveStateRecord readCompact(const Lines& lines) {
    return SaveStateRecord::fromCompactForm(toMap(lines));
}

// Every field away from its default, stands in consecutive slots, Shift-JIS
// names (with trail bytes that are ASCII letters and backslashes).
SaveStateRecord fullRecord() {
    // Both forms can give this record back unchanged only because of how it is filled: the stands
    // leave no gap, which reading would close, and both angles differ from zero, without which the
    // compact form drops the rotation points. A new field needs a value other than its default
    // here, or its loss would not show in the round trip.
    SaveStateRecord r;
    r.setScript("\x83\x65\x83\x58\x83\x67.sc"); // katakana "tesuto"
    r.setPointer(1234);
    r.setId(77);
    r.fontColor = 0x123456;
    r.fontSize = 18;
    r.rubySize = 8;
    // 0x95 0x5c is one character whose second byte equals a backslash, so code that handled the
    // name byte by byte as a path could damage it.
    r.setPanel(2, "panel\x95\x5c");
    std::array<StageStand, SaveStateRecord::kStandSlots> stands{};
    stands[0] = {"st_a", 100, -5};
    stands[1] = {"st_b", -200, 7};
    stands[2] = {"st_c", 300, 0};
    // The foreground's -3 and 4 come before the background's 5 and -6, and all four differ, so
    // that swapped coordinates show. The key order test finds -3 and 4 again under "CT6" and
    // "CT7".
    r.setStage("fg01", -3, 4, "bg02", 5, -6, stands);
    r.setFrame("frame");
    r.frameParam = 9;
    r.setOverlay("ofg", "obg", "ost");
    r.setScreen("sfg", "sbg", "sst");
    r.setHsv(1, -2, 3, -4, 5, -6);
    r.setBgm("bgm01");
    r.setBgmVolume(60);
    r.setSe1("se_rain");
    r.setSe2("se_wind");
    r.setEffect("snow", "snow.png", 40, 3, 12);
    r.setTransition(5, "rule01", 80);
    r.setBgRotation({0.5, 400, 300, 10, 20});
    r.setFgRotation({-1.25, -1, -2, -3, -4});
    // A negative number, a text that contains the separating tab and an empty text are the entries
    // most easily lost when a line is split.
    r.extras = {{-3, "minus"}, {2, "two\twith tab"}, {40, ""}};
    return r;
}

TEST(SaveStateRecord, NewRecordLongFormHoldsEveryKeyInOrderWithDefaults) {
    // A new record has neither stands nor extras, so no stand or "!chL_" key appears; those lines
    // come only with content. The other keys are written even at their defaults, which is why this
    // list is complete for an empty record.
    const Lines lines = SaveStateRecord{}.longForm();
    const std::vector<std::string> expectedKeys = {"!script_Filename",
                                                   "!script_Pointer",
                                                   "!script_ID",
                                                   "!font_Color",
                                                   "!font_FontSize",
                                                   "!font_RubySize",
                                                   "!panel_Mode",
                                                   "!panel_Filename",
                                                   "!stage_FGFilename",
                                                   "!stage_BGFilename",
                                                   "!stage_BGX",
                                                   "!stage_BGY",
                                                   "!stage_FGX",
                                                   "!stage_FGY",
                                                   "!frameFilename",
                                                   "!frameParam",
                                                   "!overlay_FGFilename",
                                                   "!overlay_BGFilename",
                                                   "!overlay_STFilename",
                                                   "!screen_FGFilename",
                                                   "!screen_BGFilename",
                                                   "!screen_STFilename",
                                                   "!bgH",
                                                   "!bgS",
                                                   "!bgV",
                                                   "!stH",
                                                   "!stS",
                                                   "!stV",
                                                   "!bgm_Filename",
                                                   "!bgm_Volume",
                                                   "!se1_Filename",
                                                   "!se2_Filename",
                                                   "!eff_Method",
                                                   "!eff_Filename",
                                                   "!eff_Count",
                                                   "!eff_Speed",
                                                   "!eff_Param",
                                                   "!tr_Method",
                                                   "!tr_RuleFilename",
                                                   "!tr_Param",
                                                   "!angBG",
                                                   "!rotBG_dest.x",
                                                   "!rotBG_dest.y",
                                                   "!rotBG_source.x",
                                                   "!rotBG_source.y",
                                                   "!angFG",
                                                   "!rotFG_dest.x",
                                                   "!rotFG_dest.y",
                                                   "!rotFG_source.x",
                                                   "!rotFG_source.y"};
    EXPECT_EQ(keysOf(lines), expectedKeys);

    const KeyMap map = toMap(lines);
    // The defaults are written out because a comparison with another new record would not notice a
    // changed one. They are not uniform: -1 for the script position and the effect's count, but
    // 100 for the music volume and 50 for the transition. The colour is written in decimal, so
    // 0xFFFFFF appears as 16777215.
    const std::pair<const char*, const char*> values[] = {
        {"!font_Color", "16777215"},   {"!font_FontSize", "22"},  {"!font_RubySize", "10"},
        {"!panel_Mode", "0"},          {"!script_Pointer", "-1"}, {"!script_ID", "-1"},
        {"!eff_Count", "-1"},          {"!eff_Param", "-1"},      {"!bgm_Volume", "100"},
        {"!frameParam", "-1"},         {"!tr_Param", "50"},       {"!script_Filename", ""},
        {"!angBG", "0000000000000000"}};
    for (const auto& [key, value] : values)
        EXPECT_EQ(map.at(key), value) << key;
}

TEST(SaveStateRecord, CompactFormKeyOrder) {
    SaveStateRecord r = fullRecord();
    // An empty name is enough to free the slot: the position stays in the record, but none of the
    // slot's keys are written.
    r.stands[1].name.clear(); // slots 0 and 2 used
    r.extras = {{1, "x"}};
    const std::vector<std::string> expectedKeys = {
        "CS1",   "CS2",   "CS3", "CF1",   "CF2",   "CF3",    "CP1",   "CP2",   "CT1",    "CT2",
        "CT3",   "CT4",   "CT5", "CT6_0", "CT7_0", "CT7Y_0", "CT6_2", "CT7_2", "CT7Y_2", "CT6",
        "CT7",   "Frm",   "FrP", "CO0",   "CO1",   "CO2",    "Cs0",   "Cs1",   "Cs2",    "bgH",
        "bgS",   "bgV",   "stH", "stS",   "stV",   "CB1",    "CB1v",  "CE1",   "CE2",    "Ce1",
        "Ce2",   "Ce3",   "Ce4", "Ce5",   "Ct1",   "Ct2",    "Ct3",   "aBG",   "rBGdx",  "rBGdy",
        "rBGsx", "rBGsy", "aFG", "rFGdx", "rFGdy", "rFGsx",  "rFGsy", "chL_0"};
    const Lines lines = r.compactForm();
    EXPECT_EQ(keysOf(lines), expectedKeys);
    const KeyMap map = toMap(lines);
    // "CT5" is the highest used index plus one, here 2 + 1, and not the number of stands, which is
    // 2. The reader takes it as the bound of the indices it tries, so a 2 would lose the stand in
    // slot 2.
    EXPECT_EQ(map.at("CT5"), "3"); // counts the empty slot 1
    // Without an index, "CT6" and "CT7" hold the foreground's position; "CT6_0" and "CT7_0" belong
    // to the first stand.
    EXPECT_EQ(map.at("CT6"), "-3");
    EXPECT_EQ(map.at("CT7"), "4");
    EXPECT_EQ(map.at("chL_0"), "1\tx");
}

// A double is written as its eight IEEE 754 bytes, lowest byte first, with two hex digits each.
// 0.5 has the bits 3FE0000000000000 and so gives "000000000000E03F"; 0.1 has 3FB999999999999A and
// gives "9A9999999999B93F". Nothing is rounded to decimal, so the values can be compared with
// plain equality.
TEST(SaveStateRecord, DoubleEncoding) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "000000000000E03F"},  {0.0, "0000000000000000"}, {1.0, "000000000000F03F"},
        {-2.0, "00000000000000C0"}, {0.1, "9A9999999999B93F"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(SaveStateRecord::encodeDouble(value), text) << value;
        EXPECT_EQ(SaveStateRecord::decodeDouble(text), value) << text;
    }
    // Only the first 16 characters count; lower-case digits are hex digits.
    EXPECT_EQ(SaveStateRecord::decodeDouble("000000000000e03fZZ"), 0.5);
    // The first two are too short; the others have all 16 characters and fail on a single one that
    // is not a hex digit. The sign matters because C parsers such as strtoul would take "-0" as a
    // number.
    const char* malformed[] = {"",
                               "000000000000E03",
                               "000000000000E0G3",
                               "00000000000 E03F",
                               "-00000000000E03F",
                               "x00000000000E03F"};
    for (const char* text : malformed)
        EXPECT_FALSE(SaveStateRecord::decodeDouble(text).has_value()) << text;
}

TEST(SaveStateRecord, MalformedAngleKeepsTheDefault) {
    SaveStateRecord r;
    // The angle must not be zero, or compactForm would write no "aBG" line and the second half of
    // the loop would have nothing to spoil.
    r.setBgRotation({0.5, 1, 2, 3, 4});
    // NaN and infinity encode to well-formed hex, so a check of the digits alone would let them
    // through, yet the readers fall back to 0 for them too. The strings have names because the
    // loop below only holds pointers to their text.
    const std::string nan = SaveStateRecord::encodeDouble(std::numeric_limits<double>::quiet_NaN());
    const std::string inf = SaveStateRecord::encodeDouble(-std::numeric_limits<double>::infinity());
    for (const char* bad : {"000000000000E03", "000000000000E0XF", nan.c_str(), inf.c_str()}) {
        Lines lines = r.longForm();
        for (auto& line : lines)
            if (line.first == "!angBG") line.second = bad;
        const SaveStateRecord back = readLong(lines);
        EXPECT_EQ(back.bgRotation.angle, 0.0) << bad;
        EXPECT_EQ(back.bgRotation.destX, 1); // the points are read regardless
        EXPECT_EQ(back.bgRotation.sourceY, 4);

        Lines compact = r.compactForm();
        for (auto& line : compact)
            if (line.first == "aBG") line.second = bad;
        EXPECT_EQ(readCompact(compact).bgRotation.angle, 0.0) << bad;
    }
}

// A record with a gap does not come back equal. "right" is written under its own index 2, but
// reading puts each stand it finds into the next free slot, here 1. The order of the stands
// survives a save and their slot numbers do not.
TEST(SaveStateRecord, StandGapsAreSkippedWhenWrittenAndCloseUpWhenRead) {
    SaveStateRecord r;
    std::array<StageStand, SaveStateRecord::kStandSlots> stands{};
    stands[0] = {"left", 120, 3};
    stands[2] = {"right", 680, -4};
    r.setStage("", 0, 0, "bg", 0, 0, stands);

    const KeyMap longMap = toMap(r.longForm());
    EXPECT_EQ(longMap.at("!stage_StandFilename0"), "left");
    EXPECT_EQ(longMap.at("!stage_StandFilename2"), "right");
    // A gap shows as absent keys, not as keys with empty text, for the position as well as the
    // name.
    EXPECT_EQ(longMap.count("!stage_StandFilename1"), 0u);
    EXPECT_EQ(longMap.count("!stage_StandPos1"), 0u);
    const KeyMap compactMap = toMap(r.compactForm());
    EXPECT_EQ(compactMap.count("CT6_1"), 0u);

    std::array<StageStand, SaveStateRecord::kStandSlots> closed{};
    closed[0] = {"left", 120, 3};
    closed[1] = {"right", 680, -4};
    EXPECT_EQ(readLong(r.longForm()).stands, closed);
    EXPECT_EQ(readCompact(r.compactForm()).stands, closed);
}

TEST(SaveStateRecord, StandReadersLookAtIndicesZeroToNineOnly) {
    // Long form: index 10 is never tried.
    KeyMap longMap = toMap(SaveStateRecord{}.longForm());
    // Indices 0 to 8 are absent here, so the reader has to pass over missing ones and not stop at
    // the first, as it does for extras. The only stand found goes to slot 0.
    longMap["!stage_StandFilename9"] = "nine";
    longMap["!stage_StandFilename10"] = "ten";
    const SaveStateRecord fromLong = SaveStateRecord::fromLongForm(lookupIn(longMap));
    EXPECT_EQ(fromLong.stands[0].name, "nine");
    EXPECT_EQ(fromLong.stands[1].name, "");

    // Compact form: "CT5" bounds the indices tried and is itself capped at 10.
    KeyMap compact = toMap(SaveStateRecord{}.compactForm());
    compact["CT6_0"] = "a";
    compact["CT6_1"] = "b";
    compact["CT6_10"] = "ten";
    // With a bound of 1 only index 0 is tried, so "b" is left out although its key is present.
    compact["CT5"] = "1";
    EXPECT_EQ(SaveStateRecord::fromCompactForm(compact).stands[1].name, "");
    // 99 acts as 10: indices 0 to 9 are tried, "a" and "b" are taken, and "ten" at index 10 stays
    // unread, which leaves slot 2 empty.
    compact["CT5"] = "99";
    const SaveStateRecord capped = SaveStateRecord::fromCompactForm(compact);
    EXPECT_EQ(capped.stands[1].name, "b");
    EXPECT_EQ(capped.stands[2].name, "");
    // A negative bound tries no index, so even "a" at index 0 is not read.
    compact["CT5"] = "-4";
    EXPECT_EQ(SaveStateRecord::fromCompactForm(compact).stands[0].name, "");
}

TEST(SaveStateRecord, CompactFormWritesRotationsOnlyWhenAngled) {
    SaveStateRecord r;
    // The angle alone decides whether the five keys of a rotation are written, and each rotation
    // is decided separately. The points 1 to 4 are thus lost in the compact form, where a reader
    // that finds no keys gives a default rotation.
    r.setBgRotation({0.0, 1, 2, 3, 4}); // points without an angle are not written
    r.setFgRotation({0.5, 5, 6, 7, 8});
    const KeyMap map = toMap(r.compactForm());
    for (const char* key : {"aBG", "rBGdx", "rBGdy", "rBGsx", "rBGsy"})
        EXPECT_EQ(map.count(key), 0u) << key;
    EXPECT_EQ(map.at("aFG"), "000000000000E03F");
    EXPECT_EQ(map.at("rFGsy"), "8");

    // The long form always holds both.
    const KeyMap longMap = toMap(r.longForm());
    EXPECT_EQ(longMap.at("!angBG"), "0000000000000000");
    EXPECT_EQ(longMap.at("!rotBG_source.y"), "4");
}

// The readers differ on a missing number: the long one keeps the default of a new record and the
// compact one takes 0. A missing music volume is therefore 100 in the long form but 0 in the
// compact form.
TEST(SaveStateRecord, MissingValuesReadAsDefaultsInLongFormAndZeroInCompactForm) {
    const SaveStateRecord fromLong = SaveStateRecord::fromLongForm(
        [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    EXPECT_EQ(fromLong, SaveStateRecord{});

    // A compact record that lacks "CS2" (and the rest): every int is 0.
    KeyMap compact = {{"CS1", "main.sc"}, {"CT1", "fg"}};
    const SaveStateRecord c = SaveStateRecord::fromCompactForm(compact);
    EXPECT_EQ(c.scriptFile, "main.sc");
    EXPECT_EQ(c.fgName, "fg");
    EXPECT_EQ(c.scriptPointer, 0);
    EXPECT_EQ(c.scriptId, 0);
    EXPECT_EQ(c.fontColor, 0);
    EXPECT_EQ(c.bgmVolume, 0);
    EXPECT_EQ(c.effectCount, 0);
    EXPECT_EQ(c.frameParam, 0);
    EXPECT_EQ(c.transitionParam, 0);
    EXPECT_EQ(c.bgRotation, StageRotation{});

    // Ints read their leading number; a value that does not start with one
    // keeps the default, in both forms.
    KeyMap ints = {{"CS2", " 42abc"}, {"CS3", "x"}, {"CB1v", "-7"}, {"Ce3", "-"}};
    // In the compact form missing and malformed are thus two cases: without "CS3" the id is 0, as
    // above, but with "x" it is the default -1. A leading blank is skipped and reading stops at
    // the first character that is no digit, so " 42abc" gives 42.
    const SaveStateRecord i = SaveStateRecord::fromCompactForm(ints);
    EXPECT_EQ(i.scriptPointer, 42);
    EXPECT_EQ(i.scriptId, -1);
    EXPECT_EQ(i.bgmVolume, -7);
    EXPECT_EQ(i.effectCount, -1);

    KeyMap longMap = toMap(SaveStateRecord{}.longForm());
    longMap["!bgm_Volume"] = "abc";
    longMap["!stage_BGX"] = "+12px";
    // An empty value counts as malformed and not as 0, so `frameParam` stays at -1.
    longMap["!frameParam"] = "";
    const SaveStateRecord l = SaveStateRecord::fromLongForm(lookupIn(longMap));
    EXPECT_EQ(l.bgmVolume, 100);
    EXPECT_EQ(l.bgX, 12);
    EXPECT_EQ(l.frameParam, -1);
}

TEST(SaveStateRecord, FullRecordRoundTripsThroughBothForms) {
    const SaveStateRecord r = fullRecord();
    EXPECT_EQ(readLong(r.longForm()), r);
    EXPECT_EQ(readCompact(r.compactForm()), r);
    // A copy is independent of the original.
    SaveStateRecord copy = r;
    copy.stands[0].name = "other";
    copy.extras.clear();
    EXPECT_EQ(r.stands[0].name, "st_a");
    EXPECT_EQ(r.extras.size(), 3u);
}

TEST(SaveStateRecord, ExtrasTravelAsReadAndAreReadUntilTheFirstMissingNumber) {
    SaveStateRecord r;
    // The extras are a list and not a map: their order is kept, and both entries numbered 3 are
    // written and read. The suffix of "chL_" is the position in the list, while the entry's own
    // number is the text before the first tab.
    r.extras = {{9, "nine"}, {-1, "minus"}, {3, "a\tb"}, {3, "three"}};
    const KeyMap longMap = toMap(r.longForm());
    EXPECT_EQ(longMap.at("!chL_0"), "9\tnine");
    EXPECT_EQ(longMap.at("!chL_1"), "-1\tminus");
    // Only the first tab separates, so this reads back as number 3 with the text "a\tb".
    EXPECT_EQ(longMap.at("!chL_2"), "3\ta\tb");
    EXPECT_EQ(longMap.at("!chL_3"), "3\tthree");
    EXPECT_EQ(longMap.count("!chL_4"), 0u);
    EXPECT_EQ(readLong(r.longForm()).extras, r.extras);
    EXPECT_EQ(readCompact(r.compactForm()).extras, r.extras);

    // Positions 0 to 3 are present and 4 is missing, so reading ends there. The entry without a
    // tab uses up a position but yields nothing, which is why four lines give three extras.
    KeyMap map = toMap(SaveStateRecord{}.longForm());
    map["!chL_0"] = "12\ttwelve\twith tab";
    map["!chL_1"] = "no tab";       // skipped, reading goes on
    map["!chL_2"] = "abc\tnot int"; // key reads as 0
    map["!chL_3"] = "5\t";
    map["!chL_5"] = "6\tafter gap"; // never reached
    // A number that cannot be read becomes 0 here, unlike the record's own ints, which then keep
    // their default.
    const std::vector<std::pair<int, std::string>> expected = {
        {12, "twelve\twith tab"}, {0, "not int"}, {5, ""}};
    EXPECT_EQ(SaveStateRecord::fromLongForm(lookupIn(map)).extras, expected);

    KeyMap compact = {
        {"chL_0", "4\tfour"}, {"chL_1", "bare"}, {"chL_2", "1\tone"}, {"chL_4", "2\tlost"}};
    const std::vector<std::pair<int, std::string>> expectedCompact = {{4, "four"}, {1, "one"}};
    EXPECT_EQ(SaveStateRecord::fromCompactForm(compact).extras, expectedCompact);
}

TEST(SaveStateRecord, StringsAreCutBeforeBytesThatWouldBreakTheLines) {
    SaveStateRecord r;
    r.setScript("main.sc\tjunk");
    // Left whole, this name would add a second line that reads as "CS2" with the value 5, and so
    // would change the script pointer on loading.
    r.setBgm("bgm\r\nCS2\t5");
    // The length is passed because a plain literal would end at the NUL and the tail would not
    // reach the setter. The set of characters searched for below needs its length for the same
    // reason.
    r.setSe1(std::string("se\0tail", 7));
    std::array<StageStand, SaveStateRecord::kStandSlots> stands{};
    // The literal is split because a hex escape takes in every hex digit that follows, so "\x5ca"
    // would be read as one number.
    stands[0] = {"\x83\x5c"
                 "a\nb",
                 1, 2}; // a Shift-JIS character with a '\' trail byte
    r.setStage("", 0, 0, "", 0, 0, stands);
    // An extra may keep its tabs but is still cut at "\r". It is assigned without a setter, so the
    // cut has to be made when a form is written.
    r.extras = {{1, "keeps\ttab\rcut"}};

    // Tab is not among the characters searched for, since the value of an extra contains one.
    for (const Lines& lines : {r.longForm(), r.compactForm()})
        for (const auto& [key, value] : lines)
            EXPECT_EQ(value.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << key;

    const std::vector<std::pair<int, std::string>> extras = {{1, "keeps\ttab"}};
    for (const SaveStateRecord& back : {readLong(r.longForm()), readCompact(r.compactForm())}) {
        EXPECT_EQ(back.scriptFile, "main.sc");
        EXPECT_EQ(back.bgmName, "bgm");
        EXPECT_EQ(back.se1Name, "se");
        EXPECT_EQ(back.stands[0].name, "\x83\x5c"
                                       "a");
        EXPECT_EQ(back.extras, extras);
    }
}

// Each change turns at most one comparison false. The volume, the transition and the script
// pointer turn none, so records that agree in all three comparisons can still be unequal.
TEST(SaveStateRecord, Comparisons) {
    const SaveStateRecord base = fullRecord();
    struct Case {
        const char* name;
        std::function<void(SaveStateRecord&)> change;
        // The answers expected from sameStage, samePanel and sameSounds after the change.
        bool stage, panel, sounds;
    };
    const Case cases[] = {
        {"bg name", [](SaveStateRecord& r) { r.bgName = "x"; }, false, true, true},
        {"stand offset", [](SaveStateRecord& r) { r.stands[2].offset = 1; }, false, true, true},
        {"hsv", [](SaveStateRecord& r) { r.stV = 0; }, false, true, true},
        {"screen", [](SaveStateRecord& r) { r.screenSt.clear(); }, false, true, true},
        {"effect method", [](SaveStateRecord& r) { r.effectMethod = "rain"; }, false, true, true},
        {"effect file", [](SaveStateRecord& r) { r.effectFile.clear(); }, false, true, true},
        {"effect count", [](SaveStateRecord& r) { r.effectCount = 1; }, false, true, true},
        {"effect speed", [](SaveStateRecord& r) { r.effectSpeed = 1; }, false, true, true},
        {"effect param", [](SaveStateRecord& r) { r.effectParam = 1; }, false, true, true},
        {"fg rotation point", [](SaveStateRecord& r) { r.fgRotation.sourceX = 0; }, false, true,
         true},
        {"panel mode", [](SaveStateRecord& r) { r.panelMode = 0; }, true, false, true},
        {"panel file", [](SaveStateRecord& r) { r.panelFile.clear(); }, true, false, true},
        {"bgm", [](SaveStateRecord& r) { r.setBgm("other"); }, true, true, false},
        {"se 2", [](SaveStateRecord& r) { r.setSe2(""); }, true, true, false},
        {"bgm volume", [](SaveStateRecord& r) { r.setBgmVolume(1); }, true, true, true},
        {"transition", [](SaveStateRecord& r) { r.setTransition(0, "", 50); }, true, true, true},
        {"script", [](SaveStateRecord& r) { r.setPointer(0); }, true, true, true},
    };
    for (const Case& c : cases) {
        // A change must differ from what fullRecord holds, or the copy stays equal to `base`:
        // setting `stV` to 0 counts because it is -6 there.
        SaveStateRecord changed = base;
        c.change(changed);
        EXPECT_EQ(base.sameStage(changed), c.stage) << c.name;
        EXPECT_EQ(base.samePanel(changed), c.panel) << c.name;
        EXPECT_EQ(base.sameSounds(changed), c.sounds) << c.name;
    }
}

} // namespace
} // namespace quilla::test
