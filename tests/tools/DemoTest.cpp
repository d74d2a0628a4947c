// The demo game as quilla-demo builds it: the build repeats byte for byte,
// every entry reads back through the program's archive slots and decodes as
// what its name says, the scripts load (known keywords, every jump target and
// chained script exists) and name only assets that exist, and the files the
// program's screens load by fixed name are all there.
#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/MemoryEntry.h"
#include "media/picture/PngCodec.h"
#include "media/sound/LoopInfo.h"
#include "media/sound/OggDecoder.h"
#include "menus/ExtrasTables.h"
#include "menus/GalleryTable.h"
#include "script/CommandRegistry.h"
#include "script/ScriptTokenizer.h"
#include "support/TestPaths.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quilla {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Base names without ".paz", used to check the build's file list and to compare two builds. A
// position in this list is not a slot number: Slot below leaves gaps, so "st" is third here but
// slot 3 there, counted from 0.
const std::vector<std::string> kBaseNames = {"scr", "bg", "st", "sys", "bgm", "voice", "se", "mov"};

// Numbers passed to ArchiveSlots::slot(). The enum is unscoped so that its values convert to the
// int parameters below without a cast. 2 and 8 have no name here because no test in this file
// reads those slots.
enum Slot : int { kScr = 0, kBg = 1, kSt = 3, kSys = 4, kBgm = 5, kVoice = 6, kSe = 7, kMov = 9 };

// Builds a demo game into `out` through the shell. Output and errors go to a ".log" file beside
// `out`, not inside it, so the exact list of files in a build is not disturbed. The result is the
// raw status of std::system, 0 meaning success.
int runDemo(const fs::path& out) {
    const fs::path tool = test::binaryDir() / "tools" / "quilla-demo";
    const std::string command =
        "'" + tool.string() + "' '" + out.string() + "' > '" + out.string() + ".log' 2>&1";
    return std::system(command.c_str());
}

// No length check is needed: compare() clips its range at the end of `s`, so a string shorter than
// the prefix compares unequal.
bool startsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}
// The length must be tested first. With a shorter `s` the unsigned subtraction would wrap round
// and compare() would throw std::out_of_range.
bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The demo game of this test run, opened through the program's slots, and
// a second build of it here for the determinism check.
class DemoGameTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite, since building and opening a game is slow work to repeat per
    // test. Failures are only recorded in the static fields here; SetUp() and the determinism test
    // report them.
    static void SetUpTestSuite() {
        first_ = test::demoGame();
        second_ = new TempDir;
        secondResult_ = runDemo(second_->path() / "game");
        keys_ = new KeyTable(*KeyTable::embedded());
        slots_ = new ArchiveSlots(*keys_);
        // The short circuit keeps openAll() from being tried on an empty path, which is how a
        // failed first build shows itself.
        opened_ = !first_.empty() && slots_->openAll(first_);
    }
    static void TearDownTestSuite() {
        // Deleted in the reverse order of creation, so the key table outlives the slots that were
        // built from it.
        delete slots_;
        delete keys_;
        delete second_;
    }

    // A fatal failure here makes GoogleTest skip the test body, so the tests can use slots_
    // without checking whether the archives opened.
    void SetUp() override {
        ASSERT_FALSE(first_.empty()) << "quilla-demo could not make the demo game";
        ASSERT_TRUE(opened_) << "slot " << slots_->failedSlot() << " did not open";
    }

    // The entries of one slot by name. The keys are in lower case, which is why has() lowers its
    // argument and why loops over this map compare against lower-case prefixes and extensions.
    static const std::map<std::string, PazEntryRecord>& directory(int slot) {
        return slots_->slot(slot).Directory();
    }
    // Takes a name in any case, so "BLACK.png" and "mainmenuNewGame.png" can be written as the
    // program writes them.
    static bool has(int slot, const std::string& name) {
        return directory(slot).count(sjis::lowerName(name)) != 0;
    }

    // The plain bytes of an entry, with the content keystream of its kind undone.
    static std::optional<std::string> read(int slot, const std::string& name) {
        PazArchive& archive = slots_->slot(slot);
        if (!archive.OpenEntry(name)) return std::nullopt;
        MemoryEntry entry;
        const bool loaded = entry.Load(archive, keys_->phraseFor(name));
        // Closed before the result of Load() is looked at, so a failed load does not leave the
        // entry open in an archive that all tests share.
        archive.CloseEntry();
        if (!loaded) return std::nullopt;
        std::string bytes(entry.Size(), '\0');
        // An empty entry skips Read() and comes back as an empty string, which differs from
        // nullopt: that stands for an entry that could not be opened, loaded or read in full.
        if (entry.Size() && entry.Read(bytes.data(), bytes.size()) != std::int64_t(bytes.size()))
            return std::nullopt;
        return bytes;
    }

    // A missing entry and one that does not decode as PNG both give nullopt, so a caller's ASSERT
    // covers the two cases at once.
    static std::optional<Surface> picture(int slot, const std::string& name) {
        std::optional<std::string> bytes = read(slot, name);
        Surface s;
        if (!bytes || !DecodePngBytes(s, *bytes, AlphaMode::Keep)) return std::nullopt;
        return s;
    }

    // State shared by the suite, written in SetUpTestSuite() and read by the tests. The pointers
    // are plain so that TearDownTestSuite() decides when the objects go, and not the order of
    // static destruction.
    static inline fs::path first_;
    static inline TempDir* second_ = nullptr;
    // Stays -1, which is not success, until the second build has run.
    static inline int secondResult_ = -1;
    static inline KeyTable* keys_ = nullptr;
    static inline ArchiveSlots* slots_ = nullptr;
    static inline bool opened_ = false;
};

TEST_F(DemoGameTest, TwoBuildsGiveTheSameEightArchivesAndHelpPage) {
    ASSERT_EQ(secondResult_, 0);
    std::set<std::string> files;
    // The whole directory is listed and compared as a set, so a stray file fails the test just as
    // a missing one does. "help" is a directory and counts as one name.
    for (const auto& e : fs::directory_iterator(first_))
        files.insert(e.path().filename().string());
    std::set<std::string> expected = {"help"};
    for (const std::string& base : kBaseNames)
        expected.insert(base + ".paz");
    EXPECT_EQ(files, expected);
    // The page F1 opens, written the same way twice.
    const std::string help = test::readFile(first_ / "help" / "index.html");
    EXPECT_NE(help.find("<h2>The extras</h2>"), std::string::npos);
    EXPECT_EQ(help, test::readFile(second_->path() / "game" / "help" / "index.html"));
    for (const std::string& base : kBaseNames) {
        const std::string a = test::readFile(first_ / (base + ".paz"));
        const std::string b = test::readFile(second_->path() / "game" / (base + ".paz"));
        // test::readFile gives a string for each archive; without a minimum size two empty results
        // would compare equal and the test would pass on nothing.
        EXPECT_GT(a.size(), 1000u) << base;
        // Compared inside EXPECT_TRUE, not with EXPECT_EQ, so a difference prints the archive's
        // name and not the bytes of both files.
        EXPECT_TRUE(a == b) << base << ".paz differs between two builds";
    }
}

// Every entry of every slot reads whole, and decodes as its extension says:
// pictures as PNG, ".ogg" as Vorbis (music stereo 44100 Hz, voices mono),
// ".wav" with the 44-byte PCM header the WAV player reads, ".saf" as loop
// points inside their sound, ".mpg" as an MPEG-1 system stream (packs, a
// video stream and its sequence header).
TEST_F(DemoGameTest, EveryEntryReadsBackAndDecodes) {
    for (int slot : {kScr, kBg, kSt, kSys, kBgm, kVoice, kSe, kMov}) {
        EXPECT_FALSE(directory(slot).empty()) << "slot " << slot;
        for (const auto& [name, record] : directory(slot)) {
            SCOPED_TRACE("slot " + std::to_string(slot) + " " + name);
            std::optional<std::string> bytes = read(slot, name);
            ASSERT_TRUE(bytes);
            // A fatal check, like the one before it: the decoders below work on these bytes, and
            // the directory's size is the independent measure of how many there should be.
            ASSERT_EQ(bytes->size(), record.unpackedSize);
            if (endsWith(name, ".png")) {
                Surface s;
                EXPECT_TRUE(DecodePngBytes(s, *bytes, AlphaMode::Keep));
            } else if (endsWith(name, ".ogg")) {
                OggDecoder ogg;
                ASSERT_TRUE(ogg.OpenBytes(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                          bytes->size(), OggDecoder::Looping::Once, nullptr));
                EXPECT_GT(ogg.Length(), 0);
                if (slot == kBgm) {
                    EXPECT_EQ(ogg.Channels(), 2);
                    EXPECT_EQ(ogg.Rate(), 44100);
                }
                if (slot == kVoice) {
                    EXPECT_EQ(ogg.Channels(), 1);
                }
            } else if (endsWith(name, ".wav")) {
                // More than 44 means at least one byte of sound after the header. It also keeps
                // the substr() calls below within the string.
                ASSERT_GT(bytes->size(), 44u);
                EXPECT_EQ(bytes->substr(0, 4), "RIFF");
                EXPECT_EQ(bytes->substr(8, 8), "WAVEfmt ");
                // "data" at byte 36 fixes the layout: 12 bytes of RIFF head, 8 of "fmt " chunk
                // head and 16 of format make 36, so no other chunk may stand in between.
                EXPECT_EQ(bytes->substr(36, 4), "data");
            } else if (endsWith(name, ".saf")) {
                ASSERT_EQ(bytes->size(), LoopInfo::kFileSize);
                // The four characters ".saf" are replaced, so "x.saf" belongs to "x.ogg" in the
                // same slot. The sound is decoded here because the loop points can only be judged
                // against its length.
                const std::string sound = name.substr(0, name.size() - 4) + ".ogg";
                std::optional<std::string> ogg = read(slot, sound);
                ASSERT_TRUE(ogg) << sound;
                OggDecoder decoder;
                ASSERT_TRUE(decoder.OpenBytes(reinterpret_cast<const std::uint8_t*>(ogg->data()),
                                              ogg->size(), OggDecoder::Looping::Repeat, nullptr));
                const LoopInfo loop = LoopInfo::parse(
                    reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
                // Loop points that the player would have to discard mean a
                // mistake in the demo.
                EXPECT_EQ(loop.validated(decoder.Length()), loop);
            } else if (endsWith(name, ".mpg")) {
                ASSERT_GT(bytes->size(), 1000u);
                // The length 4 has to be given because these codes begin with zero bytes. Without
                // it the string would end at once, and the find() calls below would match the
                // empty string at 0 in any file.
                EXPECT_EQ(bytes->substr(0, 4), std::string("\0\0\1\xBA", 4)); // pack header
                EXPECT_NE(bytes->find(std::string("\0\0\1\xE0", 4)),
                          std::string::npos); // video stream
                EXPECT_NE(bytes->find(std::string("\0\0\1\xB3", 4)),
                          std::string::npos); // sequence header
            }
        }
    }
    // The opening carries its own MP2 sound; the ending's comes from the
    // music archive.
    EXPECT_NE(read(kMov, "op.mpg")->find(std::string("\0\0\1\xC0", 4)), std::string::npos);
    EXPECT_TRUE(has(kBgm, "ed_sound.ogg"));
}

// One ".ani" file's entries: part, kind and whether pixels follow.
struct AniEntry {
    std::string part, kind;
    // False when the size computed from the entry's fields is 0. The test of the standing pictures
    // counts such entries as sequence scripts.
    bool pixels;
};
// Reads an 8-byte head (0x100, then the entry count), then for each entry a zero-terminated "part
// kind" text, 10 bytes of fields and the pixels. Returns nullopt for a wrong head, a text without
// a blank, a file that ends too soon or bytes left over.
std::optional<std::vector<AniEntry>> parseAni(const std::string& b) {
    // Reads two bytes, low byte first: 00 01 gives 0x100. It does no bounds check, so each use
    // must come after a test that the bytes are there. The casts stop bytes from 0x80 up from
    // turning negative.
    auto u16 = [&](std::size_t at) {
        return int(std::uint8_t(b[at])) | int(std::uint8_t(b[at + 1])) << 8;
    };
    // The size test comes first because u16(0) and the later u16(2) read from the head.
    if (b.size() < 8 || u16(0) != 0x100) return std::nullopt;
    std::vector<AniEntry> entries;
    std::size_t at = 8;
    for (int i = 0; i < u16(2); ++i) {
        const std::size_t zero = b.find('\0', at);
        // `zero` + 11 covers the terminating zero and the 10 bytes after it, so the three u16()
        // reads below stay inside the file.
        if (zero == std::string::npos || zero + 11 > b.size()) return std::nullopt;
        const std::string header = b.substr(at, zero - at);
        // Split at the first blank, so a kind may hold blanks itself: "A 開き目 3" gives part "A" and
        // kind "開き目 3". Searching raw Shift-JIS works because a trail byte is 0x40 or more and can
        // be neither a blank nor a zero.
        const std::size_t blank = header.find(' ');
        if (blank == std::string::npos) return std::nullopt;
        at = zero + 1;
        // Width times height times bits, in bytes: 32 x 16 x 32 / 8 is 2048. Each factor is
        // widened before multiplying, since three 16-bit values can overflow an int.
        const std::size_t size =
            std::size_t(u16(at)) * std::size_t(u16(at + 2)) * std::size_t(u16(at + 4)) / 8;
        // Skips the whole 10 bytes of fields, of which the last four are not looked at here, and
        // then the pixels. The check that follows catches pixels running past the end of the file.
        at += 10 + size;
        if (at > b.size()) return std::nullopt;
        entries.push_back({sjis::toUtf8(header.substr(0, blank)),
                           sjis::toUtf8(header.substr(blank + 1)), size > 0});
    }
    // Ending exactly at the last byte shows that the count and every size were right; leftover
    // bytes mean the file was misread.
    return at == b.size() ? std::optional(entries) : std::nullopt;
}

TEST_F(DemoGameTest, PicturesHaveTheSizesTheScreensNeed) {
    struct Size {
        int slot;
        const char* name;
        int width, height;
    };
    const Size sizes[] = {
        {kBg, "bg_panorama.png", 1600, 600},    {kBg, "bg_tower_tall.png", 800, 1200},
        {kBg, "BLACK.png", 800, 600},           {kSys, "topmenu.png", 800, 600},
        {kSys, "mainmenuNewGame.png", 220, 42}, {kSys, "mainmenuExit.png", 220, 42},
        {kSys, "configBase.png", 800, 600},     {kSys, "BLACK800x75.png", 800, 75},
        {kSys, "TRANS800x75.png", 800, 75},     {kSys, "fullPanel.png", 800, 600},
        {kSys, "gaiji.png", 220, 22},           {kSys, "backlogGauge.png", 18, 144},
        {kSys, "saveloadIcons.png", 160, 40},   {kSys, "notsaved.png", 100, 75},
        {kSys, "evB_004.png", 400, 50},         {kSys, "musicMode.png", 800, 600},
        {kSys, "rule_circle.png", 800, 600},    {kSys, "crossing1.png", 180, 151},
        {kSys, "crossing2.png", 164, 140},      {kSys, "th_ev_lirra001.png", 108, 81},
    };
    for (const Size& s : sizes) {
        std::optional<Surface> p = picture(s.slot, s.name);
        ASSERT_TRUE(p) << s.name;
        EXPECT_EQ(p->width(), s.width) << s.name;
        EXPECT_EQ(p->height(), s.height) << s.name;
    }
    // The mode-10 strip (75 x 140 from y 451) holds the five buttons 29
    // apart; the music sheet reaches its rightmost piece.
    std::optional<Surface> button = picture(kSys, "btn04.png");
    ASSERT_TRUE(button);
    // With 114 rows above it, the last button may be at most 26 rows high to stay inside the
    // strip's 140.
    EXPECT_LE(114 + button->height(), 140);
    std::optional<Surface> parts = picture(kSys, "musicParts.png");
    ASSERT_TRUE(parts);
    // Lower bounds, not exact sizes: a larger sheet still contains every piece, while a smaller
    // one would cut the outermost ones.
    EXPECT_GE(parts->width(), 786);
    EXPECT_GE(parts->height(), 232);
}

TEST_F(DemoGameTest, StandingPicturesCarryEyeMouthAndSequenceAnimations) {
    // Each counter counts something different: files with a full face, entries with a numbered
    // open-eye kind, and entries without pixels.
    int withFaces = 0, withBlinkNumber = 0, withScript = 0;
    for (const auto& [name, record] : directory(kSt)) {
        if (!endsWith(name, ".ani")) continue;
        std::optional<std::string> bytes = read(kSt, name);
        ASSERT_TRUE(bytes) << name;
        std::optional<std::vector<AniEntry>> entries = parseAni(*bytes);
        ASSERT_TRUE(entries) << name;
        // An animation needs its still picture under the same base name, so "x.ani" requires
        // "x.png" in this slot.
        EXPECT_TRUE(has(kSt, name.substr(0, name.size() - 4) + ".png")) << name;
        std::set<std::string> kinds;
        for (const AniEntry& e : *entries) {
            kinds.insert(e.kind);
            // The blank at the end of the prefix matters: it matches "開き目" followed by a number,
            // but not the plain kind.
            if (startsWith(e.kind, "開き目 ")) ++withBlinkNumber;
            if (!e.pixels) ++withScript;
        }
        // The open eye is not demanded here, because its kind may carry a number and then would
        // not equal the plain name in the set. The half-open and closed eyes must match exactly.
        const bool eyes = kinds.count("中目") && kinds.count("閉じ目");
        const bool mouth = kinds.count("開き口") && kinds.count("中口") && kinds.count("閉じ口");
        if (eyes && mouth) ++withFaces;
    }
    // Counts ".ani" files, not characters, so 8 is the product of characters and expressions and
    // not a check of how they are spread.
    EXPECT_GE(withFaces, 4 * 2); // four characters or more, two expressions each
    EXPECT_GE(withBlinkNumber, 1);
    EXPECT_GE(withScript, 1);
    EXPECT_TRUE(has(kSt, "b_st_feldra1_akire.png"));
}

// Names a screen of the program loads by fixed name from the system archive.
TEST_F(DemoGameTest, TheScreensFindTheirFixedPictures) {
    std::vector<std::string> names = {"topmenu.png",
                                      "mainmenuNewGame.png",
                                      "mainmenuLoadGame.png",
                                      "mainmenuSystem.png",
                                      "mainmenuMemories.png",
                                      "mainmenuExit.png",
                                      "msgPanel.png",
                                      "fullPanel.png",
                                      "fullPanel2.png",
                                      "BLACK800x75.png",
                                      "TRANS800x75.png",
                                      "gaiji.png",
                                      "pauseAnime.png",
                                      "pauseAnimeNextPage.png",
                                      "SelectBlur.png",
                                      "SelectFocus.png",
                                      "SelectActive.png",
                                      "nmQuickSave.png",
                                      "nmSystemSave.png",
                                      "backlogGauge.png",
                                      "ball.png",
                                      "gameMenuBack.png",
                                      "gameMenuBackAuto.png",
                                      "gameMenuSkip.png",
                                      "gameMenuAuto.png",
                                      "gameMenuQSave.png",
                                      "gameMenuSystem.png",
                                      "gameMenuLoad.png",
                                      "gameMenuSave.png",
                                      "cursor.wav",
                                      "click.wav",
                                      "saveloadBase0.png",
                                      "saveloadBase.png",
                                      "saveloadSave.png",
                                      "saveloadLoad.png",
                                      "saveloadSelect.png",
                                      "saveloadButtons.png",
                                      "saveloadIcons.png",
                                      "quicksaveNumbers.png",
                                      "notsaved.png",
                                      "configBase.png",
                                      "knob.png",
                                      "checkmark.png",
                                      "checkmark_small.png",
                                      "circle.png",
                                      "BGMtest.wav",
                                      "SEtest.wav",
                                      "VOICEtest.wav",
                                      "crossing1.png",
                                      "crossing2.png",
                                      "crossing.wav",
                                      "snowS.png",
                                      "snowM.png",
                                      "snowL.png",
                                      "snowOverlay.png",
                                      "memBackground.png",
                                      "memButtons.png",
                                      "exmSelect.png",
                                      "cgvButtons.png",
                                      "musicMode.png",
                                      "musicParts.png",
                                      "musicLevelMeter.png"};
    // Adds "btn00.png" and "btn00s.png" up to "btn05.png" and "btn05s.png". The comma joins the
    // two calls into the one statement that the loop repeats; a semicolon there would leave the
    // second outside, where `i` is not declared.
    for (int i = 0; i < 6; ++i)
        names.push_back("btn0" + std::to_string(i) + ".png"),
            names.push_back("btn0" + std::to_string(i) + "s.png");
    for (int i = 0; i < 10; ++i)
        names.push_back("saveload_Page" + std::to_string(i) + ".png");
    for (const char* route : {"Oru", "Tolmae", "Sawenn", "Lirra", "Prologue"})
        names.push_back(std::string("exm") + route + ".png"),
            names.push_back(std::string("cgv") + route + ".png");
    for (const std::string& n : names)
        EXPECT_TRUE(has(kSys, n)) << n;
    // Tracks run from 1, padded to two digits: "BGM_01.ogg" to "BGM_25.ogg". Each name takes 11
    // bytes with its zero, within the 16 of the buffer.
    for (int i = 1; i <= 25; ++i) {
        char track[16];
        std::snprintf(track, sizeof track, "BGM_%02d.ogg", i);
        EXPECT_TRUE(has(kBgm, track)) << track;
    }
    EXPECT_TRUE(has(kBg, "BLACK.png"));
}

TEST_F(DemoGameTest, EventTablesAndGalleryFindTheirFiles) {
    // Event replay: a title picture and a script per table entry; every
    // replay script tells the game which list to return to.
    const std::vector<std::string> events = {"evB_004", "evB_008", "evB_011", "evB_015", "evC_007",
                                             "evC_012", "evC_015", "evC_017", "evD_004", "evD_005",
                                             "evD_006", "evD_007", "evD_009", "evD_013", "evD_015",
                                             "evE_007", "evE_008", "evA_001", "evMov"};
    for (const std::string& e : events) {
        EXPECT_TRUE(has(kSys, e + ".png")) << e;
        std::optional<std::string> script = read(kScr, e + ".sc");
        ASSERT_TRUE(script) << e;
        // The script is still Shift-JIS here, but the phrase is plain ASCII and can be searched
        // for as it stands. The blanks round "=" are part of the match.
        EXPECT_NE(script->find(".set exitFromEvent = "), std::string::npos) << e;
    }
    // The game ships its tables, and they hold the program's built-in rows.
    std::vector<ExtrasTables::Problem> problems;
    // The loader gets its files through a callback, so the tables come from the system archive
    // just opened. Faults in them are collected in `problems`, which has to be empty for the
    // comparison below to mean anything.
    const ExtrasTables shipped = ExtrasTables::load(
        [](std::string_view name) { return read(kSys, std::string(name)); }, problems);
    EXPECT_TRUE(problems.empty());
    const ExtrasTables& built = ExtrasTables::builtIn();
    for (std::string_view file :
         {ExtrasTables::kGalleryFile, ExtrasTables::kEventsFile, ExtrasTables::kMusicFile})
        EXPECT_TRUE(has(kSys, std::string(file))) << file;
    for (int route = 0; route < ExtrasTables::kRoutes; ++route) {
        // The sizes are asserted, not just expected, because the loops below run to the built-in
        // count and index the shipped rows with it.
        ASSERT_EQ(shipped.gallery(route).size(), built.gallery(route).size()) << route;
        for (std::size_t g = 0; g < built.gallery(route).size(); ++g)
            EXPECT_EQ(shipped.gallery(route)[g].pictures, built.gallery(route)[g].pictures);
        ASSERT_EQ(shipped.events(route).size(), built.events(route).size()) << route;
        for (std::size_t e = 0; e < built.events(route).size(); ++e)
            EXPECT_EQ(shipped.events(route)[e].script, built.events(route)[e].script);
    }
    // For the music only the number of tracks is compared; their contents are not.
    ASSERT_EQ(shipped.tracks().size(), built.tracks().size());
    // Gallery: every thumbnail belongs to a picture of the background archive,
    // and one route (Lirra's) has more than a page of twelve groups.
    int lirraGroups = 0;
    // Goes from the archive to the tables' pictures: dropping the three characters "th_" turns
    // "th_ev_lirra001.png" into "ev_lirra001.png", which the background archive must have. The
    // loop over the routes below checks the other direction.
    for (const auto& [name, record] : directory(kSys)) {
        if (!startsWith(name, "th_")) continue;
        EXPECT_TRUE(has(kBg, name.substr(3))) << name;
        lirraGroups += startsWith(name, "th_ev_lirra");
    }
    EXPECT_GT(lirraGroups, 12);
    // The program's gallery tables name pictures the game has, each group
    // with its thumbnail.
    for (int route = 0; route < kGalleryRoutes; ++route) {
        // Every picture must exist in full size, but only the first of each group needs a
        // thumbnail, as the next loop shows.
        for (const std::string& picture : galleryPictures(route))
            EXPECT_TRUE(has(kBg, picture)) << route << " " << picture;
        for (const std::string& first : galleryGroups(route))
            EXPECT_TRUE(has(kSys, "th_" + first)) << route << " " << first;
    }
}

TEST_F(DemoGameTest, VoicesAreNamedAfterTheVoiceOwnerCodes) {
    std::set<std::string> used;
    for (const auto& [name, record] : directory(kVoice)) {
        // The owner code is the first two characters of the name, as in "mi0002.ogg".
        const std::string code = name.substr(0, 2);
        bool known = false;
        // "ot" is in the program's table but is refused here, so a voice with that code fails the
        // test.
        for (std::string_view c : kVoiceOwnerCodes)
            known = known || (c == code && c != "ot");
        EXPECT_TRUE(known) << name;
        used.insert(code);
    }
    // An exact count of the different codes in use: adding a voiced character to the demo, or
    // dropping one, means changing this number.
    EXPECT_EQ(used.size(), 6u);
}

// --- scripts ---------------------------------------------------------------

struct ScriptLines {
    std::vector<std::vector<std::string>> commands; // tokens, #include spliced in
    // Labels of included scripts land in the same set, so a jump may cross from a script into a
    // file it includes.
    std::set<std::string> labels;
    std::vector<std::string> problems;
};

// Loads a script as a flat list of commands for the two tests below. Files come through a
// callback, so this class knows nothing of archives. Faults are gathered in ScriptLines::problems
// instead of failing at once, which lets one run report several. Chained scripts are not followed;
// a caller loads those itself.
class ScriptReader {
  public:
    explicit ScriptReader(const std::function<std::optional<std::string>(const std::string&)>& read)
        : read_(read) {}

    // Result and include chain are new for each call, so one reader can load many scripts in turn,
    // even one while walking through another's commands.
    ScriptLines load(const std::string& name) {
        ScriptLines lines;
        std::vector<std::string> chain;
        splice(name, lines, chain);
        return lines;
    }

  private:
    // Appends one script to `out` and calls itself for each #include, so included commands stand
    // where the include does. `chain` holds the scripts now being read, outermost first, and is
    // what stops endless recursion.
    void splice(const std::string& name, ScriptLines& out, std::vector<std::string>& chain) {
        std::optional<std::string> text = read_(name);
        // Returns before the name is pushed on the chain, so there is nothing to take off again.
        if (!text) {
            out.problems.push_back("missing script " + name);
            return;
        }
        chain.push_back(name);
        script_text::splitLines(*text, [&](std::string_view line) {
            if (line.empty()) return;
            // A comment line is kept as the single token ";" and its text is dropped. Keeping it
            // lets ";" be recorded as a used keyword like the others.
            if (line[0] == ';') {
                out.commands.push_back({";"});
                return;
            }
            std::vector<std::string> tokens = script_text::tokenize(line);
            if (tokens.empty() || tokens[0].empty()) {
                out.problems.push_back(name +
                                       ": line skipped by the loader: " + sjis::toUtf8(line));
                return;
            }
            // An unknown keyword is reported and its line left out, so callers meet only keywords
            // of the standard set.
            if (!set_.contains(tokens[0])) {
                out.problems.push_back(name + ": unknown keyword " + tokens[0]);
                return;
            }
            if (tokens[0] == ".label" && tokens.size() > 1) out.labels.insert(tokens[1]);
            // The #include line itself is kept too, ahead of what it brings in, so that it also
            // counts as a used keyword.
            out.commands.push_back(tokens);
            if (tokens[0] == "#include" && tokens.size() > 1) {
                // Only scripts still being read count. If A includes B and B includes A, the chain
                // is A, B and the second A is reported; the same file included twice, one after
                // the other, is allowed.
                if (std::find(chain.begin(), chain.end(), tokens[1]) != chain.end())
                    out.problems.push_back(name + ": includes itself through " + tokens[1]);
                else
                    splice(tokens[1], out, chain);
            }
        });
        // Taken off once the script is finished, so that a later include of it elsewhere is not
        // mistaken for a loop.
        chain.pop_back();
    }

    std::function<std::optional<std::string>(const std::string&)> read_;
    CommandSet set_ = CommandSet::standard();
};

// Picks the scripts to load on their own. Names starting with "sc" and "common_start.sc" are left
// out; their lines are examined where a listed script includes them.
std::vector<std::string> mainScripts(const std::map<std::string, PazEntryRecord>& dir) {
    std::vector<std::string> names;
    for (const auto& [name, record] : dir)
        if (endsWith(name, ".sc") && !startsWith(name, "sc") && name != "common_start.sc")
            names.push_back(name);
    return names;
}

TEST_F(DemoGameTest, ScriptsLoadAndEveryJumpTargetExists) {
    ScriptReader reader([](const std::string& n) { return read(kScr, n); });
    std::set<std::string> keywordsUsed;
    std::set<std::string> clearFlags;
    for (const std::string& name : mainScripts(directory(kScr))) {
        SCOPED_TRACE(name);
        ScriptLines script = reader.load(name);
        // front() is evaluated only when the check fails, and then the list has at least one
        // element.
        EXPECT_TRUE(script.problems.empty()) << script.problems.front();
        for (const auto& t : script.commands) {
            keywordsUsed.insert(t[0]);
            // In both forms the label is the last token. Lines with another number of tokens are
            // passed over here and not reported.
            if ((t[0] == ".goto" && t.size() == 2) || (t[0] == ".if" && t.size() == 5)) {
                EXPECT_TRUE(script.labels.count(t.back())) << "no label " << t.back();
            }
            // Message text has no blanks: a blank would split it into more
            // arguments and the message would be shown empty.
            if (t[0] == ".message") {
                // The keyword and four arguments; the text is the last one.
                EXPECT_EQ(t.size(), 5u) << sjis::toUtf8(t.back());
            }
            if (t[0] == ".select") {
                EXPECT_GE(t.size(), 3u);
                for (std::size_t i = 1; i < t.size(); ++i) {
                    // A choice is "text:label", split at the last colon, so the text may contain
                    // colons itself: "a:b:c" jumps to "c".
                    const std::size_t colon = t[i].rfind(':');
                    ASSERT_NE(colon, std::string::npos) << t[i];
                    EXPECT_TRUE(script.labels.count(t[i].substr(colon + 1))) << t[i];
                }
            }
            if (t[0] == ".chain") {
                ASSERT_EQ(t.size(), 2u);
                // "next.sc#start" gives the target "next.sc" and the label "start". Without "#"
                // the position is npos and substr() returns the whole argument.
                const std::size_t hash = t[1].rfind('#');
                const std::string target = t[1].substr(0, hash);
                ScriptLines next = reader.load(target);
                EXPECT_TRUE(next.problems.empty()) << target;
                if (hash != std::string::npos) {
                    // The label is looked up in the chained script, not in the one that holds the
                    // command.
                    EXPECT_TRUE(next.labels.count(t[1].substr(hash + 1))) << t[1];
                }
            }
            // Four tokens, as in ".setGlobal clearOru = 1". Flags with other beginnings are
            // ignored.
            if (t[0] == ".setGlobal" && t.size() == 4 && startsWith(t[1], "clear"))
                clearFlags.insert(t[1]);
        }
    }
    // The story reaches every registered keyword, and each route sets its flag.
    const CommandSet set = CommandSet::standard();
    for (const auto& [keyword, factory] : set.factories())
        EXPECT_TRUE(keywordsUsed.count(keyword)) << "no script uses " << keyword;
    // Compared as a whole set, so an additional global whose name starts with "clear" fails the
    // test as well as a missing one.
    EXPECT_EQ(clearFlags,
              (std::set<std::string>{"clearLirra", "clearOru", "clearSawenn", "clearTolmae"}));
}

// Splits "a.ogg:b.ogg[50,0]" into the entry names it plays.
std::vector<std::string> soundNames(const std::string& text) {
    // For that example the first pass takes "a.ogg" and leaves "b.ogg[50,0]"; the second finds no
    // colon, cuts at "[" and returns both names. Empty parts are skipped, so an empty text gives
    // an empty list.
    std::vector<std::string> names;
    std::string rest = text;
    for (;;) {
        const std::size_t colon = rest.find(':');
        std::string part = rest.substr(0, colon);
        part = part.substr(0, part.find('['));
        if (!part.empty()) names.push_back(part);
        if (colon == std::string::npos) return names;
        rest = rest.substr(colon + 1);
    }
}

TEST_F(DemoGameTest, ScriptsNameOnlyAssetsThatExist) {
    ScriptReader reader([](const std::string& n) { return read(kScr, n); });
    // Checks one name. The whole command line is passed along only to be printed, converted to
    // UTF-8, when the entry is missing.
    auto expect = [](int slot, const std::string& name, const std::vector<std::string>& line) {
        std::string text;
        for (const std::string& t : line)
            text += t + " ";
        EXPECT_TRUE(has(slot, name))
            << "slot " << slot << " has no " << name << " for: " << sjis::toUtf8(text);
    };
    // Gives "" for an argument that is not there, so the cases below need no bounds checks. Where
    // the result goes to expect() untested, as for ".movie", a missing argument is reported as a
    // missing file.
    auto arg = [](const std::vector<std::string>& t, std::size_t i) {
        return i < t.size() ? t[i] : std::string();
    };
    for (const std::string& name : mainScripts(directory(kScr))) {
        SCOPED_TRACE(name);
        for (const auto& t : reader.load(name).commands) {
            const std::string& k = t[0];
            if (k == ".stage" && t.size() >= 5) {
                // Two arguments may come between the foreground and the background. They are taken
                // as a position when neither has a dot, as a file name would, and the first starts
                // with a digit. An empty t[2] is fine: its [0] is the terminating zero, which is
                // no digit.
                const bool fgPosition = t[2].find('.') == std::string::npos &&
                                        t[3].find('.') == std::string::npos &&
                                        std::isdigit(std::uint8_t(t[2][0]));
                std::size_t at = 1;
                // "a.png+b.png" names two pictures and both must exist. Without a "+" the first
                // part is the whole argument and the second is empty, and empty parts are skipped.
                for (const std::string& part :
                     {t[1].substr(0, t[1].rfind('+')), t[1].find('+') == std::string::npos
                                                           ? std::string()
                                                           : t[1].substr(t[1].rfind('+') + 1)})
                    if (!part.empty()) expect(kBg, part, t);
                // The background follows the position if there is one, else it comes right after
                // the foreground. The size test above guarantees that index 4 exists.
                at = fgPosition ? 4 : 2;
                if (!arg(t, at).empty()) expect(kBg, t[at], t);
                // Standing pictures come in pairs from three places after the background: at 7
                // with a position, at 5 without. A name with no partner after it is not checked.
                // Anything after the last ":" of a name is cut off.
                for (std::size_t i = at + 3; i + 1 < t.size(); i += 2)
                    if (!t[i].empty())
                        expect(kSt,
                               t[i].substr(0, t[i].rfind(':') == std::string::npos
                                                  ? t[i].size()
                                                  : t[i].rfind(':')),
                               t);
            } else if (k == ".message" && t.size() == 5 && !t[2].empty()) {
                expect(kVoice, t[2], t);
            } else if (k == ".playVoice" || k == ".playBGM" || k == ".playSE" || k == ".playSE2") {
                // The keyword decides the archive; both sound effect commands read from the same
                // one.
                const int slot = k == ".playVoice" ? kVoice : k == ".playBGM" ? kBgm : kSe;
                for (const std::string& n : soundNames(arg(t, 1)))
                    expect(slot, n, t);
            } else if (k == ".movie") {
                expect(kMov, arg(t, 2), t);
            } else if (k == ".movie2") {
                // Here the film is the first argument, while ".movie" has it second. The fourth
                // names its sound, which lies in the music archive.
                expect(kMov, arg(t, 1), t);
                expect(kBgm, arg(t, 4), t);
            } else if (k == ".transition" && arg(t, 2).size() >= 2) {
                // An argument shorter than two characters is not taken for a picture name.
                expect(kSys, t[2], t);
            } else if (k == ".overlay" || k == ".screen") {
                for (std::size_t i = 1; i < t.size(); ++i)
                    if (!t[i].empty()) expect(kSys, t[i], t);
            } else if (k == ".frame" && !arg(t, 1).empty()) {
                expect(kBg, t[1], t);
            } else if (k == ".cutin" && (arg(t, 1) == "load" || arg(t, 1) == "present") &&
                       !arg(t, 2).empty()) {
                expect(kBg, t[2], t);
            } else if (k == ".effect") {
                const std::string effect = arg(t, 1), file = arg(t, 2);
                if (effect == "Cutin") {
                    // One name asks for two files: "x.png" needs the picture in the background
                    // archive and "x.wav" in the sound effect archive.
                    expect(kBg, file, t);
                    expect(kSe, file.substr(0, file.rfind('.')) + ".wav", t);
                } else if (startsWith(effect, "CrossFade") || effect == "WScroll") {
                    // These effects take a list of pictures in the notation of the sound commands,
                    // so soundNames() splits it too.
                    for (const std::string& n : soundNames(file))
                        expect(kBg, n, t);
                } else if (effect == "Firefly" || startsWith(effect, "Snow2")) {
                    // The argument is only the start of a name: "snow" needs "snowS.png",
                    // "snowM.png" and "snowL.png", one for each size.
                    for (const char* size : {"S.png", "M.png", "L.png"})
                        expect(kSys, file + size, t);
                }
            }
        }
    }
}

} // namespace
} // namespace quilla
