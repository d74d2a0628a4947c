/*
 * Runs short Shift-JIS texts through a TextBox and checks the pixels, cursor position, measured
 * width, wait calls and reported rectangles that result. The fixture renders the same characters
 * with its own GlyphFont, so expected values follow whatever font is installed instead of fixed
 * numbers. The usual order is attach, setText, then step(). A continuous step returns false at the
 * end of the text and true when it stops at "\p", while a one-unit step returns true for a drawn
 * unit even if it was the last. Colours, waits and page stops also depend on the Notices argument.
 */
#include "TextFixture.h"

#include "media/layer/DirtyRegion.h"
#include "media/layer/Layer.h"
#include "media/layer/LayerList.h"
#include "text/TextBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace quilla {
namespace {

using test::code;
using test::sj;

// Records the wait codes a text sends.
struct NoticeLog : TextNotifications {
    // One letter per call, in the order of arrival, so a single string comparison checks both
    // which waits were sent and their sequence.
    std::string calls;
    bool wind = false;
    void noWait() override { calls += 'a'; }
    void voiceWait() override { calls += 'v'; }
    void shortWait() override { calls += 'w'; }
    void pageWait() override { calls += 'p'; }
    // The box asks this instead of being told, so a test sets `wind` before drawing to switch the
    // bracket indentation off.
    bool indentationOff() const override { return wind; }
};

// A glyph of the reference font, copied out of the font's reused buffer.
struct Glyph {
    font::GlyphMetrics m;
    int ascent = 0;
    std::vector<std::uint8_t> bits;
    // Zero outside the black box lets the shadow test sample at an offset, such as (x - 2, y - 2),
    // without range checks of its own. Rows are `pitch` bytes apart, which may be more than the
    // width.
    int at(int x, int y) const {
        if (x < 0 || y < 0 || x >= m.blackBoxWidth || y >= m.blackBoxHeight) return 0;
        return bits[static_cast<std::size_t>(y) * m.pitch + x];
    }
};

class TextBoxTest : public ::testing::Test {
  protected:
    font::FontLibrary& fonts = test::sharedFonts();

    // The font is local and its buffer goes with it, hence the copy. The glyph is loaded before
    // its metrics are read, because they describe the glyph just loaded. A caller that measures
    // ruby must pass the ruby size, since the default is the main size.
    Glyph glyph(int c, int size = TextBox::kDefaultMainSize) {
        font::GlyphFont f(fonts);
        f.setHeight(size);
        Glyph g;
        const std::uint8_t* bits = f.glyph(c);
        EXPECT_NE(bits, nullptr) << "no glyph for " << c;
        g.m = f.glyphMetrics();
        g.ascent = f.textMetrics().ascent;
        if (bits)
            g.bits.assign(bits, bits + static_cast<std::size_t>(g.m.pitch) * g.m.blackBoxHeight);
        return g;
    }
    // The advance of a character with the shadow's extra two pixels.
    int advance(std::string_view utf8) { return glyph(code(utf8)).m.advanceX + 2; }

    // Draws all of `text` into a fresh box over `target`.
    void drawAll(TextBox& box, Surface& target, const Rect& rect, std::string_view text,
                 Notices notices = Notices::On) {
        // An empty loop body is enough: step() returns true at a page stop, so the loop carries on
        // over "\p" and ends only when the text is used up.
        box.attachToPicture(&target, rect);
        box.setText(text);
        while (box.step(Reveal::Continuous, LineEnd::Check, nullptr, notices)) {
        }
    }
};

TEST_F(TextBoxTest, GlyphCoverageIsBlendedInTheTextColourAtItsOrigin) {
    auto target = test::solid(200, 60, 0xFF000000);
    TextBox box(fonts);
    box.attachToPicture(target.get(), Rect{10, 5, 190, 60});
    box.setText(sj("字"));
    EXPECT_TRUE(box.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On));
    EXPECT_TRUE(box.atEnd());

    const Glyph g = glyph(code("字"));
    // A glyph whose origin is negative would begin left of the rectangle; it is held at the left
    // edge, 10 here. Vertically, the row reserved for ruby comes first, then the baseline at the
    // font's ascent.
    const int gx = std::max(10 + g.m.originX, 10);
    const int gy = 5 + TextBox::kDefaultRubySize + g.ascent - g.m.originY;
    // A black shadow on black changes no colour; the white glyph is the
    // coverage as it stands.
    for (int y = 0; y < g.m.blackBoxHeight; ++y)
        for (int x = 0; x < g.m.blackBoxWidth; ++x)
            ASSERT_EQ((target->GetPixelRaw(gx + x, gy + y) >> 16) & 0xFF,
                      static_cast<std::uint32_t>(test::blendChannel(0, 255, g.at(x, y))))
                << x << "," << y;
    EXPECT_EQ(box.x(), 10 + g.m.advanceX + 2);
}

TEST_F(TextBoxTest, ShadowIsThreeQuartersOfTheCoverageTwoPixelsDownRight) {
    auto target = test::solid(200, 60, 0xFFFFFFFF);
    TextBox box(fonts);
    drawAll(box, *target, Rect{10, 5, 190, 60}, sj("影"));

    const Glyph g = glyph(code("影"));
    const int gx = std::max(10 + g.m.originX, 10);
    const int gy = 5 + TextBox::kDefaultRubySize + g.ascent - g.m.originY;
    int darkest = 255;
    // Two extra rows and columns take in the part of the shadow that sticks out beyond the glyph
    // box, where the glyph's own coverage is 0.
    for (int y = 0; y < g.m.blackBoxHeight + 2; ++y) {
        for (int x = 0; x < g.m.blackBoxWidth + 2; ++x) {
            int red = 255;
            // The shadow goes first and the white glyph over it; swapped, the shadow would darken
            // the strokes. For coverage 255 the weight is 255 * 3 / 4 = 191, and white becomes 255
            // + ((-255 * 191) >> 8) = 64, as the shift rounds down.
            red = test::blendChannel(red, 0, g.at(x - 2, y - 2) * 3 / 4);
            red = test::blendChannel(red, 255, g.at(x, y));
            const int got = static_cast<int>((target->GetPixelRaw(gx + x, gy + y) >> 16) & 0xFF);
            ASSERT_EQ(got, red) << x << "," << y;
            darkest = std::min(darkest, got);
        }
    }
    // Full coverage makes at most 191 of shadow.
    EXPECT_GE(darkest, 255 - 191 - 1);
    // Without this, a glyph with no coverage at all would pass the loop above, every pixel staying
    // 255.
    EXPECT_LT(darkest, 255);

    // Without the shadow nothing lands below and right of the glyph box.
    auto plain = test::solid(200, 60, 0xFFFFFFFF);
    TextBox flat(fonts);
    // White text on white leaves no trace, so with the shadow off any changed pixel in the whole
    // picture would be a stray shadow.
    flat.setShadow(false);
    drawAll(flat, *plain, Rect{10, 5, 190, 60}, sj("影"));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(plain->GetPixelRaw(x, y) & 0xFFFFFF, 0xFFFFFFu);
    // The two extra pixels of advance belong to the shadow and go away with it.
    EXPECT_EQ(flat.x(), 10 + g.m.advanceX);
}

TEST_F(TextBoxTest, OnlyClosingPunctuationMayTakeTheLastColumn) {
    const int a = advance("あ");
    // Ten characters end between the soft and the hard limit.
    const int right = 10 * a + 40;
    struct Case {
        const char* last;
        bool wraps;
    };
    // The opening bracket wraps like an ordinary character: left at the end of a line it would be
    // parted from the text it opens.
    for (const Case c : {Case{"い", true}, Case{"。", false}, Case{"！", false}, Case{"」", false},
                         Case{"「", true}}) {
        auto target = test::solid(right + 10, 200, 0);
        TextBox box(fonts);
        box.attachToPicture(target.get(), Rect{0, 0, right, 200});
        std::string text;
        for (int i = 0; i < 10; ++i)
            text += sj("あ");
        box.setText(text + sj(c.last));
        for (int i = 0; i < 10; ++i)
            (void)box.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On);
        // The first ten characters must still be on the first line, or the position after the
        // eleventh would say nothing about the rule under test.
        ASSERT_EQ(box.y(), 0);
        (void)box.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On);
        EXPECT_EQ(box.y(), c.wraps ? box.lineHeight() : 0) << c.last;

        // Without the check only the hard limit breaks lines.
        TextBox unchecked(fonts);
        unchecked.attachToPicture(target.get(), Rect{0, 0, right, 200});
        unchecked.setText(text + sj(c.last));
        int width = 0;
        (void)unchecked.step(Reveal::Continuous, LineEnd::NoCheck, &width, Notices::Off);
        EXPECT_EQ(unchecked.y(), 0) << c.last;
        // One continuous step adds up all eleven advances, so the width also shows that no
        // character was dropped at the limit.
        EXPECT_EQ(width, 10 * a + advance(c.last));
    }
}

TEST_F(TextBoxTest, OpenBracketIndentsContinuationLinesUntilItCloses) {
    const int bracket = advance("「");
    const int i = advance("い");
    struct Case {
        const char* text;
        bool wind;
        int expectedX;
    };
    // "\\n" is the text's own two-character code, not a C++ newline. With "「" open, the new line
    // starts one bracket advance in, so x ends at bracket + i. In the last case "」" takes the
    // depth to -1 and "「" only brings it back to 0, so the line starts at 0; holding the depth at
    // 0 would give an indentation here.
    const Case cases[] = {
        {"「あ\\nい", false, bracket + i},
        {"「あ」\\nい", false, i},
        {"「あ\\nい\\nい", false, bracket + i}, // every continuation line
        {"「あ\\nい", true, i},                 // "Wind": no indentation
        {"」「あ\\nい", false, i},              // a depth below 0 counts as none
    };
    for (const Case& c : cases) {
        auto target = test::solid(700, 200, 0);
        TextBox box(fonts);
        NoticeLog log;
        log.wind = c.wind;
        box.setNotificationTarget(&log);
        drawAll(box, *target, Rect{0, 0, 700, 200}, sj(c.text));
        EXPECT_EQ(box.x(), c.expectedX) << c.text;
    }
    // "\c" forgets the open bracket.
    auto target = test::solid(700, 200, 0);
    TextBox box(fonts);
    drawAll(box, *target, Rect{0, 0, 700, 200}, sj("「あ\\cい\\nい"));
    EXPECT_EQ(box.x(), i);
}

// The columns where `a` and `b` differ, in the rows [top, bottom).
std::pair<int, int> differingColumns(const Surface& a, const Surface& b, int top, int bottom) {
    // Columns are the outer loop, so the first hit is the leftmost and the last hit the rightmost.
    // Equal pictures give {-1, -1}, which callers can use as a test for equality. `b` must be at
    // least as large as the area read from `a`.
    int first = -1, last = -1;
    for (int x = 0; x < a.width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (a.GetPixelRaw(x, y) != b.GetPixelRaw(x, y)) {
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

TEST_F(TextBoxTest, RubyIsCentredOverItsCharacterAndPulledLeftAtTheRightEdge) {
    const Glyph base = glyph(code("漢"));
    const Glyph ka = glyph(code("か"), TextBox::kDefaultRubySize);
    // A ruby character takes half the ruby size per byte, so its width comes from the byte count
    // and not from the glyphs' advances.
    const int rubyWidth = 6 * TextBox::kDefaultRubySize / 2; // three two-byte characters
    // Centring uses the black box width rounded up to a multiple of 4, for example 21 to 24, not
    // the advance.
    const int baseWidth = (base.m.blackBoxWidth + 3) & ~3;
    struct Case {
        int startX;
        int right;
        int expectedStart;
    };
    const Case cases[] = {
        {100, 400, 100 + (baseWidth - rubyWidth) / 2}, // centred
        {377, 400, 400 - rubyWidth},                   // would end past the edge
    };
    for (const Case& c : cases) {
        // Two boxes draw the same character at the same place and differ only in the ruby, so any
        // differing column in the top rows is ruby ink.
        auto withRuby = test::solid(400, 40, 0xFF000000);
        auto without = test::solid(400, 40, 0xFF000000);
        TextBox a(fonts), b(fonts);
        for (TextBox* box : {&a, &b})
            box->setShadow(false);
        a.attachToPicture(withRuby.get(), Rect{0, 0, c.right, 40});
        b.attachToPicture(without.get(), Rect{0, 0, c.right, 40});
        a.setCursor(c.startX, 0);
        b.setCursor(c.startX, 0);
        a.setText(sj("漢{かんじ}"));
        b.setText(sj("漢"));
        EXPECT_FALSE(a.step(Reveal::Continuous, LineEnd::NoCheck, nullptr, Notices::On));
        EXPECT_FALSE(b.step(Reveal::Continuous, LineEnd::NoCheck, nullptr, Notices::On));
        EXPECT_EQ(a.x(), b.x()); // the ruby does not move the cursor
        const auto [first, last] =
            differingColumns(*withRuby, *without, 0, TextBox::kDefaultRubySize);
        // The ink of the first ruby character starts at its origin offset, not at the cell's edge,
        // so the offset is added to the expected start.
        EXPECT_EQ(first, c.expectedStart + ka.m.originX) << c.startX;
        EXPECT_LT(last, c.expectedStart + rubyWidth) << c.startX;
    }
}

TEST_F(TextBoxTest, GaijiCellsComeFromThePictureAndMissingOnesDrawGeta) {
    // Four cells of 22 x 22; cell n has alpha (n + 1) x 50.
    auto strip = test::solid(88, 22, 0);
    // Only the alpha matters: it serves as the coverage while the text colour supplies the colour.
    // Cells count from 0, so "#3" is the last one, with alpha (3 + 1) * 50 = 200, and a white
    // pixel on black comes out as (255 * 200) >> 8 = 199.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 88; ++x)
            strip->row32(y)[x] = static_cast<std::uint32_t>((x / 22 + 1) * 50) << 24;

    auto target = test::solid(300, 40, 0xFF000000);
    TextBox box(fonts);
    box.setShadow(false);
    box.setGaiji(strip.get());
    box.attachToPicture(target.get(), Rect{0, 0, 300, 40});
    box.setText("#3");
    (void)box.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On);
    EXPECT_EQ(box.x(), 22); // the main size, no shadow extra
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x)
            ASSERT_EQ((target->GetPixelRaw(x, TextBox::kDefaultRubySize + y) >> 16) & 0xFF,
                      static_cast<std::uint32_t>(test::blendChannel(0, 255, 200)));

    // "#4" is past the strip: it looks exactly like "〓".
    auto missing = test::solid(300, 40, 0xFF000000);
    auto geta = test::solid(300, 40, 0xFF000000);
    TextBox m(fonts), g(fonts);
    m.setGaiji(strip.get());
    drawAll(m, *missing, Rect{0, 0, 300, 40}, "#4");
    drawAll(g, *geta, Rect{0, 0, 300, 40}, sj("〓"));
    EXPECT_EQ(m.x(), g.x());
    // -1 means that no column differs, shadow included, as it is left on in both boxes.
    EXPECT_EQ(differingColumns(*missing, *geta, 0, 40).first, -1);

    // "#" and a letter: both bytes go, nothing is drawn, one unit.
    auto blank = test::solid(300, 40, 0xFF000000);
    TextBox h(fonts);
    h.attachToPicture(blank.get(), Rect{0, 0, 300, 40});
    h.setText(sj("#aあ"));
    EXPECT_TRUE(h.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On));
    // The cursor has not moved, yet the step counted as a unit; the "あ" waits for the next one.
    EXPECT_EQ(h.x(), 0);
    (void)h.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On);
    EXPECT_EQ(h.x(), advance("あ"));
}

TEST_F(TextBoxTest, ColourCodesNeedNoticesAndAMalformedOneChangesNothing) {
    struct Case {
        const char* text;
        Notices notices;
        std::uint32_t colour;
        int characters; // drawn after the code
    };
    // The digits are red, green, blue, in either case, but colour() keeps red in the lowest byte:
    // "00ff80" reads back as 0x80FF00. A code that is not applied is still consumed, which the
    // width shows, as only the "あ" counts.
    const Case cases[] = {
        {"\\#FF0000あ", Notices::On, 0x0000FF, 1},
        {"\\#FF0000あ", Notices::Off, 0xFFFFFF, 1},
        {"\\#12345Gあ", Notices::On, 0xFFFFFF, 1}, // the "G" is consumed with the code
        {"\\#00ff80あ", Notices::On, 0x80FF00, 1},
        {"\\#FF", Notices::On, 0xFFFFFF, 0}, // cut off by the end of the text
    };
    for (const Case& c : cases) {
        auto target = test::solid(300, 40, 0);
        TextBox box(fonts);
        int width = 0;
        box.attachToPicture(target.get(), Rect{0, 0, 300, 40});
        box.setText(sj(c.text));
        (void)box.step(Reveal::Continuous, LineEnd::Check, &width, c.notices);
        EXPECT_EQ(box.colour(), c.colour) << c.text;
        EXPECT_EQ(width, c.characters * advance("あ")) << c.text;
    }
}

TEST_F(TextBoxTest, SizeCodesAndClear) {
    auto target = test::solid(300, 200, 0);
    TextBox box(fonts);
    box.attachToPicture(target.get(), Rect{0, 0, 300, 200});
    box.setText("\\+\\+");
    (void)box.step(Reveal::Continuous, LineEnd::Check, nullptr, Notices::On);
    // Two steps up from 22 make 38, eight each. The line height stays ten above the main size: 48
    // here, 32 after the clear.
    EXPECT_EQ(box.mainSize(), 38);
    EXPECT_EQ(box.lineHeight(), 48);
    box.setText("\\c");
    (void)box.step(Reveal::Continuous, LineEnd::Check, nullptr, Notices::On);
    EXPECT_EQ(box.mainSize(), 22);
    EXPECT_EQ(box.lineHeight(), 32);
    box.setText("\\-\\-\\-");
    (void)box.step(Reveal::Continuous, LineEnd::Check, nullptr, Notices::On);
    // Three steps of eight down from 22 would end at -2, so the result shows the floor.
    EXPECT_EQ(box.mainSize(), 8); // never below 8
}

TEST_F(TextBoxTest, EmptyTextsAndALeadByteAtTheEnd) {
    TextBox box(fonts);
    box.setText("");
    EXPECT_FALSE(box.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On));

    // No target: the text is still walked and measured (limits at 800).
    int width = -1;
    // The lone lead byte is added after the conversion, because it is not valid UTF-8 and could
    // not go through sj().
    box.setText(sj("あ") + "\x82");
    EXPECT_TRUE(box.step(Reveal::OneUnit, LineEnd::Check, &width, Notices::On));
    EXPECT_EQ(width, advance("あ"));
    EXPECT_FALSE(box.step(Reveal::OneUnit, LineEnd::Check, &width, Notices::On));
    // The width is that of this call alone: 0 replaces the earlier advance, and the unpaired byte
    // is consumed without being drawn.
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(box.atEnd());

    // A backslash or "#" at the end is consumed alone.
    for (const char* text : {"\\", "#", "\\#"}) {
        box.setText(text);
        // Bounds the loop, so a box that never reported the end would fail the check below instead
        // of hanging the test.
        int guard = 0;
        while (box.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On) && ++guard < 5) {
        }
        EXPECT_TRUE(box.atEnd()) << text;
    }
}

TEST_F(TextBoxTest, WaitCodesReachTheGameOnlyWithNotices) {
    // The raw bytes 0x07 and 0x0B act like "\a" and "\v", which is why the log below has two of
    // each letter. A C++ hex escape takes every hex digit that follows, so the character after one
    // must not be such a digit.
    const std::string text = sj("あ\\aい\x07\\vう\x0b\\wえ\\pお");
    TextBox box(fonts);
    NoticeLog log;
    box.setNotificationTarget(&log);
    box.setText(text);
    // "\p" stops a continuous run after the characters before it.
    EXPECT_TRUE(box.step(Reveal::Continuous, LineEnd::Check, nullptr, Notices::On));
    EXPECT_EQ(log.calls, "aavvwp");
    EXPECT_FALSE(box.step(Reveal::Continuous, LineEnd::Check, nullptr, Notices::On));

    log.calls.clear();
    box.setText(text);
    // With notices off "\p" does not stop the run either: one call goes from the first character
    // to the end.
    EXPECT_FALSE(box.step(Reveal::Continuous, LineEnd::Check, nullptr, Notices::Off));
    EXPECT_EQ(log.calls, "");

    // "\N" belongs to the unit after it; "\n" is a unit of its own.
    TextBox lines(fonts);
    lines.setText(sj("\\Nあ\\nい"));
    EXPECT_TRUE(lines.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On));
    EXPECT_EQ(lines.y(), lines.lineHeight());
    EXPECT_EQ(lines.x(), advance("あ"));
    EXPECT_TRUE(lines.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On));
    EXPECT_EQ(lines.x(), 0);

    // skipPages moves past whole pages, never into a two-byte character
    // whose trail byte is a backslash ("ソ" is 0x83 0x5C).
    TextBox pages(fonts);
    int width = 0;
    // The trail byte of "ソ" and the "p" after it look like "\p". Counted as a page, they would
    // leave "あ\pい" after two skips, and the step would return true with the width of "あ".
    pages.setText(sj("ソp\\pあ\\pい"));
    pages.skipPages(2);
    EXPECT_FALSE(pages.step(Reveal::Continuous, LineEnd::Check, &width, Notices::On));
    EXPECT_EQ(width, advance("い"));
}

TEST_F(TextBoxTest, ChangedRectanglesAreReportedAtTheLayerPosition) {
    DirtyRegion region;
    LayerList layers(&region);
    auto picture = test::solid(300, 60, 0);
    Layer layer;
    ASSERT_TRUE(layers.Add(layer));
    layers.SetSurface(layer, picture.get());
    layers.SetPosition(layer, 100, 200);
    TextBox box(fonts);
    box.attachToLayer(&layers, layer, Rect{10, 0, 300, 60});
    box.setText(sj("字"));
    // Adding, filling and moving the layer may have marked areas of their own; clearing them
    // leaves only what the text reports.
    region.Clear();
    (void)box.step(Reveal::OneUnit, LineEnd::Check, nullptr, Notices::On);

    const Glyph g = glyph(code("字"));
    const int gx = std::max(10 + g.m.originX, 10);
    const int gy = TextBox::kDefaultRubySize + g.ascent - g.m.originY;
    ASSERT_EQ(region.count(), 1);
    // The layer's position is added to the place inside the picture, and the two extra pixels
    // right and down cover the shadow.
    EXPECT_EQ(region.rect(0), (Rect{100 + gx, 200 + gy, 100 + gx + g.m.blackBoxWidth + 2,
                                    200 + gy + g.m.blackBoxHeight + 2}));
}

TEST_F(TextBoxTest, PageWaitMarkAnimatesEveryHundredMillisecondsAndIsErased) {
    // Three 10 x 10 frames of different colours.
    auto mark = test::solid(30, 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x)
            mark->row32(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(0x10 * (x / 10 + 1));
    auto background = test::solid(300, 60, 0xFF202020);
    auto target = test::solid(300, 60, 0xFF202020);
    TextBox box(fonts);
    box.attachToPicture(target.get(), Rect{0, 0, 300, 60});
    box.setPictures(background.get(), mark.get());
    box.setText(sj("あい"));
    (void)box.step(Reveal::Continuous, LineEnd::Check, nullptr, Notices::On);

    // The mark stands about five pixels after the text, on an even column: x = 48 gives 53,
    // rounded down to 52. Its top is set so that the 10-pixel frame ends two pixels below the
    // line.
    const int mx = (box.x() + 5) & ~1;
    const int my = box.y() + box.lineHeight() - 10 + 2;
    struct Step {
        std::uint32_t tick;
        bool drawn;
        std::uint32_t frameColour;
    };
    // A tick is ten milliseconds. At 9 the frame is not yet due, so nothing is drawn and the old
    // one stays; at 30 the three frames are used up and the first returns.
    for (const Step s : {Step{0, true, 0x10}, Step{9, false, 0x10}, Step{10, true, 0x20},
                         Step{20, true, 0x30}, Step{30, true, 0x10}}) {
        EXPECT_EQ(box.drawPageWaitFrame(s.tick), s.drawn) << s.tick;
        EXPECT_EQ(target->GetPixelRaw(mx, my), 0xFF000000u | s.frameColour) << s.tick;
    }
    EXPECT_EQ(box.pageWaitRect(), (Rect{mx, my, mx + 10, my + 10}));
    // Any cursor move takes it away again.
    box.newLine();
    EXPECT_FALSE(box.pageWaitDrawn());
    // The old pixels come back from the background picture given to setPictures, which has the
    // target's starting colour.
    EXPECT_EQ(target->GetPixelRaw(mx, my), 0xFF202020u);
}

} // namespace
} // namespace quilla
