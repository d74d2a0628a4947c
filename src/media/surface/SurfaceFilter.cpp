#include "media/surface/Surface.h"

#include <algorithm>
#include <array>

namespace quilla {

namespace {

inline std::uint32_t clampChannel(std::int64_t v) {
    return std::uint32_t(std::clamp<std::int64_t>(v, 0, 255));
}

int overlayChannel(int p, int f) {
    if (p < 128) return 2 * ((p * f + 255) >> 8);
    return 255 - 2 * (((255 - p) * (255 - f) + 255) >> 8);
}

// White stays 254 here: the darkening term is subtracted from 254.
int screenChannel(int p, int f) {
    return 254 - (((255 - p) * (255 - f)) >> 8);
}

// Combines every non-transparent picture pixel with the filter colour of its
// row, channel by channel through `combine`. The picture keeps its alpha.
template <int (*combine)(int, int)>
bool applyRampFilter(Surface& picture, const Surface& filter, int screenRow) {
    if (!picture.is32() || !filter.is32()) return false;
    const int height = picture.height();
    const Surface* ramp = &filter;
    Surface extended;
    if (filter.height() < height) {
        // A short filter is stretched upward: its column sits at the bottom of
        // a picture-high column and the rows above repeat its top-left colour.
        if (!extended.Create(1, height, 32)) return false;
        const std::uint32_t top = filter.row32(0)[0] | 0xFF000000u;
        for (int y = 0; y < height - filter.height(); ++y)
            extended.row32(y)[0] = top;
        (void)extended.Copy(filter, 0, height - filter.height());
        ramp = &extended;
    }
    const int firstRow = screenRow < 0 ? ramp->height() - height : ramp->height() + screenRow - 600;
    for (int y = 0; y < height; ++y) {
        const int t = firstRow + y;
        // Rows that fall outside the ramp are left as they are.
        if (t < 0 || t >= ramp->height()) continue;
        const std::uint32_t f = ramp->row32(t)[0];
        const int fb = int(f & 0xFF), fg = int((f >> 8) & 0xFF), fr = int((f >> 16) & 0xFF);
        std::uint32_t* row = picture.row32(y);
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t p = row[x];
            if ((p >> 24) == 0) continue;
            row[x] = (p & 0xFF000000u) | (clampChannel(combine(int((p >> 16) & 0xFF), fr)) << 16) |
                     (clampChannel(combine(int((p >> 8) & 0xFF), fg)) << 8) |
                     clampChannel(combine(int(p & 0xFF), fb));
        }
    }
    return true;
}

// Recolours with the six per-channel product tables; T is wide enough for the
// sums of three products.
template <typename T>
void recolour(Surface& surface, std::int64_t aR, std::int64_t aG, std::int64_t aB, std::int64_t k) {
    std::array<T, 256> rW, gW, bW, rK, gK, bK;
    for (int c = 0; c < 256; ++c) {
        rW[std::size_t(c)] = T(c * aR);
        gW[std::size_t(c)] = T(c * aG);
        bW[std::size_t(c)] = T(c * aB);
        rK[std::size_t(c)] = T(c * (aR + k));
        gK[std::size_t(c)] = T(c * (aG + k));
        bK[std::size_t(c)] = T(c * (aB + k));
    }
    for (int y = 0; y < surface.height(); ++y) {
        std::uint32_t* p = surface.row32(y);
        for (int x = 0; x < surface.width(); ++x) {
            const std::uint32_t px = p[x];
            if ((px >> 24) == 0) continue;
            const std::size_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            const T r2 = (rK[r] + gW[g] + bW[b]) >> 16;
            const T g2 = (rW[r] + gK[g] + bW[b]) >> 16;
            const T b2 = (rW[r] + gW[g] + bK[b]) >> 16;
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
    // Callers pass -100..100, for which three products fit 32 bits; a wild
    // script value takes the 64-bit tables and saturates instead of
    // overflowing.
    if (value >= -1000 && value <= 1000)
        recolour<std::int32_t>(*this, aR, aG, aB, k);
    else
        recolour<std::int64_t>(*this, aR, aG, aB, k);
    return true;
}

bool Surface::OverlayFilter(const Surface& filter, int screenRow) {
    return applyRampFilter<overlayChannel>(*this, filter, screenRow);
}

bool Surface::ScreenFilter(const Surface& filter, int screenRow) {
    return applyRampFilter<screenChannel>(*this, filter, screenRow);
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
