#pragma once

#include "media/font/FontLibrary.h"
#include "media/font/GlyphFont.h"
#include "media/surface/Surface.h"
#include "util/Random.h"
#include "util/Rect.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Small drawing helpers for the demo game's pictures. Every picture is drawn
// into the engine's own 32-bit surfaces and written with its PNG writer, so
// the demo exercises the same pixel formats the program reads back.
namespace quilla::demo {

// Colours as the surfaces take them: 0x00BBGGRR.
constexpr std::uint32_t rgb(int r, int g, int b) {
    return std::uint32_t(r & 0xFF) | std::uint32_t(g & 0xFF) << 8 | std::uint32_t(b & 0xFF) << 16;
}
// A colour between two colours, t from 0 to 256.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int t);

// A fully transparent 32-bit picture of the given size.
Surface blank(int width, int height);
// An opaque picture filled with one colour.
Surface solid(int width, int height, std::uint32_t colour);

// "Over" compositing of one pixel: colour at `alpha` onto whatever the
// picture holds there, transparent pixels included.
void blendPixel(Surface& s, int x, int y, std::uint32_t colour, int alpha);

// Vertical gradient (top to bottom) over `r` at the given alpha.
void verticalGradient(Surface& s, const Rect& r, std::uint32_t top, std::uint32_t bottom,
                      int alpha = 255);
void horizontalGradient(Surface& s, const Rect& r, std::uint32_t left, std::uint32_t right,
                        int alpha = 255);
// Blended fills and outlines.
void fillRect(Surface& s, const Rect& r, std::uint32_t colour, int alpha = 255);
void outline(Surface& s, const Rect& r, int thickness, std::uint32_t colour, int alpha = 255);
void roundedPanel(Surface& s, const Rect& r, int radius, std::uint32_t colour, int alpha,
                  std::uint32_t border, int borderAlpha);
// A disc with a soft one-pixel edge.
void disc(Surface& s, double cx, double cy, double radius, std::uint32_t colour, int alpha = 255);
// A soft glow: alpha falls off from the centre to the radius.
void glow(Surface& s, double cx, double cy, double radius, std::uint32_t colour, int alpha = 255);
void ring(Surface& s, double cx, double cy, double radius, double width, std::uint32_t colour,
          int alpha = 255);
// A line of the given width.
void line(Surface& s, double x0, double y0, double x1, double y1, double width,
          std::uint32_t colour, int alpha = 255);
// A filled triangle.
void triangle(Surface& s, double x0, double y0, double x1, double y1, double x2, double y2,
              std::uint32_t colour, int alpha = 255);
// Scatters `count` small stars or specks over `r`.
void specks(Surface& s, const Rect& r, int count, std::uint32_t colour, Random& random);

// Whether text is drawn with the drop shadow the message window uses.
enum class Shadow { Off, On };

// Paints text with the engine's glyph fonts (17-level coverage), so labels in
// pictures look like the text the program draws itself. Text is given as
// UTF-8 and converted to Shift-JIS for the font.
class TextPainter {
  public:
    TextPainter();
    // Draws at (x, y) = top-left of the cell; returns the width drawn.
    int draw(Surface& s, int x, int y, std::string_view utf8, int size, std::uint32_t colour,
             Shadow shadow = Shadow::Off, int alpha = 255);
    int measure(std::string_view utf8, int size);
    // Centred in `r` horizontally and vertically.
    void centred(Surface& s, const Rect& r, std::string_view utf8, int size, std::uint32_t colour,
                 Shadow shadow = Shadow::Off, int alpha = 255);
    // Uses the Mincho face instead of the default Gothic for the next calls.
    void setMincho(bool mincho);
    // Texts that had characters without a Shift-JIS form (drawn as '?').
    const std::vector<std::string>& unconvertible() const { return unconvertible_; }

  private:
    int run(Surface* s, int x, int y, std::string_view utf8, int size, std::uint32_t colour,
            Shadow shadow, int alpha);

    font::FontLibrary library_;
    font::GlyphFont font_;
    std::string gothic_;
    std::string mincho_;
    std::vector<std::string> unconvertible_;
};

// The PNG file of a picture, as the engine's PNG writer makes it. Empty on
// failure.
std::string pngBytes(const Surface& s);

} // namespace quilla::demo

namespace quilla::demo {
// Scales a 32-bit picture down to width x height by averaging boxes of
// pixels (smoother than the nearest-neighbour stretch the engine uses).
Surface shrink(const Surface& source, int width, int height);
} // namespace quilla::demo
