/*
 * Checks file compression and decompression with zlib as the outside judge: what the writer
 * produces is unpacked by uncompress, and what the reader gets was packed by compress. An error
 * made the same way in both classes therefore cannot cancel out; only the last test joins the two.
 * Each test works in its own temporary directory.
 */
#include "save/DeflateFileWriter.h"
#include "save/InflateFileReader.h"
#include "support/TestPaths.h"

#include "Deflate.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <zlib.h>

namespace quilla::test {
namespace {

// `size` goes in as the room in `out` and comes back as the real length, so the result may hold at
// most 1 MiB; anything longer fails the expectation.
std::string inflateAll(const std::string& z) {
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(z.data()), z.size()),
              Z_OK);
    out.resize(size);
    return out;
}


// Bytes that do not compress much, so the stream spans many 1024-byte buffers.
std::string noise(std::size_t n) {
    std::string s(n, '\0');
    // A fixed seed gives the same bytes on every run. The first step leaves x at 3554416254, whose
    // top byte is 0xD3. The top byte is taken because the low bits of such a generator repeat
    // after short periods.
    std::uint32_t x = 12345;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

TEST(DeflateFileWriter, WritesOneZlibStream) {
    TempDir dir;
    const std::string plain = noise(5000) + std::string(3000, 'a');
    DeflateFileWriter writer;
    ASSERT_TRUE(writer.Open(dir / "f.dat"));
    // A single byte first shows that separate writes join into one stream.
    ASSERT_TRUE(writer.Write(plain.data(), 1));
    ASSERT_TRUE(writer.Write(plain.data() + 1, plain.size() - 1));
    ASSERT_TRUE(writer.Close());
    EXPECT_TRUE(writer.Close()) << "closing again: nothing open";
    std::string file = readFile(dir / "f.dat");
    EXPECT_EQ(static_cast<unsigned char>(file[0]), 0x78) << "RFC 1950 header";
    EXPECT_EQ(inflateAll(file), plain);
}

TEST(DeflateFileWriter, NothingWrittenGivesAnEmptyStream) {
    TempDir dir;
    {
        DeflateFileWriter writer;
        ASSERT_TRUE(writer.Open(dir / "empty.dat"));
    } // the destructor closes
    std::string file = readFile(dir / "empty.dat");
    // Even with no data a zlib stream has a header and a checksum, so a file of zero bytes would
    // not inflate.
    EXPECT_FALSE(file.empty());
    EXPECT_EQ(inflateAll(file), "");
}

TEST(DeflateFileWriter, OldFileSurvivesUntilClose) {
    TempDir dir;
    writeFile(dir / "f.dat", "old contents");
    DeflateFileWriter writer;
    ASSERT_TRUE(writer.Open(dir / "f.dat"));
    ASSERT_TRUE(writer.Write("new", 3));
    // Written data must not show under the target name before Close, so a run that stops halfway
    // leaves the old file whole.
    EXPECT_EQ(readFile(dir / "f.dat"), "old contents");
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(inflateAll(readFile(dir / "f.dat")), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file left";

    DeflateFileWriter nowhere;
    EXPECT_FALSE(nowhere.Open(dir / "no-such-dir" / "f.dat"));
    EXPECT_FALSE(nowhere.Write("x", 1));
}

class InflateFileReaderTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path write(const std::string& plain) {
        writeFile(dir / "f.dat", test::deflateAll(plain));
        return dir / "f.dat";
    }
};

TEST_F(InflateFileReaderTest, LargeReadsComeBackInPieces) {
    const std::string plain = noise(20000);
    InflateFileReader reader;
    ASSERT_TRUE(reader.Open(write(plain)));
    std::string out(plain.size(), '\0');
    std::size_t first = reader.Read(out.data(), out.size());
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, plain.size()) << "one decompression call over at most 1024 input bytes";
    std::size_t done = first;
    int calls = 1;
    while (done < plain.size()) {
        std::size_t n = reader.Read(out.data() + done, out.size() - done);
        ASSERT_GT(n, 0u) << "at " << done;
        done += n;
        ++calls;
    }
    EXPECT_EQ(out, plain);
    // Noise hardly shrinks, so 20000 bytes need about 20 input buffers of 1024; 19 leaves a little
    // slack.
    EXPECT_GE(calls, 19);
    EXPECT_EQ(reader.Read(out.data(), 0), 0u);
    EXPECT_TRUE(reader.IsOpen()) << "an empty read is no error";
    char c;
    EXPECT_EQ(reader.Read(&c, 1), 0u) << "at the end";
}

TEST_F(InflateFileReaderTest, ReadLineSplitsOnLineFeedAndZero) {
    InflateFileReader reader;
    ASSERT_TRUE(
        reader.Open(write(std::string("first\nsecond", 12) + std::string(1, '\0') + "\nlast")));
    std::string line;
    // The result counts the terminator: 5 + 1 = 6 here, 6 + 1 = 7 for "second", and 1 for the
    // empty line between the zero and the line feed.
    EXPECT_EQ(reader.ReadLine(line), 6);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(reader.ReadLine(line), 7);
    EXPECT_EQ(line, "second");
    EXPECT_EQ(reader.ReadLine(line), 1);
    EXPECT_EQ(line, "");
    EXPECT_EQ(reader.ReadLine(line), -1) << "unterminated last line";
    EXPECT_EQ(line, "last");
}

TEST_F(InflateFileReaderTest, DamagedOrTruncatedStreamsFail) {
    std::string z = test::deflateAll(noise(4000));
    InflateFileReader reader;
    char buf[8192];

    writeFile(dir / "cut.dat", z.substr(0, z.size() / 2));
    ASSERT_TRUE(reader.Open(dir / "cut.dat"));
    std::size_t total = 0, n;
    while ((n = reader.Read(buf, sizeof buf)) > 0)
        total += n;
    EXPECT_LT(total, 4000u);
    EXPECT_FALSE(reader.IsOpen()) << "the stream ended early: closed";

    writeFile(dir / "junk.dat", "this is no zlib stream at all");
    // Open does not look at the stream. The first Read finds the bad header: 't' is 0x74, and its
    // low four bits are 4 where deflate needs 8.
    ASSERT_TRUE(reader.Open(dir / "junk.dat"));
    EXPECT_EQ(reader.Read(buf, sizeof buf), 0u);
    EXPECT_FALSE(reader.IsOpen());

    EXPECT_FALSE(reader.Open(dir / "missing.dat"));
    EXPECT_EQ(reader.Read(buf, 1), 0u);
}

TEST_F(InflateFileReaderTest, RoundTripThroughBothClasses) {
    const std::string plain = noise(3000) + "tail\n";
    DeflateFileWriter writer;
    ASSERT_TRUE(writer.Open(dir / "rt.dat"));
    ASSERT_TRUE(writer.Write(plain.data(), plain.size()));
    ASSERT_TRUE(writer.Close());
    InflateFileReader reader;
    ASSERT_TRUE(reader.Open(dir / "rt.dat"));
    std::string out;
    // Smaller than one 1024-byte input buffer, so output left over from one call must carry into
    // the next.
    char buf[500];
    std::size_t n;
    while ((n = reader.Read(buf, sizeof buf)) > 0)
        out.append(buf, n);
    EXPECT_EQ(out, plain);
    EXPECT_TRUE(reader.Close());
}

} // namespace
} // namespace quilla::test
