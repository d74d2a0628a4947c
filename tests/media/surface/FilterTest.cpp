/*
 * Checks the ramp filters, the colour adjustment and the averaging of surfaces with small examples
 * whose results can be worked out by hand. The placement tests go through screenedRows, which
 * filters a black picture one pixel wide, so each output row reveals which filter row was used.
 * The remaining tests cover refused surfaces, transparent pixels, neutral settings and areas of
 * different size.
 */
#include "SurfaceTestUtil.h"

namespace quilla {
namespace {

using test::filledSurface;
using test::makeSurface;
using test::randomSurface;

std::uint32_t rgb(int a, int r, int g, int b) {
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 |
           std::uint32_t(b);
}

// The overlay's green channel has p = 200, f = 100: 255 - 2 * ((55 * 155 + 255) / 256) = 255 - 68
// = 187. The screen's blue channel has p = 100, f = 200: 254 - 155 * 55 / 256 = 254 - 33 = 221.
TEST(Filter, OverlayAndScreenChannelExamples) {
    // One example per channel (red, green, blue) of a single pixel.
    struct Case {
        bool overlay;
        int p[3], f[3], expected[3];
    } cases[] = {
        {true, {100, 200, 128}, {200, 100, 0}, {158, 187, 1}},
        {false, {0, 255, 100}, {0, 255, 200}, {0, 254, 221}},
    };
    for (const Case& c : cases) {
        Surface picture = filledSurface(2, 1, rgb(0x40, c.p[0], c.p[1], c.p[2]));
        picture.row32(0)[1] = rgb(0, c.p[0], c.p[1], c.p[2]); // transparent: skipped
        // The filter's own alpha plays no part.
        const Surface filter = filledSurface(1, 1, rgb(0x00, c.f[0], c.f[1], c.f[2]));
        ASSERT_TRUE(c.overlay ? picture.OverlayFilter(filter, -1)
                              : picture.ScreenFilter(filter, -1));
        EXPECT_EQ(picture.GetPixelRaw(0, 0), rgb(0x40, c.expected[0], c.expected[1], c.expected[2]))
            << (c.overlay ? "overlay" : "screen");
        EXPECT_EQ(picture.GetPixelRaw(1, 0), rgb(0, c.p[0], c.p[1], c.p[2]));
    }
}

// Blue channel of each row of a 1-pixel-wide picture after the screen filter
// with p = 0, which gives 254 - ((255 * (255 - f)) >> 8): distinct per f.
std::vector<int> screenedRows(int pictureHeight, const Surface& filter, int screenRow) {
    Surface picture = filledSurface(1, pictureHeight, 0xFF000000);
    // EXPECT is used because the fatal ASSERT macros only compile in functions that return void.
    EXPECT_TRUE(picture.ScreenFilter(filter, screenRow));
    std::vector<int> out;
    for (int y = 0; y < pictureHeight; ++y)
        out.push_back(int(picture.GetPixelRaw(0, y) & 0xFF));
    return out;
}

int screenOfBlack(int f) {
    // For f up to 254 this works out to f itself: f = 200 gives 254 - (14025 >> 8) = 254 - 54 =
    // 200. At f = 0 the result is 0, the same as an untouched black pixel.
    return 254 - ((255 * (255 - f)) >> 8);
}

TEST(Filter, ShortFilterIsExtendedWithItsTopLeftColour) {
    // 100 filter rows, blue = row number + 1; the picture is 600 rows high.
    Surface filter;
    // Only the first of the three columns gets colours, since that is the one the filter reads.
    ASSERT_TRUE(filter.Create(3, 100, 32));
    for (int y = 0; y < 100; ++y)
        filter.row32(y)[0] = rgb(0, 0, 0, y + 1);
    const std::vector<int> got = screenedRows(600, filter, -1);
    // The picture is 500 rows taller than the filter, so those rows repeat the top-left blue of 1,
    // and filter row 0 lands on picture row 500.
    for (int y = 0; y < 500; ++y)
        ASSERT_EQ(got[std::size_t(y)], screenOfBlack(1)) << y;
    for (int y = 500; y < 600; ++y)
        ASSERT_EQ(got[std::size_t(y)], screenOfBlack(y - 500 + 1)) << y;
}

TEST(Filter, FilterRowFollowsTheScreenRow) {
    Surface filter;
    ASSERT_TRUE(filter.Create(1, 600, 32));
    // The remainder keeps the blue value within one byte for all 600 rows; rows 590..599 carry
    // 190..199.
    for (int y = 0; y < 600; ++y)
        filter.row32(y)[0] = rgb(0, 0, 0, y % 200);
    {
        // Top at screen row 50: filter rows 50..59.
        const std::vector<int> got = screenedRows(10, filter, 50);
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(got[std::size_t(y)], screenOfBlack(50 + y));
    }
    {
        // Negative: bottoms aligned, filter rows 590..599.
        const std::vector<int> got = screenedRows(10, filter, -1);
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(got[std::size_t(y)], screenOfBlack((590 + y) % 200));
    }
    {
        // Reaching below the screen: the rows past the filter stay unchanged.
        const std::vector<int> got = screenedRows(10, filter, 595);
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(got[std::size_t(y)], screenOfBlack((595 + y) % 200));
        // Filter rows 595..599 give 195..199, so a zero here can only mean that the row was left
        // alone.
        for (int y = 5; y < 10; ++y)
            EXPECT_EQ(got[std::size_t(y)], 0);
    }
}

// An 8-bit filter, a filter that was never created and a picture that was never created must each
// return false, and the valid picture must keep its pixels.
TEST(Filter, RampFiltersRefuseUnsuitableSurfaces) {
    Surface picture = filledSurface(2, 2, 0xFF102030);
    Surface grey, none;
    ASSERT_TRUE(grey.Create(1, 2, 8));
    EXPECT_FALSE(picture.OverlayFilter(grey, -1));
    EXPECT_FALSE(picture.ScreenFilter(none, -1));
    EXPECT_FALSE(none.OverlayFilter(picture, -1));
    EXPECT_EQ(picture.GetPixelRaw(1, 1), 0xFF102030u);
}

// The source (200, 100, 50) has a grey level of 124.2. Saturation 100 doubles each channel and
// subtracts that level: 275.8 is limited to 255, 75.8 rounds down to 75 and -24.2 is limited to 0.
TEST(Filter, AdjustHsvExamples) {
    struct Case {
        int saturation, value;
        std::uint32_t expected;
    } cases[] = {
        {-100, 0, rgb(0x80, 124, 124, 124)},
        {100, 0, rgb(0x80, 255, 75, 0)},
        {0, 50, rgb(0x80, 255, 168, 118)},
        {-500, 0, rgb(0x80, 124, 124, 124)}, // saturation limited to 0..200
    };
    for (const Case& c : cases) {
        Surface s = filledSurface(1, 1, rgb(0x80, 200, 100, 50));
        ASSERT_TRUE(s.AdjustHsv(0, c.saturation, c.value));
        EXPECT_EQ(s.GetPixelRaw(0, 0), c.expected) << c.saturation << " " << c.value;
    }
    // A value far outside -100..100 takes wider arithmetic: 3 x 1280000 + 65536
    // over 65536 is 59 for a (1, 1, 1) pixel.
    Surface s = filledSurface(1, 1, rgb(0xFF, 1, 1, 1));
    ASSERT_TRUE(s.AdjustHsv(0, 0, 5000));
    EXPECT_EQ(s.GetPixelRaw(0, 0), rgb(0xFF, 59, 59, 59));
}

TEST(Filter, AdjustHsvNeutralForAnyHueAndNeverTouchesTransparentPixels) {
    const Surface base = randomSurface(23, 7, 42);
    for (int hue : {-180, -1, 0, 90, 180}) {
        Surface s;
        ASSERT_TRUE(s.CopyFrom(base));
        ASSERT_TRUE(s.AdjustHsv(hue, 0, 0));
        for (int y = 0; y < 7; ++y)
            ASSERT_EQ(test::rowOf(s, y), test::rowOf(base, y)) << hue;
    }
    // Both pixels share a colour and differ only in alpha, 0 against 1, so the skip must depend on
    // alpha being exactly zero. The second one changes colour but keeps its alpha.
    Surface s = filledSurface(2, 1, 0x00C86432);
    s.row32(0)[1] = 0x01C86432;
    ASSERT_TRUE(s.AdjustHsv(0, -100, 80));
    EXPECT_EQ(s.GetPixelRaw(0, 0), 0x00C86432u);
    EXPECT_NE(s.GetPixelRaw(1, 0), 0x01C86432u);
    EXPECT_EQ(s.GetPixelRaw(1, 0) >> 24, 1u);
    Surface invalid;
    EXPECT_FALSE(invalid.AdjustHsv(0, 10, 10));
}

TEST(Filter, AverageWithOverTheCommonArea) {
    Surface a = makeSurface(3, 1, {0x00000000, 0x12345678, 0xFFFFFFFF});
    const Surface b = makeSurface(2, 2, {0xFFFFFFFF, 0x12345678, 0, 0});
    // Only the shared 2 x 1 area is averaged, alpha included: 0 and 255 give 127 (0x7F) per byte.
    // The third pixel and the second row of b take no part.
    a.AverageWith(b);
    EXPECT_EQ(test::rowOf(a, 0), (std::vector<std::uint32_t>{0x7F7F7F7F, 0x12345678, 0xFFFFFFFF}));
    // Each byte pair has an odd sum, so halving the 32-bit sum as a whole would push the lost bit
    // into the byte below and give 0x01838587.
    Surface c = makeSurface(1, 1, {0x01030507});
    c.AverageWith(makeSurface(1, 1, {0x02040608}));
    EXPECT_EQ(c.GetPixelRaw(0, 0), 0x01030507u); // each byte rounded down
}

} // namespace
} // namespace quilla
