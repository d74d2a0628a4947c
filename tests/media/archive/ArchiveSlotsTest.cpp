/*
 * Builds small archives in a temporary directory and opens them as the ten numbered slots of a
 * game. The tests follow an entry from its slot through selection, loading and reading, and check
 * that slots on the same files stay independent. They also cover a missing archive, the
 * translation of text into slot numbers, and a directory of loose files that takes precedence over
 * the archives. The archives must be written before openAll() is called.
 */
#include "media/archive/ArchiveSlots.h"
#include "ArchiveFixture.h"
#include "media/archive/MemoryEntry.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quilla::test {
namespace {

class ArchiveSlotsTest : public ArchiveFixture {
  protected:
    // Writes part 0 for eight base names, which serve all ten slots because some share their
    // files. The first entry names its own archive in its content, "in bg" for bg, so a slot
    // opened on the wrong files is noticed. The second has the same name and content in all of
    // them.
    void writeGame() {
        for (const char* base : {"scr", "bg", "st", "sys", "bgm", "voice", "se", "mov"}) {
            auto w = writerFor(base);
            ASSERT_TRUE(w.add(std::string(base) + ".txt", std::string("in ") + base));
            ASSERT_TRUE(w.add("two.txt", "second"));
            writePart(base, 0, w);
        }
    }
};

TEST_F(ArchiveSlotsTest, OpensTheTenSlotsInOrder) {
    writeGame();
    ArchiveSlots slots(keys);
    ASSERT_TRUE(slots.openAll(dir.path()));
    EXPECT_EQ(slots.failedSlot(), -1);
    for (int i = 0; i < kArchiveSlotCount; ++i) {
        std::string base(kArchiveSlotInfo[static_cast<std::size_t>(i)].baseName);
        PazArchive& archive = slots.slot(i);
        // Slot 9 holds the movies, which use the substitution mode where the other slots have a
        // data key.
        EXPECT_EQ(archive.Mode(), i == 9 ? ArchiveMode::Substitution : ArchiveMode::Keyed);
        ASSERT_TRUE(archive.OpenEntry(base + ".txt")) << i;
        MemoryEntry entry;
        ASSERT_TRUE(entry.Load(archive));
        std::string buf(entry.Size(), '\0');
        ASSERT_EQ(entry.Read(buf.data(), buf.size()), static_cast<std::int64_t>(buf.size()));
        EXPECT_EQ(buf, "in " + base);
    }
}

// Both entries are selected before either is read. If the two slots shared one selection, opening
// the second would replace the first, and the sizes and contents below would no longer differ.
TEST_F(ArchiveSlotsTest, SlotsSharingFilesKeepTheirOwnSelection) {
    writeGame();
    ArchiveSlots slots(keys);
    ASSERT_TRUE(slots.openAll(dir.path()));
    PazArchive& first = slots.slot(ArchiveSlot::Effects);
    PazArchive& second = slots.slot(ArchiveSlot::Effects2);
    ASSERT_TRUE(first.OpenEntry("se.txt"));
    ASSERT_TRUE(second.OpenEntry("two.txt"));
    std::string a(first.Size(), '\0'), b(second.Size(), '\0');
    EXPECT_EQ(first.Read(a.data(), a.size()), 5);
    EXPECT_EQ(second.Read(b.data(), b.size()), 6);
    EXPECT_EQ(a, "in se");
    EXPECT_EQ(b, "second");
}

TEST_F(ArchiveSlotsTest, AMissingBasePartStopsAtItsSlot) {
    writeGame();
    // Part 0 is the base part, without which the slot can't open.
    std::filesystem::remove(partPath("voice", 0));
    ArchiveSlots slots(keys);
    EXPECT_FALSE(slots.openAll(dir.path()));
    EXPECT_EQ(slots.failedSlot(), static_cast<int>(ArchiveSlot::Voice));
    // Slots opened before the failing one remain open.
    EXPECT_TRUE(slots.slot(ArchiveSlot::Music).IsOpen());
    EXPECT_FALSE(slots.slot(ArchiveSlot::Effects).IsOpen()) << "later slots are not tried";
}

// Text may be a slot number or a base name. A name used by several slots gives the first of them,
// so "se" is 7. The number 10 is just past the last slot, and "movie" shows that a name must match
// in full.
TEST(ArchiveSlotNames, TextNamesASlot) {
    EXPECT_EQ(archiveSlotFromText("0"), 0);
    EXPECT_EQ(archiveSlotFromText("9"), 9);
    EXPECT_EQ(archiveSlotFromText("bg"), 1);
    EXPECT_EQ(archiveSlotFromText("se"), 7);
    EXPECT_EQ(archiveSlotFromText("mov"), 9);
    EXPECT_EQ(archiveSlotFromText("10"), -1);
    EXPECT_EQ(archiveSlotFromText("movie"), -1);
    EXPECT_EQ(archiveSlotFromText(""), -1);
}

TEST_F(ArchiveSlotsTest, LooseFilesComeBeforeTheArchiveAsTheyStand) {
    writeGame();
    {
        // Replaces the scr archive that writeGame() made, so that start.sc exists both in the
        // archive and as a loose file with different content.
        auto w = writerFor("scr");
        ASSERT_TRUE(w.add("start.sc", ".message 1 * * archive\n")); // carries the script phrase
        ASSERT_TRUE(w.add("scr.txt", "in scr"));
        writePart("scr", 0, w);
    }
    const auto loose = dir / "loose";
    std::filesystem::create_directories(loose / "scr");
    writeFile(loose / "scr" / "start.sc", ".message 1 * * loose\n");
    writeFile(loose / "scr" / "upper.txt", "lower-case file");
    writeFile(dir / "escape.txt", "outside");
    ArchiveSlots slots(keys);
    ASSERT_TRUE(slots.openAll(dir.path()));
    slots.setLooseDirectory(loose);
    // Makes sure start.sc really has a phrase. Otherwise the loose case below would pass without
    // showing that the phrase is left unused.
    ASSERT_TRUE(keys.phraseFor("start.sc"));

    struct Case {
        const char* name;
        const char* expected; // nullptr: no such entry
        bool loose;
    };
    // In order: a loose file hiding an archive entry, an entry found in the archive alone, a name
    // in capitals that finds the lower-case file, and two names with ".." that must not open.
    for (const Case c : {Case{"start.sc", ".message 1 * * loose\n", true},
                         Case{"scr.txt", "in scr", false},
                         Case{"UPPER.TXT", "lower-case file", true},
                         Case{"../escape.txt", nullptr, false},
                         Case{"..", nullptr, false}}) {
        SCOPED_TRACE(c.name);
        PazArchive& archive = slots.slot(ArchiveSlot::Scripts);
        if (!c.expected) {
            EXPECT_FALSE(archive.OpenEntry(c.name));
            continue;
        }
        ASSERT_TRUE(archive.OpenEntry(c.name));
        EXPECT_EQ(archive.EntryIsLoose(), c.loose);
        // The name's content phrase applies to archive entries only.
        MemoryEntry entry;
        // The phrase is handed over for loose entries too. Were it applied to them, the plain text
        // of start.sc would come out garbled.
        ASSERT_TRUE(entry.Load(archive, keys.phraseFor(c.name)));
        std::string text(entry.Size(), '\0');
        ASSERT_EQ(entry.Read(text.data(), text.size()), static_cast<std::int64_t>(text.size()));
        EXPECT_EQ(text, c.expected);
        archive.CloseEntry();
    }

    // Seeking in a loose entry, and a clone (another reader of the slot)
    // that sees the same loose files.
    PazArchive& archive = slots.slot(ArchiveSlot::Scripts);
    // In "lower-case file" offset 6 is the "c" of "case", so eight bytes from there are "case
    // fil". The ninth byte of the buffer stays zero and ends the string. Offset 100 lies beyond
    // the 15 bytes and is refused.
    ASSERT_TRUE(archive.OpenEntry("upper.txt"));
    ASSERT_TRUE(archive.Seek(6));
    char tail[9] = {};
    EXPECT_EQ(archive.Read(tail, 8), 8);
    EXPECT_STREQ(tail, "case fil");
    EXPECT_FALSE(archive.Seek(100));
    auto clone = archive.Clone();
    ASSERT_TRUE(clone);
    ASSERT_TRUE(clone->OpenEntry("upper.txt"));
    EXPECT_TRUE(clone->EntryIsLoose());
    EXPECT_EQ(clone->Size(), 15u);
}

} // namespace
} // namespace quilla::test
