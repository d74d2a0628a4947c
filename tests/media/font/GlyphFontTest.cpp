/*
 * Tests the path from a Shift-JIS face name to a glyph bitmap. FontLibrary resolves a name to a
 * font file and opens shared faces, GlyphFont turns character codes into bitmaps and metrics for
 * the current face and height, and FontList collects the names offered for choice. Metrics
 * describe the latest glyph call, so they have to be read or copied before the next one. The
 * expected families are IPA fonts, which must be installed, and FreeType is used directly where a
 * result needs an independent check.
 */
#include "media/font/GlyphFont.h"
#include "media/font/FontList.h"
#include "media/font/SjisChar.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace quilla;
using namespace quilla::font;

namespace {

// Test literals are UTF-8, but the font classes take names in Shift-JIS.
std::string sj(const char* utf8) {
    return sjis::fromUtf8(utf8);
}

// Opening fontconfig is slow; the tests share one library.
class FontTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { library_ = std::make_unique<FontLibrary>(); }
    static void TearDownTestSuite() { library_.reset(); }
    // Valid only between SetUpTestSuite and TearDownTestSuite; outside them the pointer is null.
    FontLibrary& library() { return *library_; }

    // The rows of the last glyph as a copy, so two calls can be compared.
    static std::vector<std::uint8_t> copyGlyph(const GlyphFont& font, const std::uint8_t* bits) {
        // Takes the size from the current metrics, so bits must come from the latest glyph call.
        // In copyGlyph(font, font.glyph(code)) this holds, because arguments are evaluated before
        // the body runs.
        const auto& m = font.glyphMetrics();
        return {bits, bits + static_cast<std::size_t>(m.pitch) * m.blackBoxHeight};
    }

    static std::unique_ptr<FontLibrary> library_;
};
std::unique_ptr<FontLibrary> FontTest::library_;

// The family name recorded inside a font file.
std::string familyOf(const FaceFile& file) {
    // Opens the file with a FreeType instance of its own, so the answer does not depend on the
    // FontLibrary under test. If the file cannot be opened the result is empty and matches no
    // expected family.
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0) return {};
    std::string family;
    FT_Face face = nullptr;
    if (FT_New_Face(ft, file.path.c_str(), file.index, &face) == 0) {
        // FreeType leaves family_name null when the font has no name, and a std::string must not
        // be built from null.
        family = face->family_name ? face->family_name : "";
        FT_Done_Face(face);
    }
    FT_Done_FreeType(ft);
    return family;
}

// The grey values a glyph may contain: coverage 0 to 16 widened to 0 to 255 by level * 255 >> 4.
// Level 1 gives 15, level 8 gives 127 and level 16 gives 255.
const std::set<int> widenedLevels = [] {
    std::set<int> levels;
    for (int level = 0; level <= 16; ++level)
        levels.insert(level * 255 >> 4);
    return levels;
}();

} // namespace

// A code is either one byte or a pair with the lead byte in the upper half, as in 0x82A0. A result
// of 0 means that the code is no character.
TEST(SjisChar, DecodesOneCharacterCodes) {
    struct Case {
        int code;
        char32_t expected;
    };
    // Besides plain characters, this covers a half-width katakana byte and two dash codes; the
    // zero results include negative and over-long values.
    const Case cases[] = {
        {0x41, U'A'},
        {0x82A0, U'あ'},
        {0xB1, U'ｱ'},
        {0x815C, U'\u2015'},
        {0x849F, U'\u2500'},
        {0x8140, U'\u3000'},
        {0x81, 0},   // a lone lead byte
        {0x8120, 0}, // a trail byte outside the pair range
        {0x4141, 0}, // two one-byte characters are not one code
        {0, 0},
        {-1, 0},
        {0x10000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codePointOfSjis(c.code), c.expected) << std::hex << c.code;
}

// Compares the family recorded in the resolved file, not its path, so the test does not depend on
// where fonts are installed. The cases cover Windows names, the fonts' own English and Japanese
// names, and a name in the wrong case.
TEST_F(FontTest, ResolvesWindowsNamesToTheirSubstitutes) {
    struct Case {
        const char* name;
        const char* family;
    };
    const Case cases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ 明朝", "IPAMincho"},        {"IPAPMincho", "IPAPMincho"},
        {"IPA P明朝", "IPAPMincho"},       {"ipagothic", "IPAGothic"},
    };
    for (const auto& c : cases) {
        auto file = library().resolve(sj(c.name));
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(familyOf(*file), c.family) << c.name;
    }
}

// Any face will do as a fallback if it can draw Japanese text. An empty name has to end up with
// one as well.
TEST_F(FontTest, UnknownFaceFallsBackToOneWithJapanese) {
    for (const char* name : {"No Such Face At All", "", "ＭＳ ＵＩ Ｇｏｔｈｉｃ"}) {
        auto file = library().resolve(sj(name));
        ASSERT_TRUE(file) << name;
        FT_Library ft = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&ft), 0);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(ft, file->path.c_str(), file->index, &face), 0);
        // FreeType returns index 0 for a character the face does not have.
        EXPECT_NE(FT_Get_Char_Index(face, U'あ'), 0u) << name << " -> " << file->path;
        FT_Done_Face(face);
        FT_Done_FreeType(ft);
    }
}

// Compares the returned pointers: equal ones mean a shared face, not merely an equal one.
TEST_F(FontTest, FaceIsOpenedOncePerNameAndSize) {
    auto a = library().open(defaultFaceName(), 22);
    auto b = library().open(defaultFaceName(), 22);
    auto c = library().open(defaultFaceName(), 23);
    // The Windows name and its substitute's own name are the same face.
    auto d = library().open(sj("IPAPGothic"), 22);
    // Checked first because two null pointers would also compare equal.
    ASSERT_TRUE(a && c && d);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a, d);
}

// The height is that of the whole cell, ascent plus descent, not the size of the letters. One font
// object goes through all heights, so the metrics have to follow each change.
TEST_F(FontTest, CellHeightIsTheFontHeight) {
    GlyphFont font(library());
    for (int height : {10, 22, 31, 48}) {
        font.setHeight(height);
        const auto& m = font.textMetrics();
        EXPECT_EQ(m.height, height);
        EXPECT_EQ(m.ascent + m.descent, height);
        EXPECT_GT(m.ascent, height * 2 / 3);
        EXPECT_GT(m.descent, 0);
        EXPECT_GE(m.maxCharWidth, m.averageCharWidth);
        // A full-width character of a Japanese face fills most of the cell
        // width but never more than the cell height.
        ASSERT_TRUE(font.glyph(0x82A0)) << height;
        EXPECT_LE(font.glyphMetrics().advanceX, height);
        // Integer division rounds down: for height 10 the advance must be at least 20 / 3 = 6 and
        // at most 10.
        EXPECT_GE(font.glyphMetrics().advanceX, height * 2 / 3);
    }
}

TEST_F(FontTest, GlyphsAreSeventeenLevelBitmapsPlacedInTheCell) {
    GlyphFont font(library());
    const int ascent = font.textMetrics().ascent;
    const int height = font.textMetrics().height;
    struct Case {
        int code;
        int descends; // reaches below the baseline: 1 yes, 0 no, -1 either
    };
    // A capital A stands on the baseline and a g reaches below it. For the two full-width
    // characters either is accepted.
    const Case cases[] = {{0x41, 0}, {0x67, 1}, {0x82A0, -1}, {0x8ABF, -1}};
    for (const auto& c : cases) {
        const std::uint8_t* bits = font.glyph(c.code);
        ASSERT_TRUE(bits) << std::hex << c.code;
        const auto& m = font.glyphMetrics();
        EXPECT_GT(m.blackBoxWidth, 0);
        // Rows are padded to a multiple of four bytes: a width of 13 gives (13 + 3) / 4 * 4 = 16.
        EXPECT_EQ(m.pitch, (m.blackBoxWidth + 3) / 4 * 4);
        EXPECT_GT(m.advanceX, 0);
        EXPECT_EQ(m.advanceY, 0);
        // Where the text layout puts the bitmap: top at ascent - originY.
        const int top = ascent - m.originY;
        EXPECT_GE(top, 0) << std::hex << c.code;
        // One row beyond the cell is tolerated at the bottom.
        EXPECT_LE(top + m.blackBoxHeight, height + 1) << std::hex << c.code;
        if (c.descends >= 0) {
            // originY is the distance from the baseline up to the top row, so rows beyond it lie
            // below the baseline. One extra row is not counted as a descender: with originY 16 a
            // height of 17 still stands on the line, while 20 reaches below it.
            EXPECT_EQ(m.blackBoxHeight > m.originY + 1, c.descends == 1) << std::hex << c.code;
        }

        std::set<int> seen;
        for (int y = 0; y < m.blackBoxHeight; ++y) {
            for (int x = 0; x < m.pitch; ++x) {
                int v = bits[y * m.pitch + x];
                // Columns from the glyph width up to the pitch are padding and must stay zero.
                if (x >= m.blackBoxWidth) {
                    EXPECT_EQ(v, 0) << "padding";
                }
                EXPECT_TRUE(widenedLevels.count(v)) << v;
                seen.insert(v);
            }
        }
        // Solid strokes and smoothed edges both occur.
        EXPECT_TRUE(seen.count(255)) << std::hex << c.code;
        // A plain black and white bitmap would give only two values, so more than three proves
        // that edges are smoothed.
        EXPECT_GT(seen.size(), 3u) << std::hex << c.code;
    }
}

// A null bitmap has two meanings, told apart by the advance: a blank character still moves the
// pen, an unusable code does not.
TEST_F(FontTest, BlankAndMissingCharactersGiveNoBitmap) {
    GlyphFont font(library());
    // Spaces have no ink but still advance.
    for (int code : {0x20, 0x8140}) {
        EXPECT_EQ(font.glyph(code), nullptr) << std::hex << code;
        EXPECT_GT(font.glyphMetrics().advanceX, 0) << std::hex << code;
    }
    // No character, or a character the face does not have (a user-defined
    // code): nothing, and no stale metrics from the glyph before.
    ASSERT_TRUE(font.glyph(0x82A0));
    // In order: zero, a lone lead byte, a bad trail byte, a user-defined code, a negative value
    // and one that is longer than two bytes.
    for (int code : {0, 0x81, 0x8120, 0xF040, -5, 0x123456}) {
        EXPECT_EQ(font.glyph(code), nullptr) << std::hex << code;
        EXPECT_EQ(font.glyphMetrics().advanceX, 0) << std::hex << code;
        EXPECT_EQ(font.glyphMetrics().blackBoxWidth, 0) << std::hex << code;
    }
}

// Dashes are drawn by rule, not taken from the face. They fill the cell from edge to edge so that
// neighbours join into one line.
TEST_F(FontTest, DashesAreDrawnAsJoiningLines) {
    GlyphFont font(library());
    for (int height : {22, 23, 30}) {
        font.setHeight(height);
        const int ascent = font.textMetrics().ascent;
        for (int code : {GlyphFont::boxHorizontal, GlyphFont::horizontalBar}) {
            // A real glyph first leaves ink in the shared buffer.
            ASSERT_TRUE(font.glyph(0x8ABF));
            std::vector<std::vector<std::uint8_t>> shots;
            // Repeated calls must give the same picture; a line drawn onto what the buffer held
            // before would change between them.
            for (int i = 0; i < 3; ++i) {
                const std::uint8_t* bits = font.glyph(code);
                ASSERT_TRUE(bits);
                const auto& m = font.glyphMetrics();
                EXPECT_EQ(m.blackBoxWidth, height);
                EXPECT_EQ(m.blackBoxHeight, height);
                EXPECT_EQ(m.pitch, (height + 3) / 4 * 4);
                EXPECT_EQ(m.originX, 0);
                // An origin equal to the ascent puts the top row of the bitmap at the top of the
                // cell.
                EXPECT_EQ(m.originY, ascent);
                EXPECT_EQ(m.advanceX, height);
                shots.push_back(copyGlyph(font, bits));
            }
            EXPECT_EQ(shots[0], shots[1]);
            EXPECT_EQ(shots[0], shots[2]);
            const int pitch = (height + 3) / 4 * 4;
            for (int y = 0; y < height; ++y) {
                // The middle row is solid and the rows next to it are softer. For height 22 row 11
                // is 255, rows 10 and 12 are 160 and the rest is 0; height 23 gives the same rows
                // because 23 / 2 is also 11.
                int expected = y == height / 2                                ? 255
                               : (y == height / 2 - 1 || y == height / 2 + 1) ? 160
                                                                              : 0;
                // Runs over the padding too: for height 22 the pitch is 24, so columns 22 and 23
                // must be 0.
                for (int x = 0; x < pitch; ++x)
                    ASSERT_EQ(shots[0][y * pitch + x], x < height ? expected : 0)
                        << "height " << height << " code " << std::hex << code << " at " << std::dec
                        << x << "," << y;
            }
        }
    }
}

TEST_F(FontTest, SizeAndFaceChangesTakeEffectOnTheNextGlyph) {
    GlyphFont font(library());
    ASSERT_TRUE(font.glyph(0x82A0));
    // A copy, not a reference, because the metrics are overwritten by the glyphs drawn later.
    const auto small = font.glyphMetrics();
    const auto gothic = copyGlyph(font, font.glyph(0x82A0));

    font.setHeight(30);
    EXPECT_EQ(font.height(), 30);
    ASSERT_TRUE(font.glyph(0x82A0));
    EXPECT_GT(font.glyphMetrics().blackBoxHeight, small.blackBoxHeight);
    EXPECT_GT(font.glyphMetrics().advanceX, small.advanceX);
    EXPECT_EQ(font.textMetrics().height, 30);

    // Back to the first height, so that the different bitmap below can only come from the other
    // face.
    font.setHeight(GlyphFont::defaultHeight);
    font.setFace(sj("ＭＳ 明朝"));
    ASSERT_TRUE(font.glyph(0x82A0));
    EXPECT_NE(copyGlyph(font, font.glyph(0x82A0)), gothic);

    font.reset();
    EXPECT_EQ(font.face(), defaultFaceName());
    EXPECT_EQ(font.height(), GlyphFont::defaultHeight);
    // The same bitmap as at the start shows that reset reaches the drawing and not just the stored
    // name and height.
    EXPECT_EQ(copyGlyph(font, font.glyph(0x82A0)), gothic);
}

// Heights are held between 1 and 1024: zero and negative values become 1, larger ones 1024.
TEST_F(FontTest, OutOfRangeHeightsAreClamped) {
    GlyphFont font(library());
    font.setHeight(0);
    EXPECT_EQ(font.textMetrics().height, 1);
    const std::uint8_t* dash = font.glyph(GlyphFont::boxHorizontal);
    ASSERT_TRUE(dash);
    // With height 1 the middle row is 1 / 2 = 0, and the softer rows on both sides fall outside
    // the cell.
    EXPECT_EQ(dash[0], 255); // the middle row of a one-pixel cell
    font.glyph(0x82A0);      // whatever it gives, it must not fault

    font.setHeight(-40);
    EXPECT_EQ(font.textMetrics().height, 1);
    font.setHeight(1 << 30);
    EXPECT_EQ(font.textMetrics().height, 1024);
    ASSERT_TRUE(font.glyph(0x41));
    // Shows that the clamped height is used for drawing and not only reported.
    EXPECT_GT(font.glyphMetrics().blackBoxHeight, 500);
}

// indexOf gives -1 for a name that is not in the list, and the names are Shift-JIS like those
// FontLibrary takes.
TEST_F(FontTest, ProportionalListOffersTheDefaultAndInstalledFaces) {
    FontList list;
    list.build(library(), FontPitch::Proportional);
    ASSERT_GT(list.count(), 0);
    EXPECT_GE(list.indexOf(defaultFaceName()), 0);
    EXPECT_GE(list.indexOf(sj("IPA Pゴシック")), 0);
    EXPECT_GE(list.indexOf(sj("IPA P明朝")), 0);
    // Faces with fixed full and half widths are not proportional.
    EXPECT_EQ(list.indexOf(sj("IPAゴシック")), -1);
    EXPECT_EQ(list.indexOf(sj("IPAGothic")), -1);
    EXPECT_EQ(list.indexOf(sj("No Such Face")), -1);

    // An index outside the list, on either side, gives the default face name, so a stale selection
    // still leads to a usable font.
    EXPECT_EQ(list.name(-1), defaultFaceName());
    EXPECT_EQ(list.name(list.count()), defaultFaceName());
    std::set<std::string> unique;
    for (int i = 0; i < list.count(); ++i) {
        // Fails for duplicate names too, because the later one would find the index of the
        // earlier.
        EXPECT_EQ(list.indexOf(list.name(i)), i);
        // Windows marks the vertical variant of a face with a leading @; such names are not
        // offered.
        EXPECT_NE(list.name(i)[0], '@');
        unique.insert(list.name(i));
        // Every offered name leads back to a face.
        EXPECT_TRUE(library().resolve(list.name(i))) << sjis::toUtf8(list.name(i));
    }
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(list.count()));

    const int count = list.count();
    // Building again replaces the list; appending would double the count.
    list.build(library(), FontPitch::Proportional);
    EXPECT_EQ(list.count(), count);
}

// The counterpart of the proportional list: the faces refused there are found here, and the
// default face, being proportional, is absent.
TEST_F(FontTest, FixedListHoldsTheFixedFaces) {
    FontList list;
    list.build(library(), FontPitch::Fixed);
    EXPECT_GE(list.indexOf(sj("IPAゴシック")), 0);
    EXPECT_GE(list.indexOf(sj("IPA明朝")), 0);
    EXPECT_EQ(list.indexOf(sj("IPA Pゴシック")), -1);
    EXPECT_EQ(list.indexOf(defaultFaceName()), -1);
}
