/*
 * Turns marked-up Shift-JIS text into pixels, one unit at a time. step() loops over consumeUnit(),
 * which reads at pos_ and hands the unit either to control() for a code or to drawCharacter() for
 * something visible. Characters pass through drawFontCharacter() or drawGaiji() to blendGlyph(),
 * which lays shadow and face on the target and reports the changed rectangle. The cursor, font
 * sizes, colour and bracket depth persist between units and across setText(), so later text
 * continues where earlier text stopped. The page-wait mark is drawn into the same picture, so it
 * has to be erased before the cursor moves or text is drawn; the methods that do so begin with
 * erasePageWaitFrame().
 */
#include "text/TextBox.h"

#include "media/layer/Layer.h"
#include "media/layer/LayerList.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace quilla {

namespace {

// Character codes are held as lead byte << 8 | trail byte, the form consumeUnit() builds, so the
// bytes 0x81 0x75 compare equal to 0x8175.
constexpr int kOpenBracket = 0x8175;        // 「
constexpr int kOpenDoubleBracket = 0x8177;  // 『
constexpr int kCloseBracket = 0x8176;       // 」
constexpr int kCloseDoubleBracket = 0x8178; // 』
// Without a target picture both line limits sit at the screen's width.
constexpr int kNoTargetLimit = 800;

// Closing punctuation may take the last column of a line: "．。、」』）？！".
bool mayHang(int code) {
    switch (code) {
    case 0x8144: // ．
    case 0x8142: // 。
    case 0x8141: // 、
    case 0x8176: // 」
    case 0x8178: // 』
    case 0x816A: // ）
    case 0x8148: // ？
    case 0x8149: // ！
        return true;
    default:
        return false;
    }
}

// Draws `from` of a 32-bit mark over the 32-bit target at (x, y), clipped to
// the target: an opaque pixel replaces what is there, a transparent one
// leaves it, and the rest is laid over it with its alpha (straight alpha, so
// a half-transparent pixel over a transparent panel stays half-transparent).
void drawOver(Surface& target, const Surface& mark, const Rect& from, int x, int y) {
    // Clipping the destination first keeps both row pointers in range: the source offsets below
    // are derived from the clipped area, so a mark starting at x = -3 is read from its fourth
    // column.
    const Rect area = Rect{x, y, x + from.width(), y + from.height()}.intersect(target.bounds());
    for (int ty = area.top; ty < area.bottom; ++ty) {
        const std::uint32_t* src = mark.row32(from.top + ty - y) + (from.left + area.left - x);
        std::uint32_t* dst = target.row32(ty) + area.left;
        for (int i = 0; i < area.width(); ++i) {
            const std::uint32_t s = src[i];
            const std::uint32_t sa = s >> 24;
            // Both shortcuts also protect the division below: past them sa is at least 1, so the
            // combined alpha a is never zero.
            if (sa == 255) {
                dst[i] = s;
                continue;
            }
            if (sa == 0) continue;
            const std::uint32_t d = dst[i];
            // The destination's share: its alpha times what the mark leaves.
            const std::uint32_t dw = ((d >> 24) * (255 - sa) + 127) / 255;
            // Half-transparent (128) over opaque (255) gives dw = 127 and a = 255, so the result
            // stays opaque. Over a fully transparent pixel dw = 0 and a = 128, and the mark's
            // colour comes through unchanged.
            const std::uint32_t a = sa + dw;
            std::uint32_t out = a << 24;
            for (int shift : {16, 8, 0}) {
                const std::uint32_t sc = (s >> shift) & 0xFF;
                const std::uint32_t dc = (d >> shift) & 0xFF;
                out |= ((sc * sa + dc * dw + a / 2) / a) << shift;
            }
            dst[i] = out;
        }
    }
}

// Gives -1 for a byte that is no hex digit, which colourCode() takes as the end of a malformed
// code.
int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rounds up to a multiple of 4: 21 becomes 24, and 24 stays 24. Works for non-negative widths.
int roundUp4(int v) {
    return (v + 3) & ~3;
}

} // namespace

TextBox::TextBox(font::FontLibrary& fonts) : mainFont_(fonts), rubyFont_(fonts) {
    applyFontSizes();
}

// The mark flag is dropped before home(), because home() erases a drawn mark and would otherwise
// repair the old mark's square in the newly attached picture.
void TextBox::attachToLayer(LayerList* layers, Layer& layer, std::optional<Rect> rect) {
    layers_ = layers;
    layer_ = &layer;
    target_ = layer.drawnSurface();
    if (rect)
        rect_ = *rect;
    else
        rect_ = target_ ? target_->bounds() : Rect{};
    markDrawn_ = false;
    home();
}

void TextBox::attachToPicture(Surface* picture, std::optional<Rect> rect) {
    layers_ = nullptr;
    layer_ = nullptr;
    target_ = picture;
    if (rect)
        rect_ = *rect;
    else
        rect_ = picture ? picture->bounds() : Rect{};
    markDrawn_ = false;
    home();
}

// The text, read position, fonts and colour survive. With target_ null, blendGlyph() returns at
// once while the advances are still added up, and limits() falls back to its fixed value.
void TextBox::detach() {
    layers_ = nullptr;
    layer_ = nullptr;
    target_ = nullptr;
    rect_ = {};
    markDrawn_ = false;
    home();
}

// Unlike setPageWaitMark(), this leaves a drawn mark standing; a later erase then restores its
// square from the new background.
void TextBox::setPictures(const Surface* background, const Surface* pageWaitMark) {
    background_ = background;
    mark_ = pageWaitMark;
}

void TextBox::setPageWaitMark(const Surface* mark) {
    if (mark != mark_) erasePageWaitFrame();
    mark_ = mark;
}

// The line height is recomputed on each call, even when neither size changed, so a value given to
// setLineHeight() lasts only until the next size change or clear(). The defaults 22 and 10 give
// 32: the ruby strip on top and the main glyphs below it.
void TextBox::applyFontSizes() {
    if (mainFont_.height() != mainSize_) mainFont_.setHeight(mainSize_);
    if (rubyFont_.height() != rubySize_) rubyFont_.setHeight(rubySize_);
    lineHeight_ = mainSize_ + rubySize_;
}

void TextBox::setFontSizes(int main, int ruby) {
    mainSize_ = std::clamp(main, 0, kMaximumMainSize);
    rubySize_ = std::clamp(ruby, 0, kMaximumMainSize);
    applyFontSizes();
}

void TextBox::growFont() {
    mainSize_ = std::min(kMaximumMainSize, mainSize_ + kSizeStep);
    applyFontSizes();
}

// The lower bound cuts the last step short: 22 goes to 14, then to 8 instead of 6. Growing from 8
// then gives 16, so the steps do not always retrace themselves.
void TextBox::shrinkFont() {
    mainSize_ = std::max(kMinimumMainSize, mainSize_ - kSizeStep);
    applyFontSizes();
}

void TextBox::setFaces(const std::string& mainFace, const std::string& rubyFace) {
    if (mainFont_.face() != mainFace) mainFont_.setFace(mainFace);
    if (rubyFont_.face() != rubyFace) rubyFont_.setFace(rubyFace);
}

// Only the read position restarts. Cursor, colour, sizes and bracket depth carry over, so a new
// text can go on in the middle of a line.
void TextBox::setText(std::string_view text) {
    text_.assign(text);
    pos_ = 0;
}

void TextBox::setCursor(int x, int y) {
    erasePageWaitFrame();
    x_ = x;
    y_ = y;
}

// Inside an open bracket the line starts at indent_, the advance of the outermost opening bracket,
// so it lines up with the text after a bracket that stood at the left edge.
void TextBox::newLine() {
    erasePageWaitFrame();
    x_ = rect_.left + (depth_ > 0 ? indent_ : 0);
    y_ += lineHeight_;
    lastCharacter_ = 0;
}

void TextBox::home() {
    erasePageWaitFrame();
    x_ = rect_.left;
    y_ = rect_.top;
}

// Besides erasing, this puts the cursor home, restores the default font sizes (and with them the
// line height) and forgets open brackets. The colour is kept.
void TextBox::clear(Area area) {
    erasePageWaitFrame();
    home();
    setFontSizes(kDefaultMainSize, kDefaultRubySize);
    if (target_) {
        const Rect region = area == Area::WholePicture ? target_->bounds() : rect_;
        if (background_ && background_->valid() &&
            background_->bitsPerPixel() == target_->bitsPerPixel()) {
            // The background is a copy at the same coordinates, so source and destination share
            // one position. The region is cut to both pictures; what the background does not cover
            // keeps its old pixels.
            const Rect clipped =
                region.intersect(target_->bounds()).intersect(background_->bounds());
            if (!clipped.empty())
                (void)target_->Copy(*background_, clipped, clipped.left, clipped.top);
        } else {
            target_->FillClipped(region, 0, 0);
        }
        if (layers_ && layer_) layers_->Invalidate(*layer_);
    }
    depth_ = 0;
}

// A character starting at hard or beyond always wraps; one past soft wraps only under
// LineEnd::Check, unless it may hang. With right = 800, size 22 and the shadow on, hard is 777 and
// soft 755: a glyph at 776 ends at 798, and its shadow at 800.
TextBox::Limits TextBox::limits() const {
    if (!target_) return {kNoTargetLimit, kNoTargetLimit};
    int hard = rect_.right - mainSize_ + 1;
    if (shadow_) hard -= kShadowOffset;
    return {hard, hard - mainSize_};
}

// With OneUnit the last unit still returns true; the following call finds the end and returns
// false. Continuous runs until the end (false) or until a page wait that was really notified
// (true).
bool TextBox::step(Reveal reveal, LineEnd lineEnd, int* width, Notices notices) {
    if (width) *width = 0;
    if (atEnd()) return false;
    erasePageWaitFrame();
    int sum = 0;
    for (;;) {
        const UnitEnd end = consumeUnit(lineEnd, notices, sum);
        if (width) *width = sum;
        switch (end) {
        case UnitEnd::Text:
            return false;
        case UnitEnd::Page:
            return true;
        // The "\N" line break does not count as a unit, so even a OneUnit step goes on to the one
        // after it.
        case UnitEnd::SameUnit:
            continue;
        case UnitEnd::Unit:
            if (reveal == Reveal::OneUnit) return true;
            continue;
        }
    }
}

TextBox::UnitEnd TextBox::consumeUnit(LineEnd lineEnd, Notices notices, int& width) {
    if (atEnd()) return UnitEnd::Text;
    const auto byte = static_cast<std::uint8_t>(text_[pos_]);
    const auto next = [this](std::size_t at) -> std::uint8_t {
        return at < text_.size() ? static_cast<std::uint8_t>(text_[at]) : 0;
    };
    // Lead bytes are tested before the markup bytes, because a trail byte may have the value of
    // "\" (0x5C). Taking both bytes together keeps such a character from being read as a code.
    if (sjis::isLeadByte(byte)) {
        const std::uint8_t trail = next(pos_ + 1);
        if (trail == 0) {
            // A lead byte without its trail byte ends the text.
            pos_ = text_.size();
            return UnitEnd::Text;
        }
        pos_ += 2;
        drawCharacter(byte << 8 | trail, lineEnd, width);
        return UnitEnd::Unit;
    }
    if (byte == '\\') {
        const std::uint8_t code = next(pos_ + 1);
        if (code == 0) {
            // The terminating zero is never part of a code.
            ++pos_;
            return UnitEnd::Unit;
        }
        pos_ += 2;
        // When the byte after "\" leads a two-byte character, its trail byte is skipped too;
        // otherwise the trail would be drawn as a character of its own.
        if (sjis::isLeadByte(code) && next(pos_) != 0) ++pos_; // a character stays whole
        return control(code, notices);
    }
    if (byte < 0x20) {
        ++pos_;
        switch (byte) {
        case 0x0A:
            return control('n', notices);
        case 0x07:
            return control('a', notices);
        case 0x0B:
            return control('v', notices);
        default:
            return UnitEnd::Unit; // other control bytes are ignored
        }
    }
    if (byte == '#') {
        const std::uint8_t digit = next(pos_ + 1);
        if (digit >= '0' && digit <= '9') {
            pos_ += 2;
            // Gaiji codes 0x100 to 0x109 lie above the one-byte codes and below the two-byte ones,
            // so drawCharacter() can tell them apart: "#3" becomes 0x103.
            drawCharacter(kGaijiBase + (digit - '0'), lineEnd, width);
        } else {
            // "#" and any other byte draw nothing; a character stays whole.
            pos_ += digit == 0 ? 1 : 2;
            if (sjis::isLeadByte(digit) && next(pos_) != 0) ++pos_;
        }
        return UnitEnd::Unit;
    }
    ++pos_;
    drawCharacter(byte, lineEnd, width);
    return UnitEnd::Unit;
}

// Line breaks, clearing and font sizes act whatever `notices` says, since they shape the layout.
// The waits need both Notices::On and a target; without them "\p" is an ordinary unit and does not
// stop a Continuous run.
TextBox::UnitEnd TextBox::control(std::uint8_t code, Notices notices) {
    const bool notifying = notices == Notices::On && notify_;
    switch (code) {
    case 'n':
        newLine();
        return UnitEnd::Unit;
    case 'N':
        newLine();
        return UnitEnd::SameUnit;
    case 'c':
        clear();
        return UnitEnd::Unit;
    case '#':
        colourCode(notices);
        return UnitEnd::Unit;
    case '+':
        growFont();
        return UnitEnd::Unit;
    case '-':
        shrinkFont();
        return UnitEnd::Unit;
    case 'a':
        if (notifying) notify_->noWait();
        return UnitEnd::Unit;
    case 'v':
        if (notifying) notify_->voiceWait();
        return UnitEnd::Unit;
    case 'w':
        if (notifying) notify_->shortWait();
        return UnitEnd::Unit;
    case 'p':
        if (notifying) {
            notify_->pageWait();
            return UnitEnd::Page;
        }
        return UnitEnd::Unit;
    default:
        return UnitEnd::Unit;
    }
}

// Starts just after "\#". The digits are consumed even with notices off, so they never show up as
// text; only the colour change is held back.
void TextBox::colourCode(Notices notices) {
    int value = 0;
    for (int i = 0; i < 6; ++i) {
        if (atEnd()) return; // the terminating zero is not consumed
        const auto c = static_cast<std::uint8_t>(text_[pos_++]);
        const int digit = hexValue(c);
        if (digit < 0) {
            // A malformed code changes nothing; the byte that ended it is
            // consumed (with its trail byte, when it leads a character).
            if (sjis::isLeadByte(c) && !atEnd()) ++pos_;
            return;
        }
        value = value << 4 | digit;
    }
    if (notices != Notices::On) return;
    const std::uint32_t red = (value >> 16) & 0xFF, green = (value >> 8) & 0xFF,
                        blue = value & 0xFF;
    // The text gives red first while colour_ keeps red in the low byte: "\#FF8000" is stored as
    // 0x000080FF.
    colour_ = red | green << 8 | blue << 16;
}

// Wraps if needed, draws the character, moves the cursor, then takes a "{...}" that follows
// directly as its ruby. `width` grows by the character's advance only; ruby adds nothing.
void TextBox::drawCharacter(int code, LineEnd lineEnd, int& width) {
    const Limits limit = limits();
    if (x_ >= limit.hard)
        newLine();
    else if (lineEnd == LineEnd::Check && x_ > limit.soft && !mayHang(code))
        newLine();
    // Taken after the possible line break, so that the ruby lands above the character on its new
    // line.
    const int baseX = x_, baseY = y_;
    int boxWidth = 0;
    int advance;
    if (code >= kGaijiBase && code < kGaijiBase + 10)
        advance = drawGaiji(code - kGaijiBase, &boxWidth);
    else
        advance = drawFontCharacter(mainFont_, code, x_, y_, rubySize_, &boxWidth);
    x_ += advance;
    width += advance;
    lastCharacter_ = code;

    if (pos_ < text_.size() && text_[pos_] == '{') {
        const std::size_t start = ++pos_;
        // Walks whole characters, because a trail byte may equal "}" (0x7D). Without a closing
        // brace the rest of the text becomes the ruby.
        while (pos_ < text_.size() && text_[pos_] != '}' && text_[pos_] != '\0') {
            if (sjis::isLeadByte(static_cast<std::uint8_t>(text_[pos_])) &&
                pos_ + 1 < text_.size() && text_[pos_ + 1] != '\0')
                pos_ += 2;
            else
                ++pos_;
        }
        const std::string_view ruby(text_.data() + start, pos_ - start);
        if (pos_ < text_.size() && text_[pos_] == '}') ++pos_;
        drawRuby(ruby, baseX, baseY, boxWidth);
    }

    const bool indenting = !(notify_ && notify_->indentationOff());
    if (indenting && (code == kOpenBracket || code == kOpenDoubleBracket)) {
        // Only the outermost bracket sets the indent; nested ones raise the depth but keep it.
        if (depth_ == 0) indent_ = advance;
        ++depth_;
    } else if (indenting && (code == kCloseBracket || code == kCloseDoubleBracket)) {
        --depth_;
    }
}

// Returns the advance even when the font has no glyph: half the size for codes below 256, the full
// size otherwise. Text therefore keeps its spacing where nothing is drawn.
int TextBox::drawFontCharacter(font::GlyphFont& font, int code, int x, int y, int extraTop,
                               int* boxWidth) {
    const int size = font.height();
    const std::uint8_t* coverage = font.glyph(code);
    if (!coverage) {
        if (boxWidth) *boxWidth = 0;
        return (code < 256 ? size / 2 : size) + spacing_;
    }
    const font::GlyphMetrics& m = font.glyphMetrics();
    const int ascent = font.textMetrics().ascent;
    // A glyph with a negative origin is pushed back to the rectangle's left edge, since
    // blendCoverage() clips only at the right and bottom.
    const int gx = std::max(x + m.originX, rect_.left);
    const int gy = y + extraTop + ascent - m.originY;
    if (boxWidth) *boxWidth = roundUp4(m.blackBoxWidth);
    blendGlyph(coverage, m.pitch, m.blackBoxWidth, m.blackBoxHeight, gx, gy);
    int advance = m.advanceX + spacing_;
    // The shadow widens the advance, except for the two line-drawing characters, whose neighbours
    // would otherwise move apart.
    if (shadow_ && code != font::GlyphFont::boxHorizontal && code != font::GlyphFont::horizontalBar)
        advance += spacing_ + kShadowOffset;
    return advance;
}

int TextBox::drawGaiji(int number, int* boxWidth) {
    // Cells are squares as high as the picture, so that a larger font size
    // never reads past the strip.
    const int cell = gaiji_ && gaiji_->is32() ? gaiji_->height() : 0;
    // The size test comes first and guards both the null picture and the division. A strip 72 wide
    // and 24 high holds cells 0 to 2; number 3 falls back to the replacement character.
    if (cell <= 0 || number >= gaiji_->width() / cell)
        return drawFontCharacter(mainFont_, kMissingGaiji, x_, y_, rubySize_, boxWidth);
    // Only the alpha of the cell is used, as glyph coverage, so a gaiji takes the current text
    // colour and shadow like any other character.
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(roundUp4(cell)) * cell, 0);
    const int pitch = roundUp4(cell);
    for (int row = 0; row < cell; ++row) {
        const std::uint32_t* src = gaiji_->row32(row) + number * cell;
        for (int col = 0; col < cell; ++col)
            coverage[static_cast<std::size_t>(row) * pitch + col] =
                static_cast<std::uint8_t>(src[col] >> 24);
    }
    if (boxWidth) *boxWidth = pitch;
    blendGlyph(coverage.data(), pitch, cell, cell, x_, y_ + rubySize_);
    // The advance follows the font size, not the cell size; the picture itself is not scaled.
    return mainSize_ + spacing_;
}

// Centres the ruby over the base glyph's box. Each byte counts half the ruby size, so four bytes
// at size 10 take 20 pixels and start 2 pixels into a 24-pixel box; six bytes start 3 pixels
// before it. A ruby reaching past the right edge is moved left to end there.
void TextBox::drawRuby(std::string_view ruby, int baseX, int baseY, int baseWidth) {
    if (ruby.empty() || rubySize_ <= 0) return;
    const int total = static_cast<int>(ruby.size()) * rubySize_ / 2;
    int offset = (baseWidth - total) / 2;
    if (baseX + offset < 0) offset = 0;
    int cx = baseX + offset;
    if (cx + total > rect_.right) cx = rect_.right - total;
    const int ascent = rubyFont_.textMetrics().ascent;
    for (std::size_t i = 0; i < ruby.size();) {
        const auto b = static_cast<std::uint8_t>(ruby[i]);
        int code = b;
        int step = rubySize_ / 2;
        if (sjis::isLeadByte(b) && i + 1 < ruby.size()) {
            code = b << 8 | static_cast<std::uint8_t>(ruby[i + 1]);
            step = rubySize_;
            i += 2;
        } else {
            ++i;
        }
        if (const std::uint8_t* coverage = rubyFont_.glyph(code)) {
            const font::GlyphMetrics& m = rubyFont_.glyphMetrics();
            // No ruby height is added to y: these glyphs fill the strip that drawCharacter()
            // leaves free by drawing the main glyph rubySize_ lower.
            blendGlyph(coverage, m.pitch, m.blackBoxWidth, m.blackBoxHeight, cx + m.originX,
                       baseY + ascent - m.originY);
        }
        cx += step;
    }
}

// Shadow first, then the face over it, so the shadow shows only where the glyph leaves it visible.
// The shadow is black at three quarters of the coverage. The reported rectangle spans both.
void TextBox::blendGlyph(const std::uint8_t* coverage, int pitch, int width, int height, int x,
                         int y) {
    if (!target_ || !target_->is32() || width <= 0 || height <= 0) return;
    if (x >= rect_.right || y >= rect_.bottom) return;
    if (shadow_)
        blendCoverage(coverage, pitch, width, height, x + kShadowOffset, y + kShadowOffset, 0, 3);
    blendCoverage(coverage, pitch, width, height, x, y, swapRedBlue(colour_), 4);
    const int extra = shadow_ ? kShadowOffset : 0;
    report({x, y, x + width + extra, y + height + extra});
}

// `numerator` is in quarters: 3 turns full coverage 255 into alpha 191, and 4 leaves it unchanged.
// `rgb` must have a zero top byte, because the alpha is ORed into it. The left and top edges are
// not cut here.
void TextBox::blendCoverage(const std::uint8_t* coverage, int pitch, int width, int height, int x,
                            int y, std::uint32_t rgb, int numerator) {
    // Clipped at the rectangle's right and bottom edges (and the picture's).
    const int right = std::min(rect_.right, target_->width());
    const int bottom = std::min(rect_.bottom, target_->height());
    const int w = std::min(width, right - x);
    const int h = std::min(height, bottom - y);
    if (w <= 0 || h <= 0) return;
    if (scratch_.width() < w || scratch_.height() < h) {
        // The scratch picture only grows, and to a square a little larger than needed, so most
        // glyphs reuse it. If it cannot be created, the glyph is left out.
        const int side = std::max({w, h, scratch_.width(), scratch_.height()}) + 2;
        if (!scratch_.Create(side, side, 32)) return;
    }
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* src = coverage + static_cast<std::size_t>(row) * pitch;
        std::uint32_t* dst = scratch_.row32(row);
        for (int col = 0; col < w; ++col) {
            const std::uint32_t alpha = src[col] * static_cast<std::uint32_t>(numerator) / 4;
            dst[col] = alpha << 24 | rgb;
        }
    }
    target_->AlphaBlit(scratch_, {0, 0, w, h}, x, y);
}

void TextBox::report(const Rect& rect) {
    if (layers_ && layer_) layers_->Invalidate(*layer_, rect);
}

void TextBox::drawQuietlyTo(std::size_t end) {
    // The waits were taken when the text was first revealed; only the
    // indentation rule still comes from the game.
    class Quiet final : public TextNotifications {
      public:
        explicit Quiet(const TextNotifications* game) : game_(game) {}
        void noWait() override {}
        void voiceWait() override {}
        void shortWait() override {}
        void pageWait() override {}
        bool indentationOff() const override { return game_ && game_->indentationOff(); }

      private:
        const TextNotifications* game_;
    };
    Quiet quiet(notify_);
    TextNotifications* game = notify_;
    notify_ = &quiet;
    int width = 0;
    // Units are consumed whole, so the position may stop slightly past `end` when `end` falls
    // inside one. A page wait does not stop this loop, because the returned value is ignored.
    while (pos_ < end && !atEnd())
        (void)consumeUnit(LineEnd::Check, Notices::On, width);
    notify_ = game;
}

// Only the read position moves: colours, sizes and line breaks on the skipped pages have no
// effect. Two-byte characters are stepped over whole, so a trail byte equal to "\" is not taken
// for a code. Fewer than `n` pages leave the position at the end.
void TextBox::skipPages(int n) {
    while (n > 0 && pos_ < text_.size() && text_[pos_] != '\0') {
        const auto b = static_cast<std::uint8_t>(text_[pos_]);
        if (b == '\\' && pos_ + 1 < text_.size()) {
            if (text_[pos_ + 1] == 'p') --n;
            pos_ += text_[pos_ + 1] == '\0' ? 1 : 2;
        } else if (sjis::isLeadByte(b) && pos_ + 1 < text_.size() && text_[pos_ + 1] != '\0') {
            pos_ += 2;
        } else {
            ++pos_;
        }
    }
}

// The strip holds square frames side by side, so 96 by 24 gives 4. A result above 0 also
// guarantees a mark and a target, which the callers rely on.
int TextBox::pageWaitFrames() const {
    if (!mark_ || !mark_->valid() || !target_) return 0;
    const int side = mark_->height();
    return side > 0 ? mark_->width() / side : 0;
}

// Taken as a distance in either direction: a tick slightly behind the last frame gives a small
// number, not a huge wrapped one.
std::uint32_t TextBox::ticksSinceMarkFrame(std::uint32_t tick) const {
    return tick > markTick_ ? tick - markTick_ : markTick_ - tick;
}

// The first call after an erase draws frame 0 at once; later calls wait for kMarkFrameTicks. The
// erase in between clears markDrawn_ but keeps markFrame_, so the animation goes on instead of
// restarting.
bool TextBox::drawPageWaitFrame(std::uint32_t tick) {
    const int frames = pageWaitFrames();
    if (frames <= 0) return false;
    const int side = mark_->height();
    if (markDrawn_) {
        if (ticksSinceMarkFrame(tick) < kMarkFrameTicks) return false;
        erasePageWaitFrame();
    } else {
        markFrame_ = 0;
        markTick_ = 0;
    }
    markTick_ = tick;
    if (markFrame_ >= frames) markFrame_ = 0;
    // Rounded down to an even column a few pixels after the cursor: x_ = 100 gives 104, and 101
    // gives 106. The square's bottom lies 2 pixels below the line.
    const int x = (x_ + 5) & ~1;
    const int y = y_ + lineHeight_ - side + 2;
    markRect_ = {x, y, x + side, y + side};
    const Rect frame{markFrame_ * side, 0, (markFrame_ + 1) * side, side};
    // The frame lies over the clean square, so a mark with transparent
    // pixels shows the panel through them, never the stage behind it.
    restoreMarkSquare();
    if (mark_->is32() && target_->is32())
        drawOver(*target_, *mark_, frame, x, y);
    else if (mark_->bitsPerPixel() == target_->bitsPerPixel())
        (void)target_->Copy(*mark_, frame, x, y);
    report(markRect_);
    markDrawn_ = true;
    ++markFrame_;
    return true;
}

// Must follow the timing of drawPageWaitFrame(): 4 ticks after a frame the answer is 6, and an
// overdue or first frame gives 1, never 0. With no frames to draw, nothing but input ends the
// rest.
RestTicks TextBox::pageWaitRest(std::uint32_t tick) const {
    if (pageWaitFrames() <= 0) return kRestUntilInput;
    if (!markDrawn_) return 1;
    const std::uint32_t since = ticksSinceMarkFrame(tick);
    return since < kMarkFrameTicks ? kMarkFrameTicks - since : 1;
}

// Cheap to call when no mark is drawn, so callers need not check first. The target is tested here
// because restoreMarkSquare() uses it unchecked.
void TextBox::erasePageWaitFrame() {
    if (!markDrawn_) return;
    markDrawn_ = false;
    if (!target_) return;
    if (restoreMarkSquare()) report(markRect_);
}

// Needs a target. The background serves only if it has the same depth and overlaps the square;
// otherwise the square is filled. True means that pixels may have changed and the caller should
// report them.
bool TextBox::restoreMarkSquare() {
    const Rect area = markRect_.intersect(target_->bounds());
    if (area.empty()) return false;
    if (background_ && background_->valid() &&
        background_->bitsPerPixel() == target_->bitsPerPixel() &&
        !area.intersect(background_->bounds()).empty())
        (void)target_->Copy(*background_, area.intersect(background_->bounds()), area.left,
                            area.top);
    else
        target_->FillClipped(area, 0, 255);
    return true;
}

} // namespace quilla
