/*
 * Software drawing for the demo's pictures: shapes and text work out a coverage for each pixel and
 * hand it to blendPixel(), which clips and composites it. Colours passed in hold red in the low
 * byte, while surface pixels hold alpha, red, green and blue from the top byte down. Finished
 * surfaces can be scaled down by averaging or turned into PNG bytes by way of a temporary file.
 */
#include "demo/Draw.h"

#include "media/picture/PngCodec.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace quilla::demo {
namespace {

int channel(std::uint32_t c, int shift) {
    return int((c >> shift) & 0xFF);
}

} // namespace

// The weight t runs from 0 to 256, not 255, so that both ends are exact: 0 gives a and 256 gives
// b. Halfway from 50 to 90, t = 128 gives 50 + 40 * 128 / 256 = 70.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int t) {
    t = std::clamp(t, 0, 256);
    auto m = [&](int shift) {
        return channel(a, shift) + (channel(b, shift) - channel(a, shift)) * t / 256;
    };
    return rgb(m(0), m(8), m(16));
}

Surface blank(int width, int height) {
    Surface s;
    if (s.Create(width, height, 32)) s.Clear();
    return s;
}

Surface solid(int width, int height, std::uint32_t colour) {
    Surface s = blank(width, height);
    s.FillRect(colour, 255);
    return s;
}

// Pixels outside the surface are dropped here, so the shape functions may loop past its edges. The
// surface must be 32 bits deep, since the pixel is read and written through row32().
void blendPixel(Surface& s, int x, int y, std::uint32_t colour, int alpha) {
    if (x < 0 || y < 0 || x >= s.width() || y >= s.height() || alpha <= 0) return;
    alpha = std::min(alpha, 255);
    std::uint32_t& d = s.row32(y)[x];
    const int da = int(d >> 24);
    const int sr = channel(colour, 0), sg = channel(colour, 8), sb = channel(colour, 16);
    // Straight-alpha "over": out_a = a + d_a (1 - a).
    const int outA = alpha + da * (255 - alpha) / 255;
    if (outA <= 0) {
        d = 0;
        return;
    }
    // Dividing by the resulting alpha keeps colours unpremultiplied. On a clear pixel da is 0 and
    // the source colour comes out unchanged, however faint; white at alpha 128 over opaque black
    // gives 128 with alpha 255.
    auto over = [&](int src, int dst) {
        return (src * alpha + dst * da * (255 - alpha) / 255) / outA;
    };
    const int dr = int((d >> 16) & 0xFF), dg = int((d >> 8) & 0xFF), db = int(d & 0xFF);
    d = std::uint32_t(outA) << 24 | std::uint32_t(over(sr, dr)) << 16 |
        std::uint32_t(over(sg, dg)) << 8 | std::uint32_t(over(sb, db));
}

void verticalGradient(Surface& s, const Rect& r, std::uint32_t top, std::uint32_t bottom,
                      int alpha) {
    const Rect c = r.intersect(s.bounds());
    for (int y = c.top; y < c.bottom; ++y) {
        // The position is taken from r and not from the clipped c, so a partly hidden gradient
        // keeps its slope. Dividing by height - 1 makes the last row exactly the bottom colour; a
        // single row gets the top colour.
        const int t = r.height() > 1 ? (y - r.top) * 256 / (r.height() - 1) : 0;
        const std::uint32_t colour = mix(top, bottom, t);
        for (int x = c.left; x < c.right; ++x)
            blendPixel(s, x, y, colour, alpha);
    }
}

void horizontalGradient(Surface& s, const Rect& r, std::uint32_t left, std::uint32_t right,
                        int alpha) {
    const Rect c = r.intersect(s.bounds());
    for (int x = c.left; x < c.right; ++x) {
        // As in the vertical case, measured across the unclipped width, with a guard against
        // dividing by zero for a single column.
        const int t = r.width() > 1 ? (x - r.left) * 256 / (r.width() - 1) : 0;
        const std::uint32_t colour = mix(left, right, t);
        for (int y = c.top; y < c.bottom; ++y)
            blendPixel(s, x, y, colour, alpha);
    }
}

void fillRect(Surface& s, const Rect& r, std::uint32_t colour, int alpha) {
    const Rect c = r.intersect(s.bounds());
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x)
            blendPixel(s, x, y, colour, alpha);
}

void outline(Surface& s, const Rect& r, int thickness, std::uint32_t colour, int alpha) {
    fillRect(s, {r.left, r.top, r.right, r.top + thickness}, colour, alpha);
    fillRect(s, {r.left, r.bottom - thickness, r.right, r.bottom}, colour, alpha);
    // The sides start below the top bar and end above the bottom bar, so the corners are not
    // blended twice when alpha is below 255.
    fillRect(s, {r.left, r.top + thickness, r.left + thickness, r.bottom - thickness}, colour,
             alpha);
    fillRect(s, {r.right - thickness, r.top + thickness, r.right, r.bottom - thickness}, colour,
             alpha);
}

// Finds each pixel's signed distance to the rounded outline and picks border or fill from it. An
// alpha of 0 leaves the inside untouched and draws just the frame.
void roundedPanel(Surface& s, const Rect& r, int radius, std::uint32_t colour, int alpha,
                  std::uint32_t border, int borderAlpha) {
    const Rect c = r.intersect(s.bounds());
    for (int y = c.top; y < c.bottom; ++y) {
        for (int x = c.left; x < c.right; ++x) {
            // Distance outside the inner rectangle whose corners are rounded.
            const double qx = std::max(
                {double(r.left + radius) - (x + 0.5), (x + 0.5) - double(r.right - radius), 0.0});
            const double qy = std::max(
                {double(r.top + radius) - (y + 0.5), (y + 0.5) - double(r.bottom - radius), 0.0});
            const double d = std::sqrt(qx * qx + qy * qy) - radius; // < 0 inside
            if (d > 0.5) continue;
            const double cover = std::clamp(0.5 - d, 0.0, 1.0);
            // On a straight left side the pixel centres lie at -0.5, -1.5 and -2.5, so the first
            // two columns take the border and the third the fill. The deepest distance is -radius,
            // so a radius below 2 would paint the whole panel in the border colour.
            const bool edge = d > -2.0;
            blendPixel(s, x, y, edge ? border : colour, int((edge ? borderAlpha : alpha) * cover));
        }
    }
}

// Coverage falls from 1 to 0 across one pixel around the radius, and a pixel centred exactly on it
// gets half the alpha. The box is widened by 1 to take in that soft edge.
void disc(Surface& s, double cx, double cy, double radius, std::uint32_t colour, int alpha) {
    const int x0 = int(std::floor(cx - radius - 1)), x1 = int(std::ceil(cx + radius + 1));
    const int y0 = int(std::floor(cy - radius - 1)), y1 = int(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
            if (cover > 0) blendPixel(s, x, y, colour, int(alpha * cover));
        }
}

// Alpha falls with the square of the remaining distance: full at the centre, a quarter at half the
// radius and 0 at the rim, so the box needs no extra margin.
void glow(Surface& s, double cx, double cy, double radius, std::uint32_t colour, int alpha) {
    const int x0 = int(std::floor(cx - radius)), x1 = int(std::ceil(cx + radius));
    const int y0 = int(std::floor(cy - radius)), y1 = int(std::ceil(cy + radius));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d < 1.0) blendPixel(s, x, y, colour, int(alpha * (1.0 - d) * (1.0 - d)));
        }
}

void ring(Surface& s, double cx, double cy, double radius, double width, std::uint32_t colour,
          int alpha) {
    const double outer = radius + width / 2, inner = radius - width / 2;
    const int x0 = int(std::floor(cx - outer - 1)), x1 = int(std::ceil(cx + outer + 1));
    const int y0 = int(std::floor(cy - outer - 1)), y1 = int(std::ceil(cy + outer + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The nearer of the two edges decides the coverage. With radius 20 and width 4 the
            // band runs from 18 to 22: distance 20 is fully covered, 22 gets half and 17.5
            // nothing.
            const double cover = std::clamp(std::min(outer - d, d - inner) + 0.5, 0.0, 1.0);
            if (cover > 0) blendPixel(s, x, y, colour, int(alpha * cover));
        }
}

// Measures the distance from each pixel to the nearest point of the segment, which gives round
// ends. A pixel is blended at most once per call, so a translucent line has even strength along
// its length.
void line(Surface& s, double x0, double y0, double x1, double y1, double width,
          std::uint32_t colour, int alpha) {
    const double half = width / 2;
    const int minX = int(std::floor(std::min(x0, x1) - half - 1)),
              maxX = int(std::ceil(std::max(x0, x1) + half + 1));
    const int minY = int(std::floor(std::min(y0, y1) - half - 1)),
              maxY = int(std::ceil(std::max(y0, y1) + half + 1));
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = std::max(minY, 0); y <= std::min(maxY, s.height() - 1); ++y)
        for (int x = std::max(minX, 0); x <= std::min(maxX, s.width() - 1); ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // Clamping t holds the nearest point between the two ends. When both ends coincide, t
            // stays 0 and the line becomes a dot as wide as the line.
            const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(px - t * dx, py - t * dy);
            const double cover = std::clamp(half - d + 0.5, 0.0, 1.0);
            if (cover > 0) blendPixel(s, x, y, colour, int(alpha * cover));
        }
}

void triangle(Surface& s, double x0, double y0, double x1, double y1, double x2, double y2,
              std::uint32_t colour, int alpha) {
    const int minX = std::max(0, int(std::floor(std::min({x0, x1, x2}))));
    const int maxX = std::min(s.width() - 1, int(std::ceil(std::max({x0, x1, x2}))));
    const int minY = std::max(0, int(std::floor(std::min({y0, y1, y2}))));
    const int maxY = std::min(s.height() - 1, int(std::ceil(std::max({y0, y1, y2}))));
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const double area = edge(x0, y0, x1, y1, x2, y2);
    // Points on one line enclose nothing, and the divisions below need a nonzero area.
    if (area == 0) return;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // Dividing by the signed area makes the three weights positive inside for either
            // winding order. Edges are hard, with no partial coverage, and a pixel centre exactly
            // on an edge counts as inside.
            const double w0 = edge(x1, y1, x2, y2, px, py) / area;
            const double w1 = edge(x2, y2, x0, y0, px, py) / area;
            const double w2 = edge(x0, y0, x1, y1, px, py) / area;
            if (w0 >= 0 && w1 >= 0 && w2 >= 0) blendPixel(s, x, y, colour, alpha);
        }
}

void specks(Surface& s, const Rect& r, int count, std::uint32_t colour, Random& random) {
    // An empty rectangle would make the remainders below divide by zero.
    if (r.empty()) return;
    for (int i = 0; i < count; ++i) {
        // Each speck takes four random numbers in a fixed order: x, y, alpha and the one-in-five
        // choice of a small cross. Adding or moving a draw changes every later speck, and whatever
        // else uses the same generator afterwards.
        const int x = r.left + random.next() % r.width();
        const int y = r.top + random.next() % r.height();
        const int a = 80 + random.next() % 176;
        blendPixel(s, x, y, colour, a);
        if (random.next() % 5 == 0) {
            blendPixel(s, x + 1, y, colour, a / 3);
            blendPixel(s, x - 1, y, colour, a / 3);
            blendPixel(s, x, y + 1, colour, a / 3);
            blendPixel(s, x, y - 1, colour, a / 3);
        }
    }
}

TextPainter::TextPainter()
    : font_(library_), gothic_(sjis::fromUtf8("ＭＳ Ｐゴシック")),
      mincho_(sjis::fromUtf8("ＭＳ 明朝")) {
    font_.setFace(gothic_);
}

// The face stays in force for later draw() and measure() calls until it is changed again.
void TextPainter::setMincho(bool mincho) {
    font_.setFace(mincho ? mincho_ : gothic_);
}

int TextPainter::draw(Surface& s, int x, int y, std::string_view utf8, int size,
                      std::uint32_t colour, Shadow shadow, int alpha) {
    // The shadow goes first so that the text covers it, 2 pixels right and down at three quarters
    // of the alpha. Its width is ignored, so the result is the advance of the text alone.
    if (shadow == Shadow::On)
        (void)run(&s, x + 2, y + 2, utf8, size, rgb(0, 0, 0), Shadow::Off, alpha * 3 / 4);
    return run(&s, x, y, utf8, size, colour, Shadow::Off, alpha);
}

int TextPainter::measure(std::string_view utf8, int size) {
    // Without a surface run() paints nothing but advances the pen just as in drawing, so the
    // measured and drawn widths agree.
    return run(nullptr, 0, 0, utf8, size, 0, Shadow::Off, 0);
}

void TextPainter::centred(Surface& s, const Rect& r, std::string_view utf8, int size,
                          std::uint32_t colour, Shadow shadow, int alpha) {
    // The font size stands for the text height: size 18 in a box 42 high starts 12 below its top.
    // Text wider than the box sticks out equally on both sides.
    const int w = measure(utf8, size);
    draw(s, r.left + (r.width() - w) / 2, r.top + (r.height() - size) / 2, utf8, size, colour,
         shadow, alpha);
}

// Draws or measures one line with y as its top, and returns the pen's advance in pixels. The
// height is set before the ascent is read, because the metrics depend on it.
int TextPainter::run(Surface* s, int x, int y, std::string_view utf8, int size,
                     std::uint32_t colour, Shadow, int alpha) {
    font_.setHeight(size);
    const std::string text = sjis::fromUtf8(utf8);
    // A surplus of question marks reveals characters that the conversion had to replace. Counting
    // bytes works because neither a Shift-JIS trail byte nor a UTF-8 multibyte sequence contains
    // 0x3F. The text is still drawn, and the string is kept for the caller to report.
    if (std::count(text.begin(), text.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
        unconvertible_.emplace_back(utf8);
    const int ascent = font_.textMetrics().ascent;
    int pen = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int code = std::uint8_t(text[i]);
        // A lead byte joins the next byte into one code, so 0x82 0xA0 becomes 0x82A0. At the end
        // of the string it stands alone, so nothing is read past the end.
        if (sjis::isLeadByte(std::uint8_t(code)) && i + 1 < text.size())
            code = code << 8 | std::uint8_t(text[++i]);
        // The glyph comes before its metrics, since glyphMetrics() takes no code and has to follow
        // the lookup.
        const std::uint8_t* bits = font_.glyph(code);
        const font::GlyphMetrics& m = font_.glyphMetrics();
        if (bits && s) {
            const int gx = pen + m.originX, gy = y + ascent - m.originY;
            for (int row = 0; row < m.blackBoxHeight; ++row)
                for (int col = 0; col < m.blackBoxWidth; ++col) {
                    const int cover = bits[row * m.pitch + col];
                    if (cover) blendPixel(*s, gx + col, gy + row, colour, cover * alpha / 255);
                }
        }
        // Without a usable advance, single-byte codes move half the size and double-byte codes the
        // full size: 8 or 16 at size 16.
        pen += m.advanceX > 0 ? m.advanceX : (code < 256 ? size / 2 : size);
    }
    return pen - x;
}

std::string pngBytes(const Surface& s) {
    // The engine's writer goes to a file (through a temporary, a flush to
    // disk and a rename); the bytes are read back from there. Memory-backed
    // /dev/shm, where it exists, makes the flush free.
    std::ostringstream name;
    // The process id and the surface's address keep the name apart from those of other running
    // builds and of other surfaces alive at the same time.
    name << "quilla-demo-" << long(::getpid()) << "-" << static_cast<const void*>(&s) << ".png";
    std::error_code ec;
    std::filesystem::path dir = "/dev/shm";
    if (!std::filesystem::is_directory(dir, ec) || ::access(dir.c_str(), W_OK) != 0)
        dir = std::filesystem::temp_directory_path();
    const std::filesystem::path path = dir / name.str();
    // The empty result signals failure; DemoArchives::add() turns it into an error line.
    if (!SaveAsPng(s, path)) return {};
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(path, ec);
    return bytes;
}

} // namespace quilla::demo

namespace quilla::demo {

// Averages the block of source pixels behind each target pixel, one byte channel at a time. An
// unsuitable source or size gives back the blank surface.
Surface shrink(const Surface& source, int width, int height) {
    Surface out = blank(width, height);
    if (!source.is32() || width <= 0 || height <= 0) return out;
    for (int y = 0; y < height; ++y) {
        // Integer bounds let neighbouring blocks meet without gaps or overlap when shrinking: 5
        // rows into 2 gives rows 0 to 1 and 2 to 4. The maximum keeps at least one row per block,
        // so the division by n stays valid even when enlarging.
        const int y0 = y * source.height() / height,
                  y1 = std::max(y0 + 1, (y + 1) * source.height() / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * source.width() / width,
                      x1 = std::max(x0 + 1, (x + 1) * source.width() / width);
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint32_t p = source.row32(sy)[sx];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFF;
                }
            const std::uint64_t n = std::uint64_t(y1 - y0) * std::uint64_t(x1 - x0);
            std::uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= std::uint32_t(sum[c] / n) << (8 * c);
            out.row32(y)[x] = p;
        }
    }
    return out;
}

} // namespace quilla::demo
