#include "media/surface/BlendKernels.h"
#include "media/surface/Surface.h"

#include <algorithm>
#include <cstring>

namespace quilla {

namespace {

// Where a blend reads and writes once both surfaces are clipped.
struct BlitArea {
    int sourceX = 0, sourceY = 0;
    int destX = 0, destY = 0;
    int width = 0, height = 0;
};

// The clipping shared by the alpha blends and the keyed copy. A negative
// destination position moves the source rectangle's start instead; a
// negative source start moves the destination position; then the rectangle
// is cut to both surfaces. False when nothing is left to draw.
bool clipBlit(const Surface& dest, const Surface& source, Rect r, int x, int y, BlitArea& out) {
    if (!dest.is32() || !source.is32()) return false;
    const int destW = dest.width(), destH = dest.height();
    // Wholly left of or above the destination, or starting beyond it.
    if (x >= destW || y >= destH) return false;
    if (std::int64_t(x) + r.width() <= 0 || std::int64_t(y) + r.height() <= 0) return false;
    if (x < 0) {
        r.left -= x;
        x = 0;
    }
    if (y < 0) {
        r.top -= y;
        y = 0;
    }
    if (r.left < 0) {
        x -= r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        y -= r.top;
        r.top = 0;
    }
    if (x >= destW || y >= destH) return false;
    r.right = std::min({r.right, source.width(), r.left + (destW - x)});
    r.bottom = std::min({r.bottom, source.height(), r.top + (destH - y)});
    if (r.empty()) return false;
    out = {r.left, r.top, x, y, r.width(), r.height()};
    return true;
}

template <typename RowFn>
void forEachRow(Surface& dest, const Surface& source, const BlitArea& a, RowFn&& fn) {
    for (int i = 0; i < a.height; ++i)
        fn(dest.row32(a.destY + i) + a.destX, source.row32(a.sourceY + i) + a.sourceX, a.width);
}

} // namespace

void Surface::AlphaBlit(const Surface& source, const Rect& sourceRect, int x, int y) {
    BlitArea a;
    if (!clipBlit(*this, source, sourceRect, x, y, a)) return;
    forEachRow(*this, source, a,
               [](std::uint32_t* d, const std::uint32_t* s, int n) { blend::alphaRow(d, s, n); });
}

void Surface::BlendWithOpacity(const Surface& source, const Rect& sourceRect, int x, int y,
                               int opacity) {
    if (opacity >= 255) {
        AlphaBlit(source, sourceRect, x, y);
        return;
    }
    if (opacity <= 0) return;
    BlitArea a;
    if (!clipBlit(*this, source, sourceRect, x, y, a)) return;
    forEachRow(*this, source, a, [opacity](std::uint32_t* d, const std::uint32_t* s, int n) {
        blend::opacityRow(d, s, n, opacity);
    });
}

void Surface::KeyedCopy(const Surface& source, const Rect& sourceRect, int x, int y,
                        int /*opacity*/) {
    BlitArea a;
    if (!clipBlit(*this, source, sourceRect, x, y, a)) return;
    forEachRow(*this, source, a,
               [](std::uint32_t* d, const std::uint32_t* s, int n) { blend::keyedRow(d, s, n); });
}

void Surface::MaxBlend(const Surface& source, const Rect& sourceRect, int x, int y, int opacity) {
    // Clipped to the destination's real size, which for the screen is the
    // 800 x 600 the effects assume.
    BlitArea a;
    if (!clipBlit(*this, source, sourceRect, x, y, a)) return;
    std::uint32_t scaled[256];
    for (std::uint32_t v = 0; v < 256; ++v)
        scaled[v] =
            opacity >= 255 ? v << 24 : (std::uint32_t(v * std::max(opacity, 0)) / 255) << 24;
    forEachRow(*this, source, a, [&scaled](std::uint32_t* d, const std::uint32_t* s, int n) {
        for (int i = 0; i < n; ++i) {
            const std::uint32_t alpha = scaled[s[i] >> 24];
            if (alpha == 0) continue;
            const std::uint32_t value = (s[i] & 0x00FFFFFFu) | alpha;
            if (value > d[i]) d[i] = value;
        }
    });
}

} // namespace quilla
