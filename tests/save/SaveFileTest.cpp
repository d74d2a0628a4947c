/*
 * Pins down the save format from both sides: files built byte by byte are given to the reader, and
 * files from the writer are taken apart with zlib. A save is a raw header (magic, zero, comment,
 * zero, four-byte route) followed by one zlib stream with the body. Reading goes open, then
 * nextLine until it gives nothing, then failed, which alone tells a normal end from damage. The
 * tests also cover all-or-nothing writing of the save and its picture, the scaling of thumbnails
 * and the cleaning of comments.
 */
#include "save/SaveFile.h"

#include "media/picture/PngCodec.h"
#include "support/TestPaths.h"

#include "Deflate.h"

#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <zlib.h>

namespace quilla::test {
namespace {

namespace fs = std::filesystem;


// The header has no length fields, so the comment ends at its zero and the route is whatever four
// bytes follow. `route` is appended as it is; callers must pass exactly four bytes for a valid
// header.
std::string rawHeader(std::string_view magic, std::string_view comment, std::string_view route) {
    std::string h(magic);
    h += '\0';
    h += comment;
    h += '\0';
    h += route;
    return h;
}

std::string magicHeader(std::string_view comment) {
    // Route 2 in little-endian order. The explicit length 4 is needed, since a plain literal would
    // end at its first zero and give one byte.
    return rawHeader(kSaveMagic, comment, std::string("\x02\x00\x00\x00", 4));
}

// Lines of mixed text that do not compress much, so the body spans many
// compressed buffers.
std::string bodyOf(int lines) {
    std::string body = "<begin variables>\n";
    std::uint32_t x = 99;
    for (int i = 0; i < lines; ++i) {
        body += "v" + std::to_string(i) + "\t";
        for (int k = 0; k < 40; ++k) {
            x = x * 1103515245u + 12345u;
            // The remainder is 0 to 89, so the characters run from '!' to 'z'. None is a line
            // feed, tab or zero, which keeps the line count at `lines` + 2.
            body += static_cast<char>('!' + (x >> 24) % 90);
        }
        body += '\n';
    }
    body += "<end variables>\n";
    return body;
}

// Stops at the end of the body and at damage alike, so callers must ask failed() afterwards.
std::vector<std::string> readAll(SaveFileReader& reader) {
    std::vector<std::string> lines;
    while (auto line = reader.nextLine())
        lines.push_back(*line);
    return lines;
}

// Text after the last line feed is dropped. That loses nothing for bodyOf, which ends with one;
// BodyEdges lists its lines by hand because the reader does return such a rest.
std::vector<std::string> splitLines(const std::string& body) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf; (lf = body.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(body.substr(start, lf - start));
    return lines;
}

// Comparing the whole set of names also catches temporary files left behind, whatever order the
// directory lists them in.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename());
    return names;
}

Surface patternThumb() {
    Surface s;
    EXPECT_TRUE(s.Create(kThumbnailWidth, kThumbnailHeight, 32));
    // Every pixel differs, so swapped or shifted rows and columns show up. In a 100 by 75 picture
    // the largest values are 99 * 2 = 198 and 74 * 3 = 222, which both fit their byte without
    // spilling into the next channel.
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            s.row32(y)[x] =
                0xFF000000u | std::uint32_t(x * 2) << 16 | std::uint32_t(y * 3) << 8 | 7;
    return s;
}

TEST(SaveFile, SlotPaths) {
    EXPECT_EQ(saveFilePath("/g/save", 12), fs::path("/g/save/quil0012.sav"));
    EXPECT_EQ(thumbnailPath("/g/save", 0), fs::path("/g/save/quil0000.png"));
    EXPECT_EQ(saveFilePath("/g/save", 9999), fs::path("/g/save/quil9999.sav"));
    // The values just outside 0 to 9999, the range four digits can hold. The answer is an empty
    // path, not a longer or negative name.
    for (int bad : {-1, 10000}) {
        EXPECT_TRUE(saveFilePath("/g/save", bad).empty()) << bad;
        EXPECT_TRUE(thumbnailPath("/g/save", bad).empty()) << bad;
    }
}

TEST(SaveFile, RoundTripWritesTheExactLayout) {
    TempDir dir;
    const fs::path sav = dir / "quil0012.sav", png = dir / "quil0012.png";
    const std::string comment = "\x83\x65\x83\x58\x83\x67 test"; // "テスト test"
    const std::string body = bodyOf(300);
    Surface thumb = patternThumb();
    ASSERT_TRUE(writeSave(sav, png, SaveHeader{comment, -2}, body, &thumb));

    // Header raw, then a zlib stream to the end holding the body.
    const std::string bytes = readFile(sav);
    // -2 as a 32-bit little-endian number; a negative route shows that the sign survives.
    const std::string header = rawHeader(kSaveMagic, comment, std::string("\xFE\xFF\xFF\xFF", 4));
    ASSERT_GT(bytes.size(), header.size());
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    // With 16 bytes to spare, a body that is slightly too long shows as a mismatch below and not
    // just as a full buffer.
    std::string plain(body.size() + 16, '\0');
    uLongf size = plain.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                         reinterpret_cast<const Bytef*>(bytes.data() + header.size()),
                         bytes.size() - header.size()),
              Z_OK);
    plain.resize(size);
    EXPECT_EQ(plain, body);

    SaveHeader read;
    ASSERT_TRUE(readSaveHeader(sav, read));
    EXPECT_EQ(read.comment, comment);
    EXPECT_EQ(read.route, -2);

    SaveFileReader reader;
    ASSERT_TRUE(reader.open(sav));
    EXPECT_EQ(reader.header().comment, comment);
    EXPECT_EQ(readAll(reader), splitLines(body));
    EXPECT_FALSE(reader.failed());

    Surface back;
    // Alpha is kept because the loop below compares whole pixels, including their 0xFF top byte.
    ASSERT_TRUE(DecodePngBytes(back, readFile(png), AlphaMode::Keep));
    ASSERT_EQ(back.width(), kThumbnailWidth);
    ASSERT_EQ(back.height(), kThumbnailHeight);
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            ASSERT_EQ(back.row32(y)[x], thumb.row32(y)[x]) << x << "," << y;

    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"quil0012.sav", "quil0012.png"}));
}

TEST(SaveFile, BodyEdges) {
    TempDir dir;
    struct Case {
        std::string body;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\nlast", {"a", "last"}}, // a last line without its line feed still counts
    };
    for (const auto& c : cases) {
        // An empty picture path goes with a null thumbnail: only the save is written. Each pass
        // also replaces the file of the pass before.
        ASSERT_TRUE(writeSave(dir / "s.sav", {}, SaveHeader{}, c.body, nullptr));
        SaveFileReader reader;
        ASSERT_TRUE(reader.open(dir / "s.sav"));
        EXPECT_EQ(readAll(reader), c.lines) << c.body;
        EXPECT_FALSE(reader.failed());
    }
}

TEST(SaveFile, HeaderIsReadWithoutTheBody) {
    // A good header before damaged compressed data: the screen still shows
    // the slot, while a load finds the damage.
    TempDir dir;
    writeFile(dir / "s.sav", magicHeader("c") + "not a zlib stream at all");
    SaveHeader header;
    ASSERT_TRUE(readSaveHeader(dir / "s.sav", header));
    EXPECT_EQ(header.comment, "c");
    EXPECT_EQ(header.route, 2);

    SaveFileReader reader;
    // Opening checks the header alone. The compressed data is first touched by nextLine, which is
    // where the damage comes out.
    ASSERT_TRUE(reader.open(dir / "s.sav"));
    EXPECT_EQ(reader.nextLine(), std::nullopt);
    EXPECT_TRUE(reader.failed());
}

TEST(SaveFile, BadHeadersAreRefused) {
    TempDir dir;
    // A valid stream, so that where it follows a bad header only the header can be the reason for
    // refusal.
    const std::string body = test::deflateAll("x\n");
    const std::string route(4, '\0');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"other magic", rawHeader("brelin/quilla bereton 1.01", "c", route) + body},
        {"magic without its 0",
         std::string(kSaveMagic) + "Xc" + std::string(1, '\0') + route + body},
        {"magic prefix", rawHeader("brelin/quilla", "c", route) + body},
        {"comment of 256 bytes", rawHeader(kSaveMagic, std::string(256, 'a'), route) + body},
        {"comment never ends",
         std::string(kSaveMagic) + std::string(1, '\0') + std::string(400, 'a')},
    };
    for (const auto& c : cases) {
        writeFile(dir / "s.sav", c.bytes);
        // Filled in beforehand to show that a refused file leaves the caller's comment untouched.
        SaveHeader header{"kept", 7};
        EXPECT_FALSE(readSaveHeader(dir / "s.sav", header)) << c.what;
        EXPECT_EQ(header.comment, "kept") << c.what;
        SaveFileReader reader;
        EXPECT_FALSE(reader.open(dir / "s.sav")) << c.what;
    }

    // Every cut inside the header is refused; the whole header is accepted.
    const std::string whole = magicHeader("comment");
    // The cuts fall in the magic, the comment and each of the four route bytes; n = 0 is the empty
    // file.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        writeFile(dir / "s.sav", whole.substr(0, n));
        SaveHeader header;
        EXPECT_FALSE(readSaveHeader(dir / "s.sav", header)) << n;
    }
    // No compressed stream follows here, yet the header alone is enough for readSaveHeader.
    writeFile(dir / "s.sav", whole);
    SaveHeader header;
    EXPECT_TRUE(readSaveHeader(dir / "s.sav", header));

    // The longest comment a reader takes is 255 bytes.
    writeFile(dir / "s.sav", magicHeader(std::string(255, 'b')) + body);
    ASSERT_TRUE(readSaveHeader(dir / "s.sav", header));
    EXPECT_EQ(header.comment, std::string(255, 'b'));

    EXPECT_FALSE(readSaveHeader(dir / "missing.sav", header));
}

TEST(SaveFile, TruncatedBodyIsReportedAsDamage) {
    TempDir dir;
    const std::string body = bodyOf(200);
    ASSERT_TRUE(writeSave(dir / "s.sav", {}, SaveHeader{"c", 0}, body, nullptr));
    const std::string bytes = readFile(dir / "s.sav");
    const auto all = splitLines(body);
    // The last four bytes of a zlib stream are its checksum. Cuts of 1 and 4 therefore lose no
    // text and must still count as damage; the cut by half loses part of the body.
    for (std::size_t cut : {std::size_t{1}, std::size_t{4}, bytes.size() / 2}) {
        writeFile(dir / "s.sav", bytes.substr(0, bytes.size() - cut));
        SaveFileReader reader;
        ASSERT_TRUE(reader.open(dir / "s.sav")) << cut;
        auto lines = readAll(reader);
        EXPECT_TRUE(reader.failed()) << cut;
        // What came out before the damage is a true prefix of the body.
        ASSERT_LE(lines.size(), all.size());
        // This form of std::equal reads as many elements from `all` as `lines` has, so the size
        // check must come first.
        EXPECT_TRUE(std::equal(lines.begin(), lines.end(), all.begin())) << cut;
    }
}

TEST(SaveFile, WriterRefusesCommentsAReaderWouldRefuse) {
    TempDir dir;
    EXPECT_FALSE(
        writeSave(dir / "s.sav", {}, SaveHeader{std::string(256, 'a'), 0}, "x\n", nullptr));
    // A zero inside the comment would end it early for a reader: it would see "a" and take 'b' as
    // the first byte of the route.
    EXPECT_FALSE(
        writeSave(dir / "s.sav", {}, SaveHeader{std::string("a\0b", 3), 0}, "x\n", nullptr));
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(SaveFile, FailedWriteKeepsThePreviousSave) {
    TempDir dir;
    const fs::path sav = dir / "quil0010.sav", png = dir / "quil0010.png";
    Surface thumb = patternThumb();
    ASSERT_TRUE(writeSave(sav, png, SaveHeader{"old", 1}, "old\n", &thumb));
    const std::string oldSave = readFile(sav), oldThumb = readFile(png);

    // A directory where the other file of the pair goes: neither file changes.
    const fs::path blockedSav = dir / "quil0011.sav", blockedPng = dir / "quil0011.png";
    // With no thumbnail the existing `png` stays as it was; the comparisons with oldThumb further
    // down depend on that.
    ASSERT_TRUE(writeSave(blockedSav, png, SaveHeader{"old", 1}, "old\n", nullptr));
    fs::create_directory(blockedPng);
    EXPECT_FALSE(writeSave(blockedSav, blockedPng, SaveHeader{"new", 2}, "new\n", &thumb));
    SaveHeader header;
    ASSERT_TRUE(readSaveHeader(blockedSav, header));
    EXPECT_EQ(header.comment, "old");

    const fs::path blockedSav2 = dir / "quil0013.sav", png2 = dir / "quil0013.png";
    // The same with the roles swapped: now the save cannot be put in place, and the picture must
    // stay old.
    fs::create_directory(blockedSav2);
    fs::copy_file(png, png2);
    EXPECT_FALSE(writeSave(blockedSav2, png2, SaveHeader{"new", 2}, "new\n", &thumb));
    EXPECT_EQ(readFile(png2), oldThumb);

    // A thumbnail that cannot be encoded fails the save as a whole.
    Surface grey;
    ASSERT_TRUE(grey.Create(kThumbnailWidth, kThumbnailHeight, 8));
    EXPECT_FALSE(writeSave(sav, png, SaveHeader{"new", 2}, "new\n", &grey));

    // A directory the program cannot write into.
    if (::geteuid() != 0) {
        // Root ignores permission bits, so this part runs for other users only. Without write
        // permission no file can be created or renamed in the directory.
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(writeSave(sav, png, SaveHeader{"new", 2}, "new\n", &thumb));
        // Given back at once, since removing entries from a directory needs write permission too.
        fs::permissions(dir.path(), fs::perms::owner_all);
    }

    EXPECT_EQ(readFile(sav), oldSave);
    EXPECT_EQ(readFile(png), oldThumb);
    // quil0011.png and quil0013.sav are the blocking directories; any temporary file from the
    // failed writes would be an extra name.
    EXPECT_EQ(namesIn(dir.path()),
              (std::set<std::string>{"quil0010.sav", "quil0010.png", "quil0011.sav", "quil0011.png",
                                     "quil0013.sav", "quil0013.png"}));
}

TEST(SaveFile, ThumbnailAveragesBlocksRoundingDown) {
    Surface screen;
    ASSERT_TRUE(screen.Create(800, 600, 32));
    // Block (0,0): red is 1 in 63 pixels (63/64 -> 0, not rounded up), green
    // 255 in 63 pixels (16065/64 = 251.02 -> 251), blue counts x + y over the
    // block (sum 448 -> 7). Block (99,74) is plain colour; alpha is ignored.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            screen.row32(y)[x] = std::uint32_t((x == 0 && y == 0) ? 0 : 1) << 16 |
                                 std::uint32_t((x == 7 && y == 7) ? 0 : 255) << 8 |
                                 std::uint32_t(x + y);
    // Block (99,74) starts at x = 99 * 8 = 792 and y = 74 * 8 = 592, the bottom right corner, so
    // an error at the far edge shows.
    for (int y = 592; y < 600; ++y)
        for (int x = 792; x < 800; ++x)
            screen.row32(y)[x] = 0x00123456u;

    Surface thumb;
    ASSERT_TRUE(makeThumbnail(screen, thumb));
    ASSERT_TRUE(thumb.is32());
    ASSERT_EQ(thumb.width(), 100);
    ASSERT_EQ(thumb.height(), 75);
    EXPECT_EQ(thumb.row32(0)[0], 0xFF00FB07u);
    EXPECT_EQ(thumb.row32(74)[99], 0xFF123456u);
    // This block was never drawn on, so it must come out black, with alpha set all the same.
    EXPECT_EQ(thumb.row32(30)[50], 0xFF000000u);

    // Too small or not 32 bits: nothing made, the target left alone.
    Surface small, grey, target = patternThumb();
    ASSERT_TRUE(small.Create(640, 480, 32));
    ASSERT_TRUE(grey.Create(800, 600, 8));
    EXPECT_FALSE(makeThumbnail(small, target));
    EXPECT_FALSE(makeThumbnail(grey, target));
    EXPECT_EQ(target.width(), kThumbnailWidth);
    EXPECT_EQ(target.row32(1)[1], patternThumb().row32(1)[1]);
}

TEST(SaveFile, CommentCleaning) {
    // Replaces a backslash and takes two bytes, so cleaning can make a comment longer.
    const std::string yen = "\x81\x8F";
    const std::string kanji = "\x8A\xBF"; // a two-byte character
    // The limit is 99 bytes, counted after cleaning, and a two-byte character is never split: 97 +
    // 2 = 99 fits, while 98 + 2 = 100 loses the whole character. Bytes are judged in pairs, so a
    // trail byte of 0x5C is not taken for a backslash.
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"plain", "hello world", "hello world"},
        {"backslash", "a\\b", "a" + yen + "b"},
        {"control bytes dropped",
         "a\tb\r\nc\x1F"
         "d",
         "abcd"},
        {"trail byte kept even when it looks like a backslash", "\x95\x5C", "\x95\x5C"},
        {"trail byte below 0x20 kept with its lead", "\xE0\x10", "\xE0\x10"},
        {"half-width kana and 0x7F kept", "\xB1\x7F", "\xB1\x7F"},
        {"lead without a trail dropped", "ab\x82", "ab"},
        {"two-byte character over the limit dropped whole", std::string(98, 'a') + kanji,
         std::string(98, 'a')},
        {"two-byte character fits exactly", std::string(97, 'a') + kanji,
         std::string(97, 'a') + kanji},
        {"yen sign over the limit", std::string(98, 'a') + "\\", std::string(98, 'a')},
        {"cut at 99 after cleaning", std::string(60, '\\'),
         [&] {
             // 60 backslashes would become 120 bytes. 49 signs take 98, and a 50th would need 100,
             // so one byte of the limit stays unused.
             std::string s;
             for (int i = 0; i < 49; ++i)
                 s += yen;
             return s;
         }()},
        {"long plain text", std::string(150, 'z'), std::string(99, 'z')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanSaveComment(c.in), c.out) << c.what;
}

} // namespace
} // namespace quilla::test
