/*
 * Tests a registry of picture names that are stored lower-cased, without duplicates and in byte
 * order, and kept in a zlib-compressed file with one name per line. A registry is given its path
 * first, then filled by Load() or Add() and written by Save() or, on request, by its destructor.
 * The helpers call zlib directly, so the file format is checked independently of the registry's
 * own reader and writer.
 */
#include "script/SeenPictureRegistry.h"
#include "support/TestPaths.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace quilla;

namespace {

// Unpacks a whole zlib stream in one call. The result has to fit in 1 MiB; `size` goes in as the
// room available and comes back as the length produced.
std::string inflated(const std::string& stream) {
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
              Z_OK);
    out.resize(size);
    return out;
}

std::string deflated(const std::string& text) {
    // compressBound gives the worst-case size, so compress cannot run out of room.
    std::string out(compressBound(text.size()), '\0');
    uLongf size = out.size();
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(text.data()), text.size()),
              Z_OK);
    out.resize(size);
    return out;
}

std::vector<std::string> namesOf(const SeenPictureRegistry& r) {
    return {r.names().begin(), r.names().end()};
}

} // namespace

TEST(SeenPictureRegistry, NamesAreLowerCasedOnlyOutsideShiftJisCharacters) {
    struct Case {
        std::string added, stored;
    };
    // Some literals are split in two because a hex escape would otherwise take in following
    // letters such as B and C as further digits.
    const Case cases[] = {
        {"EV_B004.PNG", "ev_b004.png"},
        {"\x83\x41"
         "BC.png",
         "\x83\x41"
         "bc.png"}, // the trail byte 'A' of a character stays
        {"\xE0\x5A"
         "Z",
         "\xE0\x5A"
         "z"}, // 0xE0 is a name lead byte
        {"\xF0\x5A"
         "Z",
         "\xF0\x7A"
         "z"}, // 0xF0 is not: the next byte is a letter
        {sjis::fromUtf8("背景ＡＢ.png"), sjis::fromUtf8("背景ＡＢ.png")},
    };
    for (const auto& c : cases) {
        SeenPictureRegistry registry;
        registry.Add(c.added);
        EXPECT_EQ(namesOf(registry), std::vector<std::string>{c.stored});
        // Seen() folds its argument as Add() does, so both the original and the stored spelling
        // are found.
        EXPECT_TRUE(registry.Seen(c.added));
        EXPECT_TRUE(registry.Seen(c.stored));
    }

    SeenPictureRegistry registry;
    registry.Add("BG01.png");
    registry.Add("bg01.PNG");
    // An empty name is ignored, and the two spellings above count as one, which leaves a single
    // entry.
    registry.Add("");
    EXPECT_EQ(namesOf(registry), std::vector<std::string>{"bg01.png"});
    EXPECT_FALSE(registry.Seen("bg02.png"));
}

TEST(SeenPictureRegistry, AddPictureKeepsTheLastPathPart) {
    const std::string hyou = sjis::fromUtf8("表"); // trail byte 0x5C, the value of '\'
    struct Case {
        std::string path, stored;
    };
    // Both slashes separate folders, but a 0x5C byte inside a two-byte character does not. A path
    // ending in a separator has no last part and stores nothing.
    const Case cases[] = {
        {"bg\\sub\\Sky.png", "sky.png"},      {"Sky.png", "sky.png"},
        {"st/Lirra_01.png", "lirra_01.png"},  {hyou + ".png", hyou + ".png"},
        {"ev\\" + hyou + "\\x.png", "x.png"}, {"ev\\", ""},
    };
    for (const auto& c : cases) {
        SeenPictureRegistry registry;
        registry.AddPicture(c.path);
        EXPECT_EQ(namesOf(registry), c.stored.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.stored})
            << c.path;
    }
}

TEST(SeenPictureRegistry, FileIsOneStreamOfNamesInOrder) {
    test::TempDir dir;
    const auto file = dir / "cgv.dat";
    {
        SeenPictureRegistry registry;
        registry.SetPath(file);
        registry.Add("ev_c.png");
        registry.Add("EV_A.png");
        registry.Add("\x83\x41.png");
        ASSERT_TRUE(registry.Save());
        EXPECT_FALSE(registry.changed());
    }
    // The names come out sorted, not in the order added. 0x83 follows the ASCII letters because
    // std::string compares bytes as unsigned values.
    EXPECT_EQ(inflated(test::readFile(file)), "ev_a.png\nev_c.png\n\x83\x41.png\n");

    SeenPictureRegistry back;
    back.SetPath(file);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(namesOf(back), (std::vector<std::string>{"ev_a.png", "ev_c.png", "\x83\x41.png"}));
    // Names read from the file are not news, so loading leaves nothing to save.
    EXPECT_FALSE(back.changed());
}

TEST(SeenPictureRegistry, LargeRegistrySurvivesARoundTrip) {
    // Well over one 1024-byte buffer of compressed data, so the reader has to
    // cross buffer boundaries in the middle of codes.
    test::TempDir dir;
    SeenPictureRegistry registry;
    registry.SetPath(dir / "cgv.dat");
    std::uint32_t x = 12345;
    for (int i = 0; i < 5000; ++i) {
        // A fixed generator with unsigned wrap-around gives the same scattered numbers on every
        // run, which keep the text from compressing too well. The appended `i` makes each name
        // unique.
        x = x * 1103515245u + 12345u;
        registry.Add("ev_" + std::to_string(x % 100000) + "_" + std::to_string(i) + ".png");
    }
    ASSERT_TRUE(registry.Save());
    // Checks the test's own premise: a smaller file would not cross enough buffers.
    ASSERT_GT(test::readFile(dir / "cgv.dat").size(), 8 * 1024u);

    SeenPictureRegistry back;
    back.SetPath(dir / "cgv.dat");
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.names(), registry.names());
}

TEST(SeenPictureRegistry, SavesOnlyWhenThereIsSomethingNew) {
    test::TempDir dir;
    const auto file = dir / "cgv.dat";
    SeenPictureRegistry registry;
    registry.SetPath(file);
    // Save() returns true when there is nothing to write; it does not mean that a file exists.
    EXPECT_TRUE(registry.Save()); // empty: nothing written
    EXPECT_FALSE(std::filesystem::exists(file));

    SeenPictureRegistry noPath;
    noPath.Add("a.png");
    // Without a path there is nowhere to write, and that is no failure either.
    EXPECT_TRUE(noPath.Save());

    test::writeFile(file, deflated("a.png\n"));
    ASSERT_TRUE(registry.Load());
    test::writeFile(file, "sentinel"); // would be replaced by any write
    registry.Add("A.PNG");             // already there
    EXPECT_TRUE(registry.Save());
    EXPECT_EQ(test::readFile(file), "sentinel");
    // The first really new name causes a write, which replaces the sentinel with the complete
    // list.
    registry.Add("b.png");
    EXPECT_TRUE(registry.Save());
    EXPECT_EQ(inflated(test::readFile(file)), "a.png\nb.png\n");

    // The program-wide registry writes itself back when it goes away.
    {
        // The name is never saved explicitly: leaving the block has to write it.
        SeenPictureRegistry atExit(SaveAtExit::Yes);
        atExit.SetPath(dir / "exit.dat");
        atExit.Add("C.png");
    }
    EXPECT_EQ(inflated(test::readFile(dir / "exit.dat")), "c.png\n");
}

TEST(SeenPictureRegistry, DamagedFileKeepsTheNamesBeforeTheDamage) {
    test::TempDir dir;
    const auto file = dir / "cgv.dat";
    struct Case {
        const char* what;
        std::string bytes;
        bool complete;
        std::vector<std::string> names;
    };
    std::string lines;
    for (int i = 0; i < 400; ++i)
        lines += "pic" + std::to_string(i) + ".png\n";
    const std::string whole = deflated(lines);
    // `complete` is what Load() returns: whether the stream could be read to its proper end. A
    // name counts only once its line feed or zero byte has been read, so the unfinished "b" is
    // dropped although the stream is complete.
    const Case cases[] = {
        {"zero bytes end names too", deflated(std::string("a\0B\n", 4)), true, {"a", "b"}},
        {"last name without line feed", deflated("a\nb"), true, {"a"}},
        {"empty stream", deflated(""), true, {}},
        {"not a stream", "garbage", false, {}},
        {"empty file", "", false, {}},
        {"cut short", whole.substr(0, whole.size() / 2), false, {}},
    };
    for (const auto& c : cases) {
        test::writeFile(file, c.bytes);
        SeenPictureRegistry registry;
        registry.SetPath(file);
        EXPECT_EQ(registry.Load(), c.complete) << c.what;
        // How many names the first half yields depends on the compressed data, so only bounds are
        // checked.
        if (std::string(c.what) == "cut short") {
            // Some names came through, all of them genuine.
            EXPECT_GT(registry.names().size(), 10u);
            EXPECT_LT(registry.names().size(), 400u);
            // Looking for the name with its line feed rules out one cut off in the middle:
            // "pic12.pn" would not be found.
            for (const auto& name : registry.names())
                EXPECT_NE(lines.find(name + "\n"), std::string::npos) << name;
            EXPECT_TRUE(registry.changed()); // the next save repairs the file
        } else {
            EXPECT_EQ(namesOf(registry), c.names) << c.what;
        }
    }
    SeenPictureRegistry missing;
    missing.SetPath(dir / "absent.dat");
    // A file that does not exist is reported like an unreadable one.
    EXPECT_FALSE(missing.Load());
}
