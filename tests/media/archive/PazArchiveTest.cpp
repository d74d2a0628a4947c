/*
 * Writes archives with PazWriter, reads them back through PazArchive and compares the bytes. A
 * writer collects entries and becomes a numbered part file; Open merges the parts into one
 * directory, and OpenEntry selects the entry that Read and Seek then work on. How reads behave
 * depends on the entry: keyed stored data is all or nothing, compressed data can only be rewound,
 * and substitution mode allows any position. MemoryEntry and KeystreamReader take a selected entry
 * as their source and undo the keystream, and the last tests check the writer's own rules.
 */
#include "ArchiveFixture.h"
#include "media/archive/ContentKeystream.h"
#include "media/archive/MemoryEntry.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

namespace quilla::test {
namespace {

using PazArchiveTest = ArchiveFixture;

// Reads the selected entry in one call of exactly its size (a keyed stored
// entry refuses a read of more than remains).
std::string readEntry(ResourceSource& source) {
    std::string out(source.Size(), '\0');
    // The marker text makes a failed read show up as a plain mismatch in the caller's comparison.
    if (source.Read(out.data(), out.size()) != static_cast<std::int64_t>(out.size()))
        return "<short read>";
    return out;
}

// Reads the selected entry through Read calls of `step` bytes until a call
// yields nothing (compressed, substitution-mode and memory entries).
std::string readAll(ResourceSource& source, std::size_t step) {
    std::string out;
    std::string buf(step, '\0');
    for (;;) {
        std::int64_t n = source.Read(buf.data(), step);
        // Ends on 0 as well as on -1, so an error shows up as missing bytes. A last short piece is
        // still appended: 50000 bytes in steps of 777 end with one of 272.
        if (n <= 0) break;
        out.append(buf.data(), static_cast<std::size_t>(n));
    }
    return out;
}

TEST_F(PazArchiveTest, HigherPartsReplaceNamesAcrossAGap) {
    auto base = writerFor("bg");
    ASSERT_TRUE(base.addWithPhrase("shared.png", "from base", std::nullopt));
    ASSERT_TRUE(base.addWithPhrase("only-base.png", "base only", std::nullopt));
    writePart("bg", 0, base);
    auto part2 = writerFor("bg");
    // Written in capitals to show that names are normalised before one part replaces another's
    // entry.
    ASSERT_TRUE(part2.addWithPhrase("SHARED.png", "from part 2", std::nullopt));
    ASSERT_TRUE(part2.addWithPhrase("new.png", "new in 2", std::nullopt));
    writePart("bg", 2, part2); // no part 1
    auto part5 = writerFor("bg");
    ASSERT_TRUE(part5.addWithPhrase("new.png", "newer in 5", std::nullopt));
    writePart("bg", 5, part5);

    auto archive = open("bg");
    EXPECT_TRUE(archive->IsOpen());
    EXPECT_FALSE(archive->HasPart(1));
    EXPECT_TRUE(archive->HasPart(2));
    const std::pair<const char*, const char*> expected[] = {
        {"shared.png", "from part 2"}, {"only-base.png", "base only"}, {"new.png", "newer in 5"}};
    for (const auto& [name, bytes] : expected) {
        ASSERT_TRUE(archive->OpenEntry(name)) << name;
        EXPECT_EQ(readEntry(*archive), bytes);
    }
    // The directory records which part supplied the winning entry.
    EXPECT_EQ(archive->Directory().at("new.png").part, 5);
    EXPECT_FALSE(archive->OpenEntry("missing.png"));
}

TEST_F(PazArchiveTest, FirstOccurrenceWinsInTheBasePartLastInAFurtherPart) {
    auto build = [&](const char* first, const char* second) {
        auto w = writerFor("st");
        // EXPECT is needed here because ASSERT returns without a value and cannot be used in a
        // lambda that returns one.
        EXPECT_TRUE(w.addWithPhrase("aa.txt", first, std::nullopt));
        EXPECT_TRUE(w.addWithPhrase("bb.txt", second, std::nullopt));
        // The packer refuses duplicates, so the second name is renamed in the index.
        return patchIndex(*w.build(), "st", [](std::string& index) {
            // Both names are 6 bytes long, so the records behind them keep their places.
            index.replace(index.find("bb.txt"), 6, "aa.txt");
        });
    };
    writeFile(partPath("st", 0), build("base first", "base second"));
    auto archive = open("st");
    ASSERT_TRUE(archive->OpenEntry("aa.txt"));
    EXPECT_EQ(readEntry(*archive), "base first");

    writeFile(partPath("st", 1), build("part first", "part second"));
    // Opened afresh, because the new part 1 has to be found. Its second entry wins over its own
    // first one and over the base.
    archive = open("st");
    ASSERT_TRUE(archive->OpenEntry("aa.txt"));
    EXPECT_EQ(readEntry(*archive), "part second");
}

TEST_F(PazArchiveTest, NamesAreNormalisedForAsciiLettersOnly) {
    // "ア" is 0x83 0x41: its trail byte is an ASCII 'A' and must stay so.
    const std::string katakanaA = "\x83\x41";
    auto w = writerFor("sys");
    ASSERT_TRUE(w.addWithPhrase("Title.PNG", "title", std::nullopt));
    ASSERT_TRUE(w.addWithPhrase(katakanaA + "X.txt", "katakana", std::nullopt));
    ASSERT_TRUE(w.addWithPhrase("\xE0\x5A.txt", "lead E0", std::nullopt));
    writePart("sys", 0, w);
    auto archive = open("sys");

    for (const char* name : {"title.png", "TITLE.PNG", "tItLe.pNg"}) {
        ASSERT_TRUE(archive->OpenEntry(name)) << name;
        EXPECT_EQ(archive->EntryName(), "title.png");
    }
    // The letters around the two-byte character still match in either case.
    ASSERT_TRUE(archive->OpenEntry(katakanaA + "x.TXT"));
    EXPECT_EQ(archive->EntryName(), katakanaA + "x.txt");
    EXPECT_EQ(readEntry(*archive), "katakana");
    // 0x61 is what lowering the trail byte 0x41 would give, so a match here would mean that bytes
    // were lowered without regard to lead bytes.
    EXPECT_FALSE(archive->OpenEntry("\x83\x61x.txt")) << "trail byte must not be lowered";
    EXPECT_TRUE(archive->OpenEntry("\xE0\x5A.TXT"));
    // The same check for lead byte 0xE0: 0x5A is Z and 0x7A is z.
    EXPECT_FALSE(archive->OpenEntry("\xE0\x7A.txt"));
    // 0xF0 is not a name lead byte: the byte after it is an ordinary letter.
    auto w2 = writerFor("se");
    ASSERT_TRUE(w2.addWithPhrase("\xF0Q.txt", "f0", std::nullopt));
    writePart("se", 0, w2);
    auto se = open("se");
    EXPECT_TRUE(se->OpenEntry("\xF0q.txt"));
}

TEST_F(PazArchiveTest, CountOfZeroOrLessOpensEmpty) {
    // The count is read as signed. Zero or a negative number means an empty archive that opens,
    // unlike a positive count too large for the index, which is damage.
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        auto w = writerFor("bgm");
        ASSERT_TRUE(w.addWithPhrase("a.ogg", "x", std::nullopt));
        writeFile(partPath("bgm", 0), patchIndex(*w.build(), "bgm", [&](std::string& index) {
                      // The cast keeps the bit pattern, so -1 is written as FF FF FF FF.
                      putLe32At(index, 0, static_cast<std::uint32_t>(count));
                  }));
        auto archive = open("bgm");
        EXPECT_TRUE(archive->IsOpen()) << count;
        EXPECT_TRUE(archive->Directory().empty());
        EXPECT_FALSE(archive->OpenEntry("a.ogg"));
    }
}

TEST_F(PazArchiveTest, StoredKeyedReadsAreAllOrNothing) {
    const std::string data = patternBytes(1000, 1);
    auto w = writerFor("voice");
    ASSERT_TRUE(w.addWithPhrase("v.ogg", data, std::nullopt, PackMethod::Store));
    writePart("voice", 0, w);
    auto archive = open("voice");
    ASSERT_TRUE(archive->OpenEntry("v.ogg"));
    EXPECT_EQ(archive->Size(), 1000u);

    // One byte longer than the entry and filled with a marker, so that a partial copy would be
    // visible.
    std::string buf(1001, '#');
    EXPECT_EQ(archive->Read(buf.data(), 1001), 0) << "one byte more than remains";
    EXPECT_EQ(buf, std::string(1001, '#')) << "nothing copied";
    EXPECT_EQ(archive->Read(buf.data(), 1000), 1000);
    EXPECT_EQ(buf.substr(0, 1000), data);
    // With nothing left, even a request for one byte is more than remains and gives 0.
    EXPECT_EQ(archive->Read(buf.data(), 1), 0);

    ASSERT_TRUE(archive->Seek(0));
    std::string pieces;
    // The pieces add up to 1000, so the last one ends exactly at the end of the entry.
    for (std::size_t n : {1u, 99u, 400u, 500u}) {
        std::string piece(n, '\0');
        ASSERT_EQ(archive->Read(piece.data(), n), static_cast<std::int64_t>(n));
        pieces += piece;
    }
    EXPECT_EQ(pieces, data);
    // A keyed stored entry is in memory: a seek moves within it.
    ASSERT_TRUE(archive->Seek(990));
    ASSERT_EQ(archive->Read(buf.data(), 10), 10);
    EXPECT_EQ(buf.substr(0, 10), data.substr(990));
    // One past the size is refused.
    EXPECT_FALSE(archive->Seek(1001));
}

TEST_F(PazArchiveTest, CompressedReadsReturnWhatWasProduced) {
    const std::string data = textBytes(50000);
    auto w = writerFor("scr");
    ASSERT_TRUE(w.addWithPhrase("big.txt", data, std::nullopt, PackMethod::Compress));
    ASSERT_TRUE(w.addWithPhrase("empty.txt", "", std::nullopt, PackMethod::Compress));
    writePart("scr", 0, w);
    auto archive = open("scr");
    const auto& rec = archive->Directory().at("big.txt");
    EXPECT_EQ(rec.method, kMethodZlib);
    EXPECT_LT(rec.storedSize, data.size());

    ASSERT_TRUE(archive->OpenEntry("big.txt"));
    // Larger than the entry on purpose: a compressed entry gives what it has, where a keyed stored
    // one would give nothing.
    std::string buf(data.size() + 5000, '\0');
    EXPECT_EQ(archive->Read(buf.data(), buf.size()), static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(buf.substr(0, data.size()), data);
    EXPECT_EQ(archive->Read(buf.data(), 10), 0) << "past the end";

    ASSERT_TRUE(archive->Seek(0)) << "rewinds the stream";
    EXPECT_EQ(readAll(*archive, 777), data);
    // Reaching byte 10 would mean inflating everything before it, so a seek to 0 is accepted and
    // this one is not.
    EXPECT_FALSE(archive->Seek(10)) << "no random access into a compressed entry";

    // An empty entry can still be selected, and its first read already reports the end.
    ASSERT_TRUE(archive->OpenEntry("empty.txt"));
    EXPECT_EQ(archive->Size(), 0u);
    EXPECT_EQ(archive->Read(buf.data(), 10), 0);
}

TEST_F(PazArchiveTest, AutoPicksTheSmallerForm) {
    auto w = writerFor("bg");
    ASSERT_TRUE(w.addWithPhrase("text.txt", textBytes(4000), std::nullopt));
    ASSERT_TRUE(w.addWithPhrase("noise.bin", patternBytes(4000, 3), std::nullopt));
    // The same text as text.txt, which shows that an explicit method overrides the size
    // comparison.
    ASSERT_TRUE(w.addWithPhrase("forced.txt", textBytes(4000), std::nullopt, PackMethod::Store));
    writePart("bg", 0, w);
    auto archive = open("bg");
    EXPECT_EQ(archive->Directory().at("text.txt").method, kMethodZlib);
    EXPECT_EQ(archive->Directory().at("noise.bin").method, kMethodStored);
    EXPECT_EQ(archive->Directory().at("forced.txt").method, kMethodStored);
    // Padding brings the enciphered size up to a multiple of 8, whatever length the compressed
    // form has.
    for (const auto& [name, rec] : archive->Directory())
        EXPECT_EQ(rec.encipheredSize % 8, 0u) << name;
}

TEST_F(PazArchiveTest, UnknownMethodIsListedButReadsNothing) {
    auto w = writerFor("bg");
    ASSERT_TRUE(w.addWithPhrase("odd.bin", "abcdefgh", std::nullopt, PackMethod::Store));
    writeFile(partPath("bg", 0), patchIndex(*w.build(), "bg", [](std::string& index) {
                  // Offset 20 in the record is the method. The sizes stay valid, so the part opens
                  // and the entry can be selected, but there is no way to decode it.
                  putLe32At(index, recordOf(index, "odd.bin") + 20, 2);
              }));
    auto archive = open("bg");
    ASSERT_TRUE(archive->OpenEntry("odd.bin"));
    char buf[8];
    EXPECT_EQ(archive->Read(buf, 8), 0);
}

TEST_F(PazArchiveTest, NothingOpenMeansMinusOneAndNoSeek) {
    PazArchive archive;
    char buf[4];
    // -1 tells "nothing open" apart from the 0 that an open entry gives at its end.
    EXPECT_EQ(archive.Read(buf, 4), -1);
    EXPECT_FALSE(archive.Seek(0));
    EXPECT_FALSE(archive.OpenEntry("a"));
    EXPECT_FALSE(archive.Open((dir.path() / "scr").string())) << "no such file";
    EXPECT_FALSE(archive.IsOpen());
    // Reset succeeds even when there is nothing to close.
    EXPECT_TRUE(archive.Reset());
}

TEST_F(PazArchiveTest, SubstitutionModeStreamsAndSeeksAnywhere) {
    const std::string movie = patternBytes(200000, 9);
    const std::string packed = textBytes(30000);
    auto w = writerFor("mov", 1234);
    ASSERT_TRUE(w.addWithPhrase("op.mpg", movie, std::nullopt, PackMethod::Store));
    ASSERT_TRUE(w.addWithPhrase("z.txt", packed, std::nullopt, PackMethod::Compress));
    writePart("mov", 0, w);
    auto w2 = writerFor("mov", 99);
    // Its own seed would give this writer another table, but entries of all parts are read with
    // the base part's table, so it has to be copied before adding anything.
    w2.SetSubstitutionTable(w.SubstitutionTable());
    ASSERT_TRUE(w2.addWithPhrase("ed.mpg", movie.substr(0, 5000), std::nullopt));
    writePart("mov", 1, w2);

    // The table is a permutation, and the stored bytes really are substituted.
    auto table = w.SubstitutionTable();
    std::array<bool, 256> seen{};
    for (auto v : table)
        seen[v] = true;
    // 256 table slots that hit all 256 values leave no room for a duplicate, so the substitution
    // can be reversed.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
    std::string file = readFile(partPath("mov", 0));
    // Searches the raw file for the first 64 plain bytes, which would be found if the movie had
    // been stored unchanged.
    EXPECT_EQ(file.find(movie.substr(0, 64)), std::string::npos);

    auto archive = open("mov");
    ASSERT_TRUE(archive->OpenEntry("OP.MPG"));
    // Jumps forwards and backwards in one selected entry. From 199990 only 10 of the 200000 bytes
    // remain, so that read is short instead of refused as it would be for a keyed stored entry.
    for (std::uint64_t pos : {150000ull, 0ull, 4095ull, 199990ull, 77777ull}) {
        ASSERT_TRUE(archive->Seek(pos)) << pos;
        std::string buf(64, '\0');
        auto n = archive->Read(buf.data(), buf.size());
        std::size_t expect = std::min<std::size_t>(64, movie.size() - pos);
        ASSERT_EQ(n, static_cast<std::int64_t>(expect)) << pos;
        EXPECT_EQ(buf.substr(0, expect), movie.substr(pos, expect)) << pos;
    }
    // The end itself is a valid position from which reads give 0, while one byte further is
    // refused.
    EXPECT_TRUE(archive->Seek(movie.size()));
    char c;
    EXPECT_EQ(archive->Read(&c, 1), 0) << "reads stop at the entry's end";
    EXPECT_FALSE(archive->Seek(movie.size() + 1));

    ASSERT_TRUE(archive->OpenEntry("z.txt"));
    EXPECT_EQ(readAll(*archive, 1000), packed) << "compressed entries are not substituted";
    ASSERT_TRUE(archive->OpenEntry("ed.mpg"));
    EXPECT_EQ(readAll(*archive, 1000), movie.substr(0, 5000));
}

TEST_F(PazArchiveTest, TheBasePartsTableGovernsFurtherParts) {
    auto w = writerFor("mov", 1);
    ASSERT_TRUE(w.addWithPhrase("a.mpg", "base", std::nullopt));
    writePart("mov", 0, w);
    auto other = writerFor("mov", 2); // a different permutation
    // Without this check, two equal tables would leave the rest of the test proving nothing.
    ASSERT_NE(other.SubstitutionTable(), w.SubstitutionTable());
    ASSERT_TRUE(other.addWithPhrase("b.mpg", "further", std::nullopt));
    writePart("mov", 1, other);
    auto archive = open("mov");
    ASSERT_TRUE(archive->OpenEntry("b.mpg"));
    // The part loads and its entry opens, but the bytes come out wrong because they are decoded
    // with the base part's table. A mismatch is therefore the expected result.
    EXPECT_NE(readAll(*archive, 100), "further");
    EXPECT_EQ(*archive->SubstitutionTable(), w.SubstitutionTable());
}

TEST_F(PazArchiveTest, MemoryEntryUndoesTheKeystreamAndRewinds) {
    const std::string script = textBytes(3000);
    auto w = writerFor("scr");
    // Unlike addWithPhrase with nullopt, add takes the phrase from the extension, so the script is
    // veiled before it is packed.
    ASSERT_TRUE(w.add("start.sc", script));
    ASSERT_TRUE(w.add("Other.sc", "x"));
    writePart("scr", 0, w);
    auto archive = open("scr");
    ASSERT_TRUE(archive->OpenEntry("START.SC"));
    EXPECT_NE(readAll(*archive, 3000), script) << "the archive holds the veiled bytes";

    // Selected again because the read above used up the entry, and Load needs it from the start.
    ASSERT_TRUE(archive->OpenEntry("START.SC"));
    MemoryEntry entry;
    std::string buf(10, '\0');
    EXPECT_EQ(entry.Read(buf.data(), 10), -1) << "nothing loaded";
    // The phrase is chosen from the archive's entry name, so this must run while the entry is
    // still selected.
    ASSERT_TRUE(entry.Load(*archive, keys.phraseFor(archive->EntryName())));
    // From here on the entry must live from its own copy of the bytes.
    archive->CloseEntry();
    EXPECT_EQ(entry.EntryName(), "start.sc");
    EXPECT_EQ(entry.Size(), script.size());
    for (int round = 0; round < 2; ++round) {
        // Each OpenEntry goes back to the start, otherwise the second round would read nothing.
        ASSERT_TRUE(entry.OpenEntry("start.sc"));
        EXPECT_EQ(readAll(entry, 333), script) << "round " << round;
    }
    // The archive holds this name, but a memory entry knows only the one that was loaded.
    EXPECT_FALSE(entry.OpenEntry("other.sc"));
    EXPECT_FALSE(entry.OpenEntry("START.SC")) << "compares the stored (normalised) name";
    ASSERT_TRUE(entry.Seek(2999));
    // Starting at the last of 3000 bytes, a request for 10 gives 1, so short reads are allowed
    // here.
    EXPECT_EQ(entry.Read(buf.data(), 10), 1);
    // The end is not a valid position here, unlike in a substitution-mode entry of the archive.
    EXPECT_FALSE(entry.Seek(3000));
    entry.CloseEntry();
    EXPECT_EQ(entry.Size(), 0u);
    EXPECT_EQ(entry.Read(buf.data(), 1), -1);

    // Without a selected entry there is nothing to load.
    EXPECT_FALSE(entry.Load(*archive));
}

TEST_F(PazArchiveTest, KeystreamReaderUndoesTheKeystreamWhileReading) {
    const std::string picture = patternBytes(10000, 4);
    auto w = writerFor("bg");
    // Packed with the picture phrase, which comes from the .png extension; the reader below must
    // be given the same one.
    ASSERT_TRUE(w.add("ev01.png", picture, PackMethod::Compress));
    writePart("bg", 0, w);
    auto archive = open("bg");
    ASSERT_TRUE(archive->OpenEntry("ev01.png"));
    KeystreamReader reader(*archive, keys.phrase(ContentKind::Picture));
    // 10000 is no multiple of 700, so the last piece is shorter. The keystream position has to
    // carry over from call to call, or the bytes after the first piece would be wrong.
    std::string out, buf(700, '\0');
    for (std::int64_t n; (n = reader.Read(buf.data(), buf.size())) > 0;)
        out.append(buf.data(), static_cast<std::size_t>(n));
    EXPECT_EQ(out, picture);
}

TEST_F(PazArchiveTest, MemoryEntryLoadFailsOnAShortSource) {
    auto w = writerFor("se");
    ASSERT_TRUE(w.addWithPhrase("a.txt", textBytes(5000), std::nullopt, PackMethod::Compress));
    // The index claims one byte more than the stream inflates to.
    writeFile(partPath("se", 0), patchIndex(*w.build(), "se", [](std::string& index) {
                  auto r = recordOf(index, "a.txt");
                  // The unpacked size goes from 5000 to 5001, which is plausible enough for Open
                  // and OpenEntry. Load expects as many bytes as the size claims, and the stream
                  // ends one short.
                  putLe32At(index, r + 8, le32At(index, r + 8) + 1);
              }));
    auto archive = open("se");
    ASSERT_TRUE(archive->OpenEntry("a.txt"));
    MemoryEntry entry;
    EXPECT_FALSE(entry.Load(*archive));
}

TEST_F(PazArchiveTest, CloneReadsTheSameFilesIndependently) {
    auto w = writerFor("st");
    ASSERT_TRUE(w.addWithPhrase("a.txt", "alpha", std::nullopt));
    ASSERT_TRUE(w.addWithPhrase("b.txt", "beta", std::nullopt));
    writePart("st", 0, w);
    auto archive = open("st");
    // Taken from an open archive and usable at once, without an Open of its own.
    auto clone = archive->Clone();
    ASSERT_TRUE(clone);
    ASSERT_TRUE(archive->OpenEntry("a.txt"));
    ASSERT_TRUE(clone->OpenEntry("b.txt"));
    // Both entries are selected before either is read, so a shared file position or selection
    // would mix up the two results.
    EXPECT_EQ(readEntry(*archive), "alpha");
    EXPECT_EQ(readEntry(*clone), "beta");
}

TEST(PazWriter, RefusesNamesItCannotRepresent) {
    auto keys = *KeyTable::embedded();
    auto w = *PazWriter::forArchive(keys, "bg", 1);
    // The 256 letters are one over the limit of 255 accepted below. The name with a zero byte
    // needs its explicit length of 3, or it would be just "a". The last name ends in 0x83, a lead
    // byte with no trail byte after it.
    const std::string refused[] = {
        "",   "dir/a.png",           "dir\\a.png",           ".",
        "..", std::string(256, 'a'), std::string("a\0b", 3), "ends-in-lead\x83"};
    for (const auto& name : refused) {
        std::string why;
        EXPECT_FALSE(w.add(name, "x", PackMethod::Auto, &why)) << name;
        EXPECT_FALSE(why.empty());
    }
    // 0x5C as a Shift-JIS trail byte ("表") is not a separator.
    EXPECT_TRUE(w.add("\x95\x5C.png", "x"));
    EXPECT_TRUE(w.add(std::string(255, 'b'), "x"));
    std::string why;
    EXPECT_TRUE(w.add("Dup.png", "x"));
    // Equal to Dup.png once lowered, so it counts as a duplicate even though the spelling differs.
    EXPECT_FALSE(w.add("DUP.PNG", "y", PackMethod::Auto, &why));
    EXPECT_NE(why.find("already"), std::string::npos);
    // A base name that the key table does not know gives no writer.
    EXPECT_FALSE(PazWriter::forArchive(keys, "nope", 1));
}

TEST(PazWriter, SameInputsGiveTheSameBytes) {
    auto keys = *KeyTable::embedded();
    auto build = [&](std::uint32_t seed) {
        // Uses the substitution archive, whose table depends on the seed.
        auto w = *PazWriter::forArchive(keys, "mov", seed);
        EXPECT_TRUE(w.add("op.mpg", patternBytes(3000, 5)));
        EXPECT_TRUE(w.add("a.txt", textBytes(3000)));
        return *w.build();
    };
    // Two separate writers must agree byte for byte, so nothing but the entries, the keys and the
    // seed may influence the output.
    EXPECT_EQ(build(42), build(42));
    EXPECT_NE(build(42), build(43));
}

} // namespace
} // namespace quilla::test
