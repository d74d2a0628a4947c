#include "media/surface/Surface.h"

#include "media/surface/FilterKernels.h"

#include <algorithm>
#include <array>

namespace quilla {

namespace {

inline std::uint32_t clampChannel(std::int64_t v) {
    return std::uint32_t(std::clamp<std::int64_t>(v, 0, 255));
}

using RowKernel = void (*)(std::uint32_t*, int, std::uint32_t);

// Combines every non-transparent picture pixel with the filter colour of its
// row through `kernel`. The picture keeps its alpha.
bool applyRampFilter(Surface& picture, const Surface& filter, int screenRow, RowKernel kernel) {
    if (!picture.is32() || !filter.is32()) return false;
    const int height = picture.height();
    // A filter shorter than the picture is stretched upward: its column sits
    // at the bottom of a picture-high ramp and the rows above repeat its
    // top-left colour. The ramp is read in place rather than built; only the
    // filter's colour channels matter, so the alpha those rows would get
    // plays no part.
    const int rampHeight = std::max(filter.height(), height);
    const int padding = rampHeight - filter.height();
    const int firstRow = screenRow < 0 ? rampHeight - height : rampHeight + screenRow - 600;
    for (int y = 0; y < height; ++y) {
        const int t = firstRow + y;
        // Rows that fall outside the ramp are left as they are.
        if (t < 0 || t >= rampHeight) continue;
        const std::uint32_t f = t < padding ? filter.row32(0)[0] : filter.row32(t - padding)[0];
        kernel(picture.row32(y), picture.width(), f);
    }
    return true;
}

// Recolours with the six per-channel product tables in 64 bits, for weights
// too large for the 32-bit row kernels.
void recolourWide(Surface& surface, std::int64_t aR, std::int64_t aG, std::int64_t aB,
                  std::int64_t k) {
    std::array<std::int64_t, 256> rW, gW, bW, rK, gK, bK;
    for (int c = 0; c < 256; ++c) {
        rW[std::size_t(c)] = c * aR;
        gW[std::size_t(c)] = c * aG;
        bW[std::size_t(c)] = c * aB;
        rK[std::size_t(c)] = c * (aR + k);
        gK[std::size_t(c)] = c * (aG + k);
        bK[std::size_t(c)] = c * (aB + k);
    }
    for (int y = 0; y < surface.height(); ++y) {
        std::uint32_t* p = surface.row32(y);
        for (int x = 0; x < surface.width(); ++x) {
            const std::uint32_t px = p[x];
            if ((px >> 24) == 0) continue;
            const std::size_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            const std::int64_t r2 = (rK[r] + gW[g] + bW[b]) >> 16;
            const std::int64_t g2 = (rW[r] + gK[g] + bW[b]) >> 16;
            const std::int64_t b2 = (rW[r] + gW[g] + bK[b]) >> 16;
            p[x] = (px & 0xFF000000u) | (clampChannel(r2) << 16) | (clampChannel(g2) << 8) |
                   clampChannel(b2);
        }
    }
}

} // namespace

bool Surface::AdjustHsv(int /*hue*/, int saturation, int value) {
    if (!valid_) return false;
    if (bitsPerPixel_ != 32) return true;
    // 16.16 fixed point: k scales each channel's distance from the luminance
    // grey, e is what remains for the grey, V shifts the brightness. The
    // weights are taken in 64 bits: e x 38470 alone passes 32 bits once the
    // saturation drops below -50.
    const int s = std::clamp(saturation + 100, 0, 200);
    const std::int64_t k = (s * 65536) / 100;
    const std::int64_t e = 65536 - k;
    const std::int64_t v = std::int64_t(std::clamp(value, -(1 << 20), 1 << 20)) * 256;
    const std::int64_t aR = ((e * 19595) >> 16) + v;
    const std::int64_t aG = ((e * 38470) >> 16) + v;
    const std::int64_t aB = ((e * 7471) >> 16) + v;
    // Callers pass -100..100. Up to 1000 the weights, times 255, sum to less
    // than 2^31 (at most 255 x 964608), so the 32-bit row kernels are exact; a
    // wild script value takes the 64-bit tables and saturates instead of
    // overflowing.
    if (value < -1000 || value > 1000) {
        recolourWide(*this, aR, aG, aB, k);
        return true;
    }
    // Saturation 0 with value 0 is the identity (k = 65536, no grey part).
    if (k == 65536 && v == 0) return true;
    const filter::HsvWeights weights{std::int32_t(aR), std::int32_t(aG), std::int32_t(aB),
                                     std::int32_t(k)};
    // Rows follow each other without gaps: one run covers the surface.
    filter::hsvRow(row32(0), width_ * height_, weights);
    return true;
}

bool Surface::OverlayFilter(const Surface& filter, int screenRow) {
    return applyRampFilter(*this, filter, screenRow, filter::overlayRow);
}

bool Surface::ScreenFilter(const Surface& filter, int screenRow) {
    return applyRampFilter(*this, filter, screenRow, filter::screenRow);
}

void Surface::AverageWith(const Surface& source) {
    if (!is32() || !source.is32()) return;
    const int w = std::min(width_, source.width_), h = std::min(height_, source.height_);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* d = row32(y);
        const std::uint32_t* s = source.row32(y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = d[x], b = s[x];
            if (a != b) d[x] = (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu);
        }
    }
}

} // namespace quilla
