/*
 * Checks the read flags in memory and on disk: 8192 bytes hold one bit for each number from 0 to
 * 65535, and the file is their zlib stream. Flags are set, saved and loaded again, and the file is
 * also unpacked with zlib directly so that the format itself is tested. Damaged files are then
 * built by hand to show that a failed load returns false and clears the flags it was given.
 */
#include "script/ReadFlagsFile.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

using namespace quilla;

namespace {

// Packs bytes of any length, which save() cannot do with its fixed size. The buffer starts at
// zlib's worst-case bound, so it cannot be too small; compress() then stores the real length in
// size and the rest is cut off.
std::string deflated(const std::string& bytes) {
    std::string out(compressBound(bytes.size()), '\0');
    uLongf size = out.size();
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()),
              Z_OK);
    out.resize(size);
    return out;
}

} // namespace

TEST(ReadFlagsFile, RoundTripIsExactly8192Bytes) {
    test::TempDir dir;
    ReadFlagsFile::Bytes flags{};
    // 65536 and -1 lie just outside the range. Setting them must change nothing, as the list read
    // back shows.
    for (const int n : {0, 7, 8, 1000, 65535, 65536, -1})
        ReadFlagsFile::setRead(flags, n);
    EXPECT_EQ(ReadFlagsFile::readNumbers(flags), (std::vector<int>{0, 7, 8, 1000, 65535}));
    // Numbers 0 and 7 are the first and last bit of byte 0: 0x80 + 0x01 = 0x81. Number 8 is the
    // first bit of byte 1, giving 0x80.
    EXPECT_EQ(flags[0], 0x81); // most significant bit first
    EXPECT_EQ(flags[1], 0x80);
    EXPECT_FALSE(ReadFlagsFile::isRead(flags, 65536));
    EXPECT_FALSE(ReadFlagsFile::isRead(flags, -1));

    ASSERT_TRUE(ReadFlagsFile::save(dir / "prologue.tbr", flags));
    const std::string stream = test::readFile(dir / "prologue.tbr");
    // With 16 bytes to spare, a stream slightly too long would still unpack and show up in the
    // size check.
    std::string plain(ReadFlagsFile::kBytes + 16, '\0');
    uLongf size = plain.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                         reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
              Z_OK);
    EXPECT_EQ(size, ReadFlagsFile::kBytes);

    ReadFlagsFile::Bytes back;
    // Filled with ones so that bytes which load() failed to write would differ from the saved
    // flags.
    back.fill(0xFF);
    ASSERT_TRUE(ReadFlagsFile::load(dir / "prologue.tbr", back));
    EXPECT_EQ(back, flags);
}

TEST(ReadFlagsFile, IncompressibleFlagsRoundTrip) {
    // Random flags compress to several 1024-byte buffers of stream.
    test::TempDir dir;
    ReadFlagsFile::Bytes flags{};
    // A fixed seed gives the same bytes on each run. The top byte is taken because the low bits of
    // such a generator repeat after short cycles.
    std::uint32_t x = 99;
    for (auto& b : flags) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    ASSERT_TRUE(ReadFlagsFile::save(dir / "a.tbr", flags));
    // A stream of more than 4096 bytes needs at least a fifth buffer, so both directions have to
    // loop.
    ASSERT_GT(test::readFile(dir / "a.tbr").size(), 4096u);
    ReadFlagsFile::Bytes back{};
    ASSERT_TRUE(ReadFlagsFile::load(dir / "a.tbr", back));
    EXPECT_EQ(back, flags);
}

TEST(ReadFlagsFile, AnythingButExactly8192BytesLeavesAllUnread) {
    test::TempDir dir;
    const std::string full(ReadFlagsFile::kBytes, '\xFF');
    const std::string stream = deflated(full);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first three are valid streams of 8191, 8193 and 0 bytes, refused for their length alone.
    // The next two contain all the data but damage the four-byte checksum at the end, by removing
    // three of its bytes or flipping one bit.
    const Case cases[] = {
        {"one byte short", deflated(full.substr(1))},
        {"one byte long", deflated(full + '\xFF')},
        {"empty stream", deflated("")},
        {"cut short", stream.substr(0, stream.size() - 3)},
        {"bad checksum", stream.substr(0, stream.size() - 1) + char(stream.back() ^ 1)},
        {"not a stream", std::string(100, 'x')},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        test::writeFile(dir / "s.tbr", c.bytes);
        ReadFlagsFile::Bytes flags;
        // The pattern makes leftovers visible: after a failed load the array must be all zero, not
        // merely unchanged.
        flags.fill(0x55);
        EXPECT_FALSE(ReadFlagsFile::load(dir / "s.tbr", flags)) << c.what;
        EXPECT_EQ(flags, ReadFlagsFile::Bytes{}) << c.what;
    }
    ReadFlagsFile::Bytes flags;
    flags.fill(0x55);
    EXPECT_FALSE(ReadFlagsFile::load(dir / "absent.tbr", flags));
    EXPECT_EQ(flags, ReadFlagsFile::Bytes{});

    // The same bytes as a sound stream load.
    test::writeFile(dir / "s.tbr", stream);
    ASSERT_TRUE(ReadFlagsFile::load(dir / "s.tbr", flags));
    // 65535 is the last bit of the last byte, so the data arrived to its very end.
    EXPECT_TRUE(ReadFlagsFile::isRead(flags, 65535));
}
