/*
 * Checks how the archive reader reacts to broken part files. One table of damages feeds two tests:
 * with part 0 damaged, Open must fail and leave nothing behind, while a damaged part 1 must be
 * dropped and its neighbours stay readable. A damage works either on the raw file bytes or,
 * through patchIndex, on the plain index. The remaining tests cover a cut substitution table, a
 * broken zlib stream and a file that shrinks after Open.
 */
#include "ArchiveFixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quilla::test {
namespace {

class DamagedArchiveTest : public ArchiveFixture {
  protected:
    // A good part of "bg" with a stored and a compressed entry, all names
    // prefixed so that parts can be told apart.
    std::string goodPart(const std::string& prefix) {
        // Names must differ between parts, since a further part replaces equal names and that
        // would hide whether it was loaded.
        auto w = writerFor("bg");
        EXPECT_TRUE(w.addWithPhrase(prefix + "stored.bin", patternBytes(300, 2), std::nullopt,
                                    PackMethod::Store));
        EXPECT_TRUE(w.addWithPhrase(prefix + "packed.txt", textBytes(2000), std::nullopt,
                                    PackMethod::Compress));
        return *w.build();
    }

    struct Damage {
        const char* what;
        // The prefix must be the one goodPart was called with, because index edits look up their
        // record by its full name.
        std::function<std::string(DamagedArchiveTest&, std::string, const std::string& prefix)>
            apply;
    };

    static std::vector<Damage> damages() {
        // The field is a byte offset into the 24-byte record: 0 and 4 are the low and high word of
        // the data offset, 8 the unpacked size, 12 the stored size, 16 the enciphered size and 20
        // the method. The 300 bytes of stored.bin fill 304 enciphered bytes, so 301 breaks the
        // multiple of 8 and an unpacked size of 305 is one too many.
        auto editRecord = [](const char* entry, std::size_t field, std::uint32_t value) {
            // Captures by value, because editRecord has long returned when the damage is applied.
            return [=](DamagedArchiveTest& t, std::string part, const std::string& prefix) {
                return t.patchIndex(part, "bg", [&](std::string& index) {
                    putLe32At(index, recordOf(index, prefix + entry) + field, value);
                });
            };
        };
        // The plain text starts with a little-endian count, so 40 42 0F 00 claims 1000000 entries
        // where there is room for one. Its length of 4 is passed explicitly, as a C string would
        // end at the first zero byte. The replacements are 0, 8 or 32 bytes long, which keeps them
        // at multiples of 8.
        auto replaceIndex = [](std::string plain) {
            return [=](DamagedArchiveTest& t, std::string part, const std::string&) {
                return t.patchIndex(part, "bg", [&](std::string& index) { index = plain; });
            };
        };
        return {
            {"file shorter than the length field",
             [](DamagedArchiveTest&, std::string part, const std::string&) {
                 return part.substr(0, 3);
             }},
            {"length field past the file end",
             [](DamagedArchiveTest&, std::string part, const std::string&) {
                 // The length counts the bytes after its own 4-byte field, so the full file size
                 // reaches 4 bytes past the end.
                 putLe32At(part, 0, static_cast<std::uint32_t>(part.size()));
                 return part;
             }},
            {"length field huge",
             [](DamagedArchiveTest&, std::string part, const std::string&) {
                 // Still a multiple of 8, so it is the size that has to be refused here.
                 putLe32At(part, 0, 0xFFFFFFF8u);
                 return part;
             }},
            {"length not a multiple of 8",
             [](DamagedArchiveTest&, std::string part, const std::string&) {
                 // The shortened index still lies inside the file, which leaves the alignment as
                 // the fault.
                 putLe32At(part, 0, le32At(part, 0) - 4);
                 return part;
             }},
            {"file cut inside the index",
             [](DamagedArchiveTest&, std::string part, const std::string&) {
                 // Keeps the length field and half of the index it announces.
                 return part.substr(0, 4 + le32At(part, 0) / 2);
             }},
            {"file cut inside the entry data",
             [](DamagedArchiveTest&, std::string part, const std::string&) {
                 // The index stays whole, so the loss shows only when the entries' extents are
                 // compared with the file size.
                 return part.substr(0, part.size() - 1);
             }},
            {"empty index", replaceIndex("")},
            {"count larger than the index can hold",
             replaceIndex(std::string("\x40\x42\x0F\x00", 4) + "a" + std::string(24 + 3, '\0'))},
            {"name running past the index end",
             replaceIndex(std::string("\x01\x00\x00\x00", 4) + "abcd")},
            {"record running past the index end",
             replaceIndex(std::string("\x01\x00\x00\x00", 4) + "ab" + std::string(1, '\0') + "x")},
            {"offset past the file", editRecord("stored.bin", 0, 0x7FFFFFF0u)},
            {"offset high word set", editRecord("stored.bin", 4, 1)},
            {"enciphered size not a multiple of 8", editRecord("stored.bin", 16, 301)},
            {"enciphered size past the file", editRecord("packed.txt", 16, 0x10000000u)},
            {"unpacked size beyond the enciphered bytes", editRecord("stored.bin", 8, 305)},
            {"stored size beyond the enciphered bytes", editRecord("packed.txt", 12, 0x100000u)},
            {"unknown method claiming more than the file",
             [](DamagedArchiveTest& t, std::string part, const std::string& prefix) {
                 // An unknown method alone does not stop a part from loading, so the impossible
                 // unpacked size has to be what condemns it.
                 return t.patchIndex(part, "bg", [&](std::string& index) {
                     auto r = recordOf(index, prefix + "stored.bin");
                     putLe32At(index, r + 8, 0xF0000000u);
                     putLe32At(index, r + 20, 7);
                 });
             }},
            {"compressed size claim no stream can reach", editRecord("packed.txt", 8, 0xFFFFFFFFu)},
        };
    }
};

TEST_F(DamagedArchiveTest, DamagedBasePartFailsOpenWithNothingLeft) {
    for (const auto& damage : damages()) {
        SCOPED_TRACE(damage.what);
        writeFile(partPath("bg", 0), damage.apply(*this, goodPart(""), ""));
        // A good further part lies beside the damaged base to show that it cannot stand in for it.
        writeFile(partPath("bg", 1), goodPart("p1-"));
        auto archive = reader("bg");
        EXPECT_FALSE(archive->Open((dir.path() / "bg").string()));
        EXPECT_FALSE(archive->IsOpen());
        EXPECT_TRUE(archive->Directory().empty());
        EXPECT_FALSE(archive->HasPart(0));
        char c;
        // -1 means that nothing is open, whereas 0 would mean an open entry with no more bytes.
        EXPECT_EQ(archive->Read(&c, 1), -1);
    }
}

TEST_F(DamagedArchiveTest, DamagedFurtherPartIsSkippedAlone) {
    for (const auto& damage : damages()) {
        SCOPED_TRACE(damage.what);
        writeFile(partPath("bg", 0), goodPart(""));
        writeFile(partPath("bg", 1), damage.apply(*this, goodPart("p1-"), "p1-"));
        // Part 3 follows both the damaged part 1 and a gap at 2, so the search for parts must not
        // stop at either.
        writeFile(partPath("bg", 3), goodPart("p3-"));
        auto archive = open("bg");
        EXPECT_TRUE(archive->IsOpen());
        EXPECT_FALSE(archive->HasPart(1));
        EXPECT_TRUE(archive->HasPart(3));
        // Two names from the base and two from part 3; had part 1 been taken, there would be six.
        EXPECT_EQ(archive->Directory().size(), 4u);
        EXPECT_EQ(archive->Directory().count("p1-stored.bin"), 0u);
        for (const char* name : {"stored.bin", "packed.txt", "p3-stored.bin", "p3-packed.txt"}) {
            ASSERT_TRUE(archive->OpenEntry(name)) << name;
            // Sized to the entry exactly, because a keyed stored entry refuses a request for more
            // than remains.
            std::string buf(archive->Size(), '\0');
            EXPECT_EQ(archive->Read(buf.data(), buf.size()), static_cast<std::int64_t>(buf.size()))
                << name;
        }
    }
}

TEST_F(DamagedArchiveTest, SubstitutionIndexWithoutItsTableIsDamaged) {
    auto w = writerFor("mov");
    ASSERT_TRUE(w.addWithPhrase("a.mpg", "x", std::nullopt));
    // Keeps the 4-byte count and 200 bytes of the 256-byte table, so 56 table bytes are missing.
    writeFile(partPath("mov", 0),
              patchIndex(*w.build(), "mov", [](std::string& index) { index.resize(4 + 200); }));
    auto archive = reader("mov");
    EXPECT_FALSE(archive->Open((dir.path() / "mov").string()));
}

TEST_F(DamagedArchiveTest, ZlibErrorYieldsZeroUntilSelectedAgain) {
    auto w = writerFor("scr");
    const std::string text = textBytes(20000);
    ASSERT_TRUE(w.addWithPhrase("a.txt", text, std::nullopt, PackMethod::Compress));
    // The entry data begins right after the length field and the index. The loop leaves its first
    // 8 bytes alone and then alters one byte in every 97.
    std::string part = *w.build();
    // Scramble the enciphered data: it deciphers to bytes that are no zlib stream.
    for (std::size_t i = 4 + le32At(part, 0) + 8; i < part.size(); i += 97)
        part[i] = static_cast<char>(part[i] ^ 0x5A);
    writeFile(partPath("scr", 0), part);
    auto archive = open("scr");
    ASSERT_TRUE(archive->OpenEntry("a.txt"));
    std::string buf(text.size(), '\0');
    // A decoding error is reported as 0, not -1, and OpenEntry before it does not notice the
    // fault.
    EXPECT_EQ(archive->Read(buf.data(), buf.size()), 0);
    EXPECT_EQ(archive->Read(buf.data(), buf.size()), 0) << "the inflate state has ended";
    // The seek succeeds and restarts the stream, but the same bad bytes are decoded again, so the
    // next read gives 0 too.
    ASSERT_TRUE(archive->Seek(0));
    EXPECT_EQ(archive->Read(buf.data(), buf.size()), 0);
}

TEST_F(DamagedArchiveTest, EntryDataGoneAfterOpenFailsOpenEntry) {
    writeFile(partPath("bg", 0), goodPart(""));
    auto archive = open("bg");
    // Leaves the index and 8 bytes of data. The parts were checked at Open, so OpenEntry has to
    // notice by itself that the data is gone.
    std::filesystem::resize_file(partPath("bg", 0), 4 + le32At(readFile(partPath("bg", 0)), 0) + 8);
    EXPECT_FALSE(archive->OpenEntry("stored.bin"));
    EXPECT_EQ(archive->EntryName(), "");
}

} // namespace
} // namespace quilla::test
