/*
 * Compares the overlay, screen and colour-adjustment kernels, on each instruction set the
 * processor can run, with plain 64-bit or per-channel formulas. The row tests call the kernels
 * directly with varying starts and lengths, and the last two go through Surface, which adds the
 * weight calculation and the choice of filter row. The filters work in place, so each check starts
 * from a fresh copy of a base that also supplies the expected pixels. Random data comes from fixed
 * seeds, so a failure can be repeated.
 */
#include "SurfaceTestUtil.h"

#include "media/surface/FilterKernels.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

namespace quilla {
namespace {

using filter::Isa;

// The filter formulas written out plainly, one channel at a time, in 64 bits.
int referenceOverlay(int p, int f) {
    // Dark and light halves use mirrored products, each rounded up before doubling. For p = 100, f
    // = 200 the result is 2 * (20255 / 256) = 158; for p = 128, f = 0 it is 255 - 2 * 127 = 1.
    if (p < 128) return 2 * ((p * f + 255) / 256);
    return 255 - 2 * (((255 - p) * (255 - f) + 255) / 256);
}

int referenceScreen(int p, int f) {
    // Starting from 254 keeps the result in 0..254: two black inputs give 254 - 65025 / 256 = 0,
    // and white gives 254, never 255.
    return 254 - ((255 - p) * (255 - f)) / 256;
}

// Applies `combine` to the colour channels of a non-transparent pixel.
template <typename Combine>
std::uint32_t perChannel(std::uint32_t p, std::uint32_t f, Combine combine) {
    // A fully transparent pixel comes back whole, including whatever colour bytes it holds.
    if ((p >> 24) == 0) return p;
    std::uint32_t out = p & 0xFF000000u;
    // Stops before shift 24, so the filter's alpha is never read and the pixel keeps its own.
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::uint32_t(combine(int(p >> shift & 0xFF), int(f >> shift & 0xFF))) << shift;
    return out;
}

std::uint32_t referenceRamp(bool overlay, std::uint32_t p, std::uint32_t f) {
    return overlay ? perChannel(p, f, referenceOverlay) : perChannel(p, f, referenceScreen);
}

std::int64_t floorShift16(std::int64_t v) {
    // Matches an arithmetic right shift by 16, which rounds toward minus infinity: -1 gives
    // -(65536 / 65536) = -1, where plain division would give 0.
    return v >= 0 ? v / 65536 : -((-v + 65535) / 65536);
}

// Channel weights in 65536ths: aR, aG and aB are what each source channel adds to all three
// results, and k is the extra share a channel gives to itself. The 64-bit fields leave room for
// values beyond the range of the 32-bit kernels.
struct Weights64 {
    std::int64_t aR, aG, aB, k;
};

// Steps 1 and 2 of the colour adjustment: the saturation factor and the
// three channel weights, with floor division where the shift is arithmetic.
Weights64 referenceWeights(int saturation, int value) {
    const std::int64_t s = std::clamp(saturation + 100, 0, 200);
    // Saturation 0 gives k = 65536, which is exactly one, and e = 0. Above zero e turns negative,
    // which is why the weights need floor rounding.
    const std::int64_t k = s * 65536 / 100;
    const std::int64_t e = 65536 - k;
    // The value is added to every weight, so it brightens in proportion to r + g + b: value 50
    // adds 12800, and the pixel (200, 100, 50) gains 350 * 12800 / 65536 = 68 per channel.
    const std::int64_t v = std::int64_t(value) * 256;
    // The three constants add up to 65536, so a grey pixel keeps its level when saturation is
    // removed.
    return {floorShift16(e * 19595) + v, floorShift16(e * 38470) + v, floorShift16(e * 7471) + v,
            k};
}

std::uint32_t referenceHsv(std::uint32_t p, const Weights64& w) {
    if ((p >> 24) == 0) return p;
    const std::int64_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    const auto limit = [](std::int64_t v) {
        return std::uint32_t(std::clamp<std::int64_t>(v, 0, 255));
    };
    // The sum is shifted once, after all products are added; shifting each product separately
    // would lose up to one step per term. With k = 0 the three sums are equal, and (200, 100, 50)
    // becomes 8139550 / 65536 = 124 in each channel.
    const std::uint32_t r2 = limit(floorShift16(r * (w.aR + w.k) + g * w.aG + b * w.aB));
    const std::uint32_t g2 = limit(floorShift16(r * w.aR + g * (w.aG + w.k) + b * w.aB));
    const std::uint32_t b2 = limit(floorShift16(r * w.aR + g * w.aG + b * (w.aB + w.k)));
    return (p & 0xFF000000u) | r2 << 16 | g2 << 8 | b2;
}

// The paths this processor can run; a path it cannot run would silently
// test the one below it again.
std::vector<Isa> runnablePaths() {
    std::vector<Isa> out;
    for (Isa isa : {Isa::Scalar, Isa::Sse2, Isa::Avx2})
        if (blend::usable(isa) == isa) out.push_back(isa);
    return out;
}

// Random pixels with the edge values mixed in: transparent pixels, the
// overlay's 127/128 split, black, white and alpha 1.
std::vector<std::uint32_t> randomRow(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> row(size);
    const std::uint32_t specials[] = {0x00FFFFFF, 0x00000000, 0xFF7F7F7F, 0xFF808080,
                                      0x01000000, 0xFFFFFFFF, 0x80FF0080, 0x7F00FF7F};
    // About one pixel in four is taken from the edge values, so they turn up both inside full
    // registers and in the tails.
    for (std::uint32_t& p : row)
        p = rng() % 4 == 0 ? specials[rng() % std::size(specials)] : rng();
    return row;
}

const int kOffsets[] = {0, 1, 2, 3, 5};
// Counts sit on and beside multiples of 4 and 8 pixels, the 128-bit and 256-bit register sizes.
// The furthest row ends at pixel 5 + 101 = 106, which leaves spare pixels in a 128-pixel row to
// reveal an overrun.
const int kCounts[] = {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 64, 101};

// Within each channel both the pixel and the filter run through all 256 values, so all 65536 pairs
// are tried on each path.
TEST(FilterKernels, RampRowsMatchTheFormulaForEveryPixelAndFilterValue) {
    // Row of all 256 channel values (each channel takes a different
    // permutation of them), tried against every filter value.
    std::vector<std::uint32_t> all(256);
    // The alpha is 1 for the first entry and 128..255 for the others; a zero alpha would make the
    // kernel skip the pixel and leave that value untested.
    for (std::uint32_t p = 0; p < 256; ++p)
        all[p] =
            (p == 0 ? 0x01u : 0xFFu - (p & 0x7F)) << 24 | (p ^ 0x5A) << 16 | (255 - p) << 8 | p;
    for (Isa isa : runnablePaths())
        for (bool overlay : {true, false})
            for (std::uint32_t f = 0; f < 256; ++f) {
                // The filter's alpha must play no part: vary it with f.
                const std::uint32_t filterColour =
                    (f * 37 & 0xFF) << 24 | (f ^ 0xC3) << 16 | (255 - f) << 8 | f;
                std::vector<std::uint32_t> row = all;
                if (overlay)
                    filter::overlayRow(isa, row.data(), int(row.size()), filterColour);
                else
                    filter::screenRow(isa, row.data(), int(row.size()), filterColour);
                for (std::size_t i = 0; i < row.size(); ++i)
                    ASSERT_EQ(row[i], referenceRamp(overlay, all[i], filterColour))
                        << "isa " << int(isa) << (overlay ? " overlay" : " screen") << " f " << f
                        << " p " << i;
            }
}

TEST(FilterKernels, RampRowsMatchTheFormulaAtAnyStartAndLength) {
    const std::vector<std::uint32_t> base = randomRow(128, 7);
    const std::uint32_t filters[] = {0x00000000, 0xFFFFFFFF, 0x12805AF0, 0xA07F80C0};
    for (Isa isa : runnablePaths())
        for (bool overlay : {true, false})
            for (std::uint32_t f : filters)
                for (int offset : kOffsets)
                    for (int count : kCounts) {
                        std::vector<std::uint32_t> row = base;
                        std::uint32_t* start = row.data() + offset;
                        if (overlay)
                            filter::overlayRow(isa, start, count, f);
                        else
                            filter::screenRow(isa, start, count, f);
                        // Walks the whole row, because pixels before the offset and after the
                        // count must still equal the base.
                        for (std::size_t i = 0; i < row.size(); ++i) {
                            const bool inside = int(i) >= offset && int(i) < offset + count;
                            ASSERT_EQ(row[i], inside ? referenceRamp(overlay, base[i], f) : base[i])
                                << "isa " << int(isa) << " offset " << offset << " count " << count
                                << " pixel " << i;
                        }
                    }
}

// Saturation and value pairs across the callers' range and out to the
// widest values the 32-bit kernels accept.
const std::pair<int, int> kHsvSettings[] = {{0, 0},        {-100, 0},   {100, 0},     {0, 50},
                                            {20, -10},     {-30, 5},    {-73, 91},    {100, 100},
                                            {-100, 100},   {100, -100}, {-100, -100}, {100, 1000},
                                            {-100, -1000}, {-500, 300}, {40, -1000},  {100, -1000}};

TEST(FilterKernels, HsvRowsMatchTheFormulaAtAnyStartAndLength) {
    const std::vector<std::uint32_t> base = randomRow(128, 11);
    for (Isa isa : runnablePaths())
        for (auto [saturation, value] : kHsvSettings) {
            const Weights64 w = referenceWeights(saturation, value);
            // Narrowing to 32 bits loses nothing for these settings: the largest magnitude is
            // -256000 - 38470 = -294470, at saturation 100 and value -1000.
            const filter::HsvWeights weights{std::int32_t(w.aR), std::int32_t(w.aG),
                                             std::int32_t(w.aB), std::int32_t(w.k)};
            for (int offset : kOffsets)
                for (int count : kCounts) {
                    std::vector<std::uint32_t> row = base;
                    filter::hsvRow(isa, row.data() + offset, count, weights);
                    for (std::size_t i = 0; i < row.size(); ++i) {
                        const bool inside = int(i) >= offset && int(i) < offset + count;
                        ASSERT_EQ(row[i], inside ? referenceHsv(base[i], w) : base[i])
                            << "isa " << int(isa) << " saturation " << saturation << " value "
                            << value << " offset " << offset << " count " << count << " pixel "
                            << i;
                    }
                }
        }
}

TEST(FilterKernels, AdjustHsvMatchesTheFormulaOnWholeSurfaces) {
    // Odd widths put later rows at unaligned addresses; values past 1000 take
    // the wide arithmetic.
    std::vector<std::pair<int, int>> settings(std::begin(kHsvSettings), std::end(kHsvSettings));
    settings.insert(settings.end(), {{0, 1001}, {50, -1001}, {-100, 5000}, {100, -5000}});
    for (int width : {1, 7, 8, 9, 33, 800}) {
        const Surface base = test::randomSurface(width, 3, 100u + unsigned(width));
        for (auto [saturation, value] : settings) {
            Surface s;
            ASSERT_TRUE(s.CopyFrom(base));
            // The hue of 45 has no counterpart in the reference, so the test also fails if hue
            // starts to affect the result.
            ASSERT_TRUE(s.AdjustHsv(45, saturation, value));
            const Weights64 w = referenceWeights(saturation, value);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(s.GetPixelRaw(x, y), referenceHsv(base.GetPixelRaw(x, y), w))
                        << "width " << width << " saturation " << saturation << " value " << value
                        << " at " << x << "," << y;
        }
    }
}

// The ramp a filter stands for: a picture-high column when the filter is
// shorter (its first column at the bottom, the top-left colour at alpha 255
// above), otherwise the filter's first column.
std::vector<std::uint32_t> referenceRampColumn(const Surface& filter, int pictureHeight) {
    std::vector<std::uint32_t> column;
    for (int y = 0; y < filter.height(); ++y)
        column.push_back(filter.GetPixelRaw(0, y));
    // Extends the filter at the top only: a 5-row filter for a 20-row picture gets 15 filler rows
    // first, and its own rows line up with the picture's bottom.
    if (filter.height() < pictureHeight)
        column.insert(column.begin(), std::size_t(pictureHeight - filter.height()),
                      filter.GetPixelRaw(0, 0) | 0xFF000000u);
    return column;
}

TEST(FilterKernels, RampFiltersPickTheRightFilterRowForEveryPlacement) {
    // A 13 x 20 picture against filters shorter, as tall and taller, placed
    // over the whole picture or at screen rows that put it inside, across and
    // outside the filter.
    constexpr int kWidth = 13, kHeight = 20;
    const Surface base = test::randomSurface(kWidth, kHeight, 5);
    // Width 3 fills the other columns with unrelated colours, so reading any column but the first
    // shows up as a mismatch.
    for (int filterHeight : {1, 5, kHeight - 1, kHeight, kHeight + 7, 600, 630})
        for (int filterWidth : {1, 3}) {
            const Surface filter = test::randomSurface(filterWidth, filterHeight,
                                                       unsigned(filterHeight * 4 + filterWidth));
            const std::vector<std::uint32_t> ramp = referenceRampColumn(filter, kHeight);
            // Every negative screen row means the same placement, so -1 and -7 must agree. Both
            // filters return true even when the picture misses the filter completely.
            for (int screenRow : {-1, -7, 0, 10, 300, 580, 583, 590, 599, 600, 700})
                for (bool overlay : {true, false}) {
                    Surface picture;
                    ASSERT_TRUE(picture.CopyFrom(base));
                    ASSERT_TRUE(overlay ? picture.OverlayFilter(filter, screenRow)
                                        : picture.ScreenFilter(filter, screenRow));
                    const int rampHeight = int(ramp.size());
                    // A negative screen row aligns the two bottoms; otherwise the ramp's bottom
                    // sits at screen row 600. A 20-row ramp with screenRow 590 starts at ramp row
                    // 10, so ten picture rows are filtered and the rest are past its end; with
                    // screenRow 300 it starts at -280 and nothing changes.
                    const int firstRow =
                        screenRow < 0 ? rampHeight - kHeight : rampHeight + screenRow - 600;
                    for (int y = 0; y < kHeight; ++y) {
                        const int t = firstRow + y;
                        for (int x = 0; x < kWidth; ++x) {
                            const std::uint32_t p = base.GetPixelRaw(x, y);
                            const std::uint32_t expected =
                                t < 0 || t >= rampHeight
                                    ? p
                                    : referenceRamp(overlay, p, ramp[std::size_t(t)]);
                            ASSERT_EQ(picture.GetPixelRaw(x, y), expected)
                                << (overlay ? "overlay" : "screen") << " filter " << filterWidth
                                << "x" << filterHeight << " screenRow " << screenRow << " at " << x
                                << "," << y;
                        }
                    }
                }
        }
}

} // namespace
} // namespace quilla
