/*
 * Checks the alpha, opacity, keyed and maximum blends against arithmetic kept apart from the
 * kernels. The surface tests call Surface methods and compare the pixels with referenceBlend or
 * with literal values, while one test calls the row kernels directly and compares each vector path
 * with the scalar one. Blends change the destination in place, so the tests on random pixels keep
 * a copy from before the call and compute the expected result from that.
 */
#include "SurfaceTestUtil.h"

#include "media/surface/BlendKernels.h"

namespace quilla {
namespace {

using test::filledSurface;
using test::makeSurface;
using test::randomSurface;

// The blend written out independently: floor division by 256 of the signed
// product, per channel.
std::uint32_t referenceBlend(std::uint32_t d, std::uint32_t s, int w) {
    std::uint32_t out = 0;
    // The loop includes shift 24, so the destination's alpha byte is blended just like its colour
    // bytes.
    for (int shift = 0; shift < 32; shift += 8) {
        const int sc = int(s >> shift & 0xFF), dc = int(d >> shift & 0xFF);
        const int product = (sc - dc) * w;
        // C++ division truncates toward zero, so a negative product is rounded up in magnitude
        // first. For s = 0, d = 10, w = 1 the product is -10 and -((10 + 255) / 256) is -1, giving
        // 9; plain division would leave 10.
        const int floorDiv = product >= 0 ? product / 256 : -((-product + 255) / 256);
        // With w in 0..255 the result stays between dc and sc, so it fits its byte and cannot
        // spill into the next channel.
        out |= std::uint32_t(dc + floorDiv) << shift;
    }
    return out;
}

// Packs the values as 0xAARRGGBB without masking, so each argument must lie in 0..255 or it would
// run into its neighbour.
std::uint32_t channels(int a, int r, int g, int b) {
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 |
           std::uint32_t(b);
}

TEST(Blend, WorkedChannelExamples) {
    // At weight 128 the pixel moves half way: 100 + 100 * 128 / 256 = 150. Even weight 255 falls
    // short of the source, because 255 * 255 / 256 is 254.
    struct Case {
        int s, d, w, expected;
    } cases[] = {{200, 100, 128, 150}, {100, 200, 128, 150}, {0, 10, 1, 9}, {255, 0, 255, 254}};
    for (const Case& c : cases) {
        // The weight is the source alpha; the blue channel carries the example.
        Surface dst = filledSurface(1, 1, channels(0, 0, 0, c.d));
        const Surface src = filledSurface(1, 1, channels(c.w, 0, 0, c.s));
        dst.AlphaBlit(src, 0, 0);
        EXPECT_EQ(int(dst.GetPixelRaw(0, 0) & 0xFF), c.expected) << c.s << " " << c.d << " " << c.w;
    }
}

// The divisor is 256 but the largest weight is 255, so an opaque white source over blue 0x10 gives
// 16 + 239 * 255 / 256 = 254, not 255. Code that needs an exact copy cannot rely on AlphaBlit with
// opaque pixels.
TEST(Blend, AlphaZeroLeavesTheDestinationAndOpaqueIsNotAnExactCopy) {
    Surface dst = filledSurface(2, 1, 0x80402010);
    const Surface src = makeSurface(2, 1, {0x00FFFFFF, 0xFFFFFFFF});
    dst.AlphaBlit(src, 0, 0);
    EXPECT_EQ(dst.GetPixelRaw(0, 0), 0x80402010u);
    EXPECT_EQ(dst.GetPixelRaw(1, 0), referenceBlend(0x80402010, 0xFFFFFFFF, 255));
    EXPECT_NE(dst.GetPixelRaw(1, 0), 0xFFFFFFFFu);
}

TEST(Blend, AlphaBlitMatchesTheFormulaOnRandomPixels) {
    // Eight pixels fill a 256-bit register, so the widths fall below, on and above that size and
    // leave tails of different lengths.
    for (int width : {1, 3, 7, 8, 9, 31, 64, 101}) {
        const Surface src = randomSurface(width, 5, 11u + unsigned(width));
        Surface dst = randomSurface(width, 5, 99u + unsigned(width));
        Surface before;
        ASSERT_TRUE(before.CopyFrom(dst));
        dst.AlphaBlit(src, 0, 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t s = src.GetPixelRaw(x, y);
                ASSERT_EQ(dst.GetPixelRaw(x, y),
                          referenceBlend(before.GetPixelRaw(x, y), s, int(s >> 24)))
                    << width << " " << x << "," << y;
            }
    }
}

TEST(Blend, BlendWithOpacityUsesTheScaledWeightOnAllChannels) {
    const Surface src = randomSurface(37, 4, 5);
    const Surface base = randomSurface(37, 4, 6);
    for (int opacity : {1, 2, 64, 128, 200, 254}) {
        Surface dst;
        ASSERT_TRUE(dst.CopyFrom(base));
        dst.BlendWithOpacity(src, src.bounds(), 0, 0, opacity);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 37; ++x) {
                const std::uint32_t s = src.GetPixelRaw(x, y);
                // The weight is rounded down before blending: alpha 255 at opacity 128 gives 127,
                // and at opacity 1 it gives 0, which leaves the pixel unchanged.
                const int w = (int(s >> 24) * opacity) >> 8;
                ASSERT_EQ(dst.GetPixelRaw(x, y), referenceBlend(base.GetPixelRaw(x, y), s, w))
                    << opacity << " " << x << "," << y;
            }
    }
}

// Opacity 255 needs its own case: the scaled weight of an opaque pixel would be 255 * 255 >> 8 =
// 254, one less than AlphaBlit uses. Values above 255 act as 255, and zero or negative ones draw
// nothing.
TEST(Blend, BlendWithOpacityEndsAreAlphaBlitAndNothing) {
    const Surface src = randomSurface(19, 3, 7);
    const Surface base = randomSurface(19, 3, 8);
    Surface blit, full, over, none;
    ASSERT_TRUE(blit.CopyFrom(base) && full.CopyFrom(base) && over.CopyFrom(base) &&
                none.CopyFrom(base));
    blit.AlphaBlit(src, 0, 0);
    full.BlendWithOpacity(src, src.bounds(), 0, 0, 255);
    over.BlendWithOpacity(src, src.bounds(), 0, 0, 256);
    none.BlendWithOpacity(src, src.bounds(), 0, 0, 0);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(test::rowOf(full, y), test::rowOf(blit, y));
        EXPECT_EQ(test::rowOf(over, y), test::rowOf(blit, y));
        EXPECT_EQ(test::rowOf(none, y), test::rowOf(base, y));
    }
    none.BlendWithOpacity(src, src.bounds(), 0, 0, -5);
    EXPECT_EQ(test::rowOf(none, 0), test::rowOf(base, 0));
}

// Every vector path must give the scalar path's bytes, whatever the length
// and alignment of the row.
TEST(Blend, VectorPathsEqualTheScalarPath) {
    using blend::Isa;
    std::vector<Isa> paths{Isa::Sse2, Isa::Avx2};
    Surface src = randomSurface(260, 1, 1234);
    const Surface dstBase = randomSurface(260, 1, 4321);
    // A fully transparent run exercises the vector paths' skip test.
    for (int x = 40; x < 60; ++x)
        src.row32(0)[x] &= 0x00FFFFFF;
    for (Isa isa : paths) {
        for (int offset : {0, 1, 3}) {
            // Count 0 must write nothing, and lengths beside multiples of 4 and 8 leave tails
            // after the full registers. The furthest row ends at pixel 3 + 250 = 253, inside the
            // 260 available.
            for (int count : {0, 1, 4, 7, 8, 15, 16, 33, 250}) {
                for (int mode = 0; mode < 3; ++mode) {
                    std::vector<std::uint32_t> a(dstBase.row32(0), dstBase.row32(0) + 260);
                    std::vector<std::uint32_t> b = a;
                    const std::uint32_t* s = src.row32(0) + offset;
                    if (mode == 0) {
                        blend::alphaRow(Isa::Scalar, a.data() + offset, s, count);
                        blend::alphaRow(isa, b.data() + offset, s, count);
                    } else if (mode == 1) {
                        blend::opacityRow(Isa::Scalar, a.data() + offset, s, count, 77);
                        blend::opacityRow(isa, b.data() + offset, s, count, 77);
                    } else {
                        blend::keyedRow(Isa::Scalar, a.data() + offset, s, count);
                        blend::keyedRow(isa, b.data() + offset, s, count);
                    }
                    // Compares the full 260 pixels rather than just the row, so a vector path that
                    // writes before the offset or past the count fails too.
                    ASSERT_EQ(a, b) << "isa " << int(isa) << " offset " << offset << " count "
                                    << count << " mode " << mode;
                }
            }
        }
    }
}

// Any alpha above zero makes the pixel copy whole, so 0x01ABCDEF arrives unblended. The last
// argument is opacity 0, and the copy happens all the same.
TEST(Blend, KeyedCopyCopiesNonTransparentPixelsAndIgnoresOpacity) {
    Surface dst = filledSurface(3, 1, 0x11223344);
    const Surface src = makeSurface(3, 1, {0x00FFFFFF, 0x01ABCDEF, 0xFF000000});
    dst.KeyedCopy(src, src.bounds(), 0, 0, 0);
    EXPECT_EQ(test::rowOf(dst, 0),
              (std::vector<std::uint32_t>{0x11223344, 0x01ABCDEF, 0xFF000000}));
}

// Pixels compare as whole unsigned 32-bit numbers, so alpha decides before colour: 0x80000010
// beats 0x7F000000, while 0x01FFFFFF loses to it despite its white colour.
TEST(Blend, MaxBlendKeepsTheLargerScaledPixel) {
    const Surface src = makeSurface(4, 1, {0x80000010, 0x00FFFFFF, 0x7FFFFFFF, 0x01FFFFFF});
    {
        Surface dst = filledSurface(4, 1, 0x7F000000);
        dst.MaxBlend(src, src.bounds(), 0, 0, 255);
        EXPECT_EQ(test::rowOf(dst, 0),
                  (std::vector<std::uint32_t>{0x80000010, 0x7F000000, 0x7FFFFFFF, 0x7F000000}));
    }
    {
        // Opacity 128: alpha 0x80 becomes 128 * 128 / 255 = 64, alpha 1 becomes
        // 0 and is skipped although the destination is smaller.
        Surface dst;
        ASSERT_TRUE(dst.Create(4, 1, 32));
        // Only the alpha is scaled and the colour bytes stay as they are: 0x7FFFFFFF gets alpha
        // 127 * 128 / 255 = 63 and keeps 0xFFFFFF.
        dst.MaxBlend(src, src.bounds(), 0, 0, 128);
        EXPECT_EQ(test::rowOf(dst, 0),
                  (std::vector<std::uint32_t>{0x40000010, 0, (63u << 24) | 0xFFFFFF, 0}));
    }
    {
        Surface dst;
        ASSERT_TRUE(dst.Create(2, 1, 32));
        dst.MaxBlend(src, src.bounds(), -2, 0, 255); // clipped to the real size
        EXPECT_EQ(test::rowOf(dst, 0), (std::vector<std::uint32_t>{0x7FFFFFFF, 0x01FFFFFF}));
    }
}

// The clipping shared by the alpha blends and the keyed copy, checked through
// the keyed copy (an opaque source makes it a visible copy).
TEST(Blend, SharedClipping) {
    // Source 4 x 2, pixels numbered 1..8 with alpha.
    const Surface src = makeSurface(4, 2,
                                    {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005,
                                     0xFF000006, 0xFF000007, 0xFF000008});
    struct Case {
        const char* what;
        Rect rect;
        int x, y;
        std::vector<std::uint32_t> expected; // 3 x 2 destination; 0 untouched, n = pixel n
    };
    // A rectangle lists left, top, right and bottom, the last two exclusive, so {2, 0, 2, 2} is
    // empty. Cutting a negative source edge shifts the target by the same amount: with left = -1,
    // pixel 1 lands at x = 1 and column 0 stays untouched.
    const Case cases[] = {
        {"plain", {0, 0, 4, 2}, 0, 0, {1, 2, 3, 5, 6, 7}},
        {"x = -1 starts at the second column", {0, 0, 4, 2}, -1, 0, {2, 3, 4, 6, 7, 8}},
        {"y = -1 starts at the second row", {0, 0, 4, 2}, 0, -1, {5, 6, 7, 0, 0, 0}},
        {"negative source left moves x", {-1, 0, 2, 1}, 0, 0, {0, 1, 2, 0, 0, 0}},
        {"negative source top moves y", {0, -1, 1, 1}, 0, 0, {0, 0, 0, 1, 0, 0}},
        {"cut at the right", {0, 0, 4, 1}, 2, 1, {0, 0, 0, 0, 0, 1}},
        {"source rectangle beyond the source", {2, 1, 9, 9}, 0, 0, {7, 8, 0, 0, 0, 0}},
        {"wholly left", {0, 0, 4, 2}, -4, 0, {0, 0, 0, 0, 0, 0}},
        {"wholly above", {0, 0, 4, 2}, 0, -2, {0, 0, 0, 0, 0, 0}},
        {"at the right edge", {0, 0, 4, 2}, 3, 0, {0, 0, 0, 0, 0, 0}},
        {"at the bottom edge", {0, 0, 4, 2}, 0, 2, {0, 0, 0, 0, 0, 0}},
        {"empty rectangle", {2, 0, 2, 2}, 0, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Surface dst;
        ASSERT_TRUE(dst.Create(3, 2, 32));
        dst.KeyedCopy(src, c.rect, c.x, c.y, 255);
        // The low byte alone carries the pixel number, so 0xFF000003 is collected as 3 and an
        // untouched pixel as 0.
        std::vector<std::uint32_t> got;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                got.push_back(dst.GetPixelRaw(x, y) & 0xFF);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// Only two source columns remain after the cut, so the third destination pixel keeps its zero.
TEST(Blend, AlphaBlitToMinusOneDrawsFromTheSecondColumn) {
    const Surface src = makeSurface(3, 1, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
    Surface dst;
    ASSERT_TRUE(dst.Create(3, 1, 32));
    dst.AlphaBlit(src, -1, 0);
    EXPECT_EQ(dst.GetPixelRaw(0, 0), referenceBlend(0, 0xFF00FF00, 255));
    EXPECT_EQ(dst.GetPixelRaw(1, 0), referenceBlend(0, 0xFFFF0000, 255));
    EXPECT_EQ(dst.GetPixelRaw(2, 0), 0u);
}

// The grey surface is tried as source for all four operations and as destination for AlphaBlit.
// These calls return nothing, so unchanged pixels are the only sign that they were refused.
TEST(Blend, NonThirtyTwoBitSurfacesAreNotBlended) {
    Surface grey;
    ASSERT_TRUE(grey.Create(2, 2, 8));
    grey.data()[0] = 0xFF;
    Surface dst = filledSurface(2, 2, 0x12345678);
    dst.AlphaBlit(grey, 0, 0);
    dst.BlendWithOpacity(grey, grey.bounds(), 0, 0, 100);
    dst.KeyedCopy(grey, grey.bounds(), 0, 0, 0);
    dst.MaxBlend(grey, grey.bounds(), 0, 0, 255);
    EXPECT_EQ(dst.GetPixelRaw(0, 0), 0x12345678u);
    const Surface src = filledSurface(2, 2, 0xFFFFFFFF);
    grey.AlphaBlit(src, 0, 0);
    EXPECT_EQ(grey.data()[0], 0xFF);
    EXPECT_EQ(grey.data()[1], 0);
}

} // namespace
} // namespace quilla
