/*
 * Draws the text and small shapes of the popups straight into a surface, and keeps that surface on
 * the layer list. Text is walked one Shift-JIS character at a time, both for measuring and for
 * drawing, and the two must advance alike or layouts would not fit their text. The layer half owns
 * the surface: create() comes first, then drawing, then changed() to have the result presented.
 */
#include "app/PopupPainter.h"

#include "media/font/GlyphFont.h"
#include "media/layer/LayerList.h"
#include "media/surface/Surface.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <cstdlib>

namespace quilla {

namespace {

// Calls `visit(code, byteOffset)` for every character of Shift-JIS text; a
// lone lead byte at the end counts as a one-byte character.
template <typename Visit> void forEachChar(std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, so without the cast a lead byte could turn negative.
        const auto lead = static_cast<std::uint8_t>(text[i]);
        if (sjis::isLeadByte(lead) && i + 1 < text.size()) {
            visit(lead << 8 | static_cast<std::uint8_t>(text[i + 1]), i);
            // Skips the trail byte, which can have the value of an ASCII character and would
            // otherwise be visited as one.
            ++i;
        } else {
            visit(static_cast<int>(lead), i);
        }
    }
}

// d + (((s - d) x w) >> 8) per channel, leaving the pixel opaque.
void blendPixel(Surface& surface, int x, int y, std::uint32_t colour, int weight) {
    // row32 is written to directly, so pixels off the surface must be rejected here.
    if (x < 0 || y < 0 || x >= surface.width() || y >= surface.height() || weight <= 0) return;
    std::uint32_t& pixel = surface.row32(y)[x];
    const std::uint32_t source = swapRedBlue(colour);
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((pixel >> shift) & 0xFF);
        const int s = static_cast<int>((source >> shift) & 0xFF);
        // With d = 240, s = 0 and weight 128 the step is -120, giving 120. At weight 255 a rise
        // from 0 to 255 stops at 254.
        out |= static_cast<std::uint32_t>(d + (((s - d) * weight) >> 8)) << shift;
    }
    pixel = out;
}

void dot(Surface& surface, int x, int y, std::uint32_t colour) {
    surface.FillClipped(Rect{x, y, x + 2, y + 2}, colour, 255);
}

// A two-pixel line from (x0, y0) to (x1, y1).
void line(Surface& surface, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    // Stepping along the longer axis leaves no gaps. Equal end points give 0 steps and a single
    // dot, so the divisions below are skipped.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = steps ? x0 + (x1 - x0) * i / steps : x0;
        const int y = steps ? y0 + (y1 - y0) * i / steps : y0;
        dot(surface, x, y, colour);
    }
}

} // namespace

PopupPainter::PopupPainter(font::FontLibrary* fonts) {
    if (fonts) {
        font_ = std::make_unique<font::GlyphFont>(*fonts);
        font_->setHeight(kFontHeight);
    }
}

PopupPainter::~PopupPainter() = default;

// The answer is worked out once and kept. A missing font and one that reports no height both count
// as unusable.
bool PopupPainter::fontUsable() {
    if (!fontChecked_) {
        fontChecked_ = true;
        fontOk_ = font_ && font_->textMetrics().height > 0;
    }
    return fontOk_;
}

int PopupPainter::textWidth(std::string_view sjis) {
    int width = 0;
    const bool usable = fontUsable();
    forEachChar(sjis, [&](int code, std::size_t) {
        if (!usable) {
            width += code > 0xFF ? kFontHeight : kFontHeight / 2;
            return;
        }
        (void)font_->glyph(code);
        width += font_->glyphMetrics().advanceX;
    });
    return width;
}

void PopupPainter::drawText(Surface& surface, int x, int top, std::string_view sjis,
                            std::uint32_t colour, int underlineOffset) {
    if (!surface.is32()) return;
    const bool usable = fontUsable();
    // Without a font the baseline is 13 pixels down, which puts the underline in the last line of
    // the 16-pixel cell.
    const int ascent = usable ? font_->textMetrics().ascent : kFontHeight - 3;
    const int baseline = top + ascent;
    int pen = x;
    forEachChar(sjis, [&](int code, std::size_t offset) {
        int advance = code > 0xFF ? kFontHeight : kFontHeight / 2;
        if (usable) {
            const std::uint8_t* bits = font_->glyph(code);
            const font::GlyphMetrics& m = font_->glyphMetrics();
            advance = m.advanceX;
            // A character without a picture still moves the pen by its advance.
            if (bits) {
                const int left = pen + m.originX;
                // originY counts upwards from the baseline: baseline 20 and originY 12 put the top
                // line at 8.
                const int glyphTop = baseline - m.originY;
                for (int row = 0; row < m.blackBoxHeight; ++row) {
                    const std::uint8_t* coverage =
                        bits + static_cast<std::ptrdiff_t>(row) * m.pitch;
                    for (int column = 0; column < m.blackBoxWidth; ++column)
                        blendPixel(surface, left + column, glyphTop + row, colour,
                                   coverage[column]);
                }
            }
        }
        // Offsets are those of a character's first byte, so one that points at a trail byte
        // underlines nothing.
        if (static_cast<int>(offset) == underlineOffset)
            surface.FillClipped(Rect{pen, baseline + 2, pen + std::max(advance, 1), baseline + 3},
                                colour, 255);
        pen += advance;
    });
}

void PopupPainter::frame(Surface& surface, const Rect& rect, std::uint32_t fill,
                         std::uint32_t border) {
    // The border colour covers everything first; the inner fill then leaves one pixel of it on
    // each side.
    surface.FillClipped(rect, border, 255);
    surface.FillClipped(Rect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, fill,
                        255);
}

void PopupPainter::checkMark(Surface& surface, int cx, int cy, std::uint32_t colour) {
    // Both strokes meet at (cx - 2, cy + 3), the low point of the tick.
    line(surface, cx - 5, cy, cx - 2, cy + 3, colour);
    line(surface, cx - 2, cy + 3, cx + 4, cy - 4, colour);
}

void PopupPainter::rightArrow(Surface& surface, int cx, int cy, std::uint32_t colour) {
    // Four one-pixel columns, 7, 5, 3 and 1 pixels high, narrow towards the right.
    for (int i = 0; i < 4; ++i)
        surface.FillClipped(Rect{cx - 2 + i, cy - 3 + i, cx - 1 + i, cy + 4 - i}, colour, 255);
}

PopupLayer::~PopupLayer() {
    remove();
}

bool PopupLayer::create(int x, int y, int width, int height) {
    // An earlier picture leaves the list first. If the new surface then cannot be made, no layer
    // is left.
    remove();
    auto surface = std::make_unique<Surface>();
    if (!surface->Create(width, height, 32)) return false;
    layer_ = std::make_unique<Layer>();
    layer_->setOwnedSurface(std::move(surface));
    // Failing to join the list is no error: the surface remains and can be drawn into.
    if (layers_ && layers_->Add(*layer_)) {
        layers_->SetZ(*layer_, kPopupZ);
        layers_->SetSourceRect(*layer_);
        layers_->SetBlend(*layer_, false);
        layers_->SetPosition(*layer_, x, y, Force::Yes);
        // Shown last, once depth, source and position are set.
        layers_->SetShown(*layer_, true);
    }
    return true;
}

Surface* PopupLayer::surface() {
    return layer_ ? layer_->ownedSurface() : nullptr;
}
const Surface* PopupLayer::surface() const {
    return layer_ ? layer_->ownedSurface() : nullptr;
}

void PopupLayer::changed() {
    if (layer_ && layers_) layers_->Invalidate(*layer_);
}

void PopupLayer::setOpacity(int opacity) {
    if (!layer_ || !layers_) return;
    // Blending is switched on only below 255, so a full picture stays a plain copy.
    layers_->SetBlend(*layer_, opacity < 255);
    layers_->SetOpacity(*layer_, opacity);
    layers_->Invalidate(*layer_);
}

void PopupLayer::remove() {
    if (!layer_) return;
    // The list is given the layer by reference, so it must let go before the layer is destroyed.
    if (layers_) layers_->Remove(*layer_);
    layer_.reset();
}

} // namespace quilla
