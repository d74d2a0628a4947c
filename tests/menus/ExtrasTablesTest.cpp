// The extras' table files: their rows, the bad rows reported and skipped,
// the two encodings, and the built-in tables written out and read back.
#include "menus/ExtrasTables.h"

#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quilla {
namespace {

using Problems = std::vector<ExtrasTables::Problem>;

// Flattens each problem to "file:line: message", so one comparison checks file, line, wording and
// order, and a mismatch prints readably.
std::vector<std::string> describe(const Problems& problems) {
    std::vector<std::string> out;
    for (const auto& p : problems)
        out.push_back(p.file + ":" + std::to_string(p.line) + ": " + p.message);
    return out;
}

// Keeps only the picture names, in group order. Line numbers are left out, so tables from
// different sources can be compared.
std::vector<std::vector<std::string>> pictures(const ExtrasTables& t, int route) {
    std::vector<std::vector<std::string>> out;
    for (const auto& g : t.gallery(route))
        out.push_back(g.pictures);
    return out;
}

// The rows mix separators on purpose: double spaces, a tab, leading and trailing blanks, a
// carriage return, and a last line without a newline. Route 3 is given once by name and once by
// number, and both rows must land in the same table in file order.
TEST(ExtrasTables, GalleryRowsMakeGroupsAndBadRowsAreReportedAndSkipped) {
    ExtrasTables t;
    Problems problems;
    t.parseGallery("# route  pictures\n"
                   "\n"
                   "lirra ev_a.png ev_b1.png  ev_b2.png\n"
                   "7 ev_x.png\n"
                   "Oru\n"
                   "  3\tev_c.png \r\n"
                   "*\tev_y.png\n"
                   "4 bg_sea.png",
                   problems);
    EXPECT_EQ(pictures(t, 3), (std::vector<std::vector<std::string>>{
                                  {"ev_a.png", "ev_b1.png", "ev_b2.png"}, {"ev_c.png"}}));
    EXPECT_EQ(pictures(t, 4), (std::vector<std::vector<std::string>>{{"bg_sea.png"}}));
    // Route 0 is empty because its only row, "Oru", had no picture. Routes 5 and -1 are out of
    // range and give an empty list too.
    EXPECT_TRUE(t.gallery(0).empty());
    EXPECT_TRUE(t.gallery(5).empty());
    EXPECT_TRUE(t.gallery(-1).empty());
    EXPECT_EQ(t.gallery(3)[1].line, 6);
    const std::string routes =
        "(0 to 4, or oru, tolmae, sawenn, lirra, prologue): the row is skipped";
    // "Oru" is reported for its missing picture and not as an unknown route, so route names are
    // matched without regard to case.
    EXPECT_EQ(describe(problems),
              (std::vector<std::string>{
                  "gallery.txt:4: unknown route \"7\" " + routes,
                  "gallery.txt:5: a group needs at least one picture: the row is skipped",
                  "gallery.txt:7: unknown route \"*\" " + routes}));
}

// The first three lines are a full row, a row without a script and a row without a title. Only the
// title may be left out.
TEST(ExtrasTables, EventRowsNeedFourFieldsAndARouteHoldsSeven) {
    std::string text = "sawenn evD_004.png D_004 evD_004.sc サウェン イベント1\n"
                       "2 evD_005.png D_005\n"
                       "prologue evMov.png clearLirra evMov.sc\n";
    for (int i = 0; i < 8; ++i)
        text += "1 t" + std::to_string(i) + ".png V" + std::to_string(i) + " s.sc\n";
    ExtrasTables t;
    Problems problems;
    t.parseEvents(text, problems);
    ASSERT_EQ(t.events(2).size(), 1u);
    const ExtrasTables::Event& e = t.events(2)[0];
    EXPECT_EQ(e.picture, "evD_004.png");
    EXPECT_EQ(e.unlockVariable, "D_004");
    EXPECT_EQ(e.script, "evD_004.sc");
    // The title is the rest of the line, held in Shift-JIS.
    EXPECT_EQ(e.title, sjis::fromUtf8("サウェン イベント1"));
    ASSERT_EQ(t.events(4).size(), 1u);
    EXPECT_EQ(t.events(4)[0].title, "");
    EXPECT_EQ(t.events(1).size(), 7u);
    EXPECT_EQ(describe(problems),
              (std::vector<std::string>{
                  "events.txt:2: an event needs a route, a title picture, an unlocking variable "
                  "and a script: the row is skipped",
                  "events.txt:11: route 1 already has 7 events, as many as the list has places: "
                  "the row is skipped"}));
}

TEST(ExtrasTables, TheMusicRoomTakesTwentyFiveTracks) {
    std::string text = "# tracks\nopening.ogg The opening\n";
    for (int i = 2; i <= 26; ++i)
        text += "t" + std::to_string(i) + ".ogg\n";
    ExtrasTables t;
    Problems problems;
    t.parseMusic(text, problems);
    ASSERT_EQ(t.tracks().size(), 25u);
    EXPECT_EQ(t.tracks()[0].file, "opening.ogg");
    EXPECT_EQ(t.tracks()[0].title, "The opening");
    EXPECT_EQ(t.tracks()[24].file, "t25.ogg");
    EXPECT_EQ(describe(problems),
              (std::vector<std::string>{
                  "music.txt:27: the music room has 25 rows, all taken: the row is skipped"}));
}

// A file is UTF-8 with or without its byte-order mark, and Shift-JIS when it
// is not valid UTF-8; all three read the same.
TEST(ExtrasTables, UtfEightAndShiftJisFilesReadAlike) {
    const std::string row = "lirra イベント.png ev_b.png\n";
    // A mark left in place would stick to "lirra" and make the route unknown. In the Shift-JIS
    // text the first Japanese character begins with byte 0x83, which cannot start a UTF-8
    // character, so the fallback is taken.
    const std::map<std::string, std::string> files = {
        {"UTF-8", row},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + row},
        {"Shift-JIS", sjis::fromUtf8(row)},
    };
    for (const auto& [name, text] : files) {
        ExtrasTables t;
        Problems problems;
        t.parseGallery(text, problems);
        EXPECT_TRUE(problems.empty()) << name;
        // Whatever the file's encoding, the name is held in Shift-JIS, so the expected value is
        // converted as well.
        EXPECT_EQ(pictures(t, 3), (std::vector<std::vector<std::string>>{
                                      {sjis::fromUtf8("イベント.png"), "ev_b.png"}}))
            << name;
    }
}

TEST(ExtrasTables, TheBuiltInTablesWrittenOutReadBackTheSame) {
    const ExtrasTables& built = ExtrasTables::builtIn();
    ASSERT_EQ(built.tracks().size(), 25u);
    EXPECT_EQ(built.tracks()[0].file, "BGM_01.ogg");
    EXPECT_EQ(built.tracks()[24].file, "BGM_25.ogg");
    ASSERT_FALSE(built.events(4).empty());
    EXPECT_EQ(built.events(4)[0].title, sjis::fromUtf8("オープニングムービー"));

    // One object takes all three texts in turn, and the tables are compared only at the end, so
    // each parser must leave the other two tables alone.
    ExtrasTables read;
    Problems problems;
    read.parseGallery(built.galleryText(), problems);
    read.parseEvents(built.eventsText(), problems);
    read.parseMusic(built.musicText(), problems);
    // The message is built only when the check fails, that is when there is at least one problem,
    // so front() is never called on an empty list.
    EXPECT_TRUE(problems.empty()) << describe(problems).front();
    for (int route = 0; route < ExtrasTables::kRoutes; ++route) {
        EXPECT_EQ(pictures(read, route), pictures(built, route)) << route;
        // ASSERT, because the loop below indexes both lists by the built-in table's size.
        ASSERT_EQ(read.events(route).size(), built.events(route).size()) << route;
        for (std::size_t i = 0; i < built.events(route).size(); ++i) {
            ExtrasTables::Event e = read.events(route)[i];
            // Event equality includes the line number. Parsed rows carry their line in the text
            // and the built-in ones hold 0, so it is reset before comparing.
            e.line = 0;
            EXPECT_EQ(e, built.events(route)[i]) << route << " " << i;
        }
    }
    ASSERT_EQ(read.tracks().size(), built.tracks().size());
    for (std::size_t i = 0; i < built.tracks().size(); ++i)
        EXPECT_EQ(read.tracks()[i].file, built.tracks()[i].file);
}

// The loader is given a function that returns a file's text, or nullopt when there is none. A
// missing file is not reported as a problem, and each of the three tables falls back on its own.
TEST(ExtrasTables, AMissingFileLeavesItsBuiltInTable) {
    // std::less<> lets find take the string_view directly, without building a string for each
    // lookup.
    const std::map<std::string, std::string, std::less<>> archive = {
        {"music.txt", "only.ogg\n"}, {"gallery.txt", "# nothing yet\n"}};
    Problems problems;
    const ExtrasTables t = ExtrasTables::load(
        [&](std::string_view name) -> std::optional<std::string> {
            auto it = archive.find(name);
            if (it == archive.end()) return std::nullopt;
            return it->second;
        },
        problems);
    EXPECT_TRUE(problems.empty());
    // The file replaces the built-in tracks completely: one row gives one track, with none of the
    // 25 built-in ones left after it.
    ASSERT_EQ(t.tracks().size(), 1u);
    EXPECT_EQ(t.tracks()[0].file, "only.ogg");
    // A file with no rows is an empty table, not the built-in one.
    for (int route = 0; route < ExtrasTables::kRoutes; ++route)
        EXPECT_TRUE(t.gallery(route).empty()) << route;
    // events.txt is missing: the built-in events stay.
    for (int route = 0; route < ExtrasTables::kRoutes; ++route)
        EXPECT_EQ(t.events(route), ExtrasTables::builtIn().events(route)) << route;
}

} // namespace
} // namespace quilla
