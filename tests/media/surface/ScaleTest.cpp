/*
 * Checks the scaling and rotating calls of Surface by feeding them pictures whose pixels name
 * their own position, then reading back which source pixel landed where. Stretch and StretchInto
 * choose source pixels by different rules, so each has its own expected tables. ZoomCentre is
 * checked on random pixels, and Rotate both on small hand-worked cases and against a per-pixel
 * fixed-point formula.
 */
#include "SurfaceTestUtil.h"

#include <cmath>
#include <numbers>

namespace quilla {
namespace {

using test::filledSurface;
using test::makeSurface;
using test::randomSurface;

// A 32-bit surface whose pixel (x, y) holds y * 1000 + x.
Surface numbered(int width, int height) {
    Surface s;
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so does not
    // compile in a function that returns a Surface.
    EXPECT_TRUE(s.Create(width, height, 32));
    // Row and column can be told apart only while width stays at or below 1000; pixel (2, 1) holds
    // 1002.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = std::uint32_t(y * 1000 + x);
    return s;
}

std::vector<int> columnsOfRow(const Surface& s, int y, int from, int to) {
    std::vector<int> out;
    // Covers the half-open range from..to-1. The remainder drops the row part, so a wrong source
    // row would go unnoticed here.
    for (int x = from; x < to; ++x)
        out.push_back(int(s.GetPixelRaw(x, y) % 1000));
    return out;
}

TEST(Scale, StretchMidpointStepping) {
    struct Case {
        Rect source;
        int destWidth;
        std::vector<int> columns;
    } cases[] = {
        {{0, 0, 2, 1}, 4, {0, 0, 1, 1}},
        {{0, 0, 3, 1}, 5, {0, 1, 1, 2, 2}},
        {{2, 0, 4, 1}, 3, {2, 3, 3}},
        {{1, 0, 2, 1}, 3, {1, 1, 1}},
        {{0, 0, 6, 1}, 4, {0, 1, 2, 3}}, // larger source: 1:1 from its left
        {{0, 0, 8, 1}, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    const Surface src = numbered(8, 1);
    // The enlarging cases agree with i * sourceWidth / destWidth rounded to nearest, halves down,
    // and held to the last source column. For 3 into 5 that is 0, 0.6, 1.2, 1.8, 2.4, giving 0, 1,
    // 1, 2, 2.
    for (const Case& c : cases) {
        Surface dst;
        ASSERT_TRUE(dst.Create(c.destWidth, 1, 32));
        dst.Stretch(src, c.source, dst.bounds());
        EXPECT_EQ(columnsOfRow(dst, 0, 0, c.destWidth), c.columns)
            << c.source.left << ".." << c.source.right;
    }
}

TEST(Scale, StretchRowsStepLikeColumnsAndStayInsideTheDestRect) {
    const Surface src = numbered(2, 3);
    Surface dst = filledSurface(6, 7, 0xDEADBEEF);
    // The target covers columns 1..4 and rows 1..5 of a 6 x 7 surface, which leaves a one-pixel
    // frame to show any overrun.
    dst.Stretch(src, {0, 0, 2, 3}, {1, 1, 5, 6}); // 2 -> 4 columns, 3 -> 5 rows
    const int rows[] = {0, 1, 1, 2, 2};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(dst.GetPixelRaw(1 + j, 1 + i), std::uint32_t(rows[i] * 1000 + j / 2))
                << i << "," << j;
    EXPECT_EQ(dst.GetPixelRaw(0, 1), 0xDEADBEEFu);
    EXPECT_EQ(dst.GetPixelRaw(5, 1), 0xDEADBEEFu);
    EXPECT_EQ(dst.GetPixelRaw(1, 0), 0xDEADBEEFu);
    EXPECT_EQ(dst.GetPixelRaw(1, 6), 0xDEADBEEFu);

    // Rectangles outside their surfaces or empty draw nothing.
    for (const auto& [s, d] : {std::pair<Rect, Rect>{{0, 0, 3, 3}, {0, 0, 2, 2}},
                               {{0, 0, 2, 3}, {0, 0, 7, 2}},
                               {{0, 0, 0, 3}, {0, 0, 2, 2}},
                               {{-1, 0, 2, 3}, {0, 0, 2, 2}}}) {
        Surface untouched = filledSurface(6, 7, 0xDEADBEEF);
        // Stretch does not clip: a target whose right edge is 7 on a surface 6 wide is refused
        // whole. Pixel (0, 0) lies in each of these targets, so it is enough to show that.
        untouched.Stretch(src, s, d);
        EXPECT_EQ(untouched.GetPixelRaw(0, 0), 0xDEADBEEFu);
    }
}

TEST(Scale, StretchIntoNearestNeighbour) {
    const Surface src = numbered(2, 2);
    {
        Surface dst;
        ASSERT_TRUE(dst.Create(5, 1, 32));
        dst.StretchInto(src, 5, 1);
        // StretchInto rounds down: i * 2 / 5 gives 0, 0.4, 0.8, 1.2, 1.6, hence 0, 0, 0, 1, 1.
        EXPECT_EQ(columnsOfRow(dst, 0, 0, 5), (std::vector<int>{0, 0, 0, 1, 1}));
    }
    {
        // Exactly the source's size: a plain copy at the rectangle's corner.
        Surface dst = filledSurface(4, 4, 7);
        dst.StretchInto(src, {1, 2, 3, 4});
        EXPECT_EQ(dst.GetPixelRaw(1, 2), 0u);
        EXPECT_EQ(dst.GetPixelRaw(2, 3), 1001u);
        EXPECT_EQ(dst.GetPixelRaw(0, 2), 7u);
    }
    {
        // Right and bottom cut to the surface; then 2 x 2 into 3 x 1.
        Surface dst = filledSurface(3, 1, 7);
        // The cut comes before the scale is worked out: 2 into 3 gives 0, 0, 1, whereas 2 into 10
        // cut afterwards would give 0, 0, 0.
        dst.StretchInto(src, {0, 0, 10, 1});
        EXPECT_EQ(columnsOfRow(dst, 0, 0, 3), (std::vector<int>{0, 0, 1}));
    }
    {
        Surface dst = filledSurface(3, 3, 7);
        dst.StretchInto(src, {-1, 0, 2, 2}); // left outside
        dst.StretchInto(src, {3, 0, 5, 2});  // empty once cut
        EXPECT_EQ(dst.GetPixelRaw(0, 0), 7u);
    }
    {
        // Any depth, byte by byte.
        Surface grey, big;
        ASSERT_TRUE(grey.Create(2, 1, 8) && big.Create(4, 2, 8));
        grey.data()[0] = 10;
        grey.data()[1] = 20;
        big.StretchWhole(grey);
        EXPECT_EQ(std::vector<int>(big.data(), big.data() + 8),
                  (std::vector<int>{10, 10, 20, 20, 10, 10, 20, 20}));
    }
}

TEST(Scale, ZoomCentre) {
    const Surface src = randomSurface(800, 600, 3);
    Surface dst;
    ASSERT_TRUE(dst.Create(10, 10, 32));
    // The 10 x 10 target takes on the source's size, so its earlier size does not matter.
    dst.ZoomCentre(src, 1.0);
    ASSERT_EQ(dst.width(), 800);
    ASSERT_EQ(dst.height(), 600);
    for (int y = 0; y < 600; y += 97)
        ASSERT_EQ(test::rowOf(dst, y), test::rowOf(src, y));

    dst.ZoomCentre(src, 2.0); // enlarges (200, 150)-(600, 450)
    // At zoom 2 half of each side is shown, starting at (800 - 400) / 2 = 200 and (600 - 300) / 2
    // = 150. Each source pixel fills a 2 x 2 block.
    EXPECT_EQ(dst.GetPixelRaw(0, 0), src.GetPixelRaw(200, 150));
    EXPECT_EQ(dst.GetPixelRaw(1, 1), src.GetPixelRaw(200, 150));
    EXPECT_EQ(dst.GetPixelRaw(799, 599), src.GetPixelRaw(599, 449));
    EXPECT_EQ(dst.GetPixelRaw(799, 0), src.GetPixelRaw(599, 150));
}

TEST(Scale, RotateWithTenBitFixedPoint) {
    const Surface src = numbered(3, 3);
    {
        // A quarter turn about the centre: (px, py) takes (2 - py, px).
        Surface dst;
        ASSERT_TRUE(dst.Create(3, 3, 32));
        // The first pair of numbers is the pivot in the target, the second the pivot in the
        // source.
        dst.Rotate(src, 1, 1, 1, 1, std::numbers::pi / 2);
        for (int py = 0; py < 3; ++py)
            for (int px = 0; px < 3; ++px)
                EXPECT_EQ(dst.GetPixelRaw(px, py), std::uint32_t(px * 1000 + (2 - py)))
                    << px << "," << py;
    }
    {
        // No turn, shifted: pixels with no source take the fill, including
        // those whose fixed-point coordinate is just below 0.
        Surface dst;
        ASSERT_TRUE(dst.Create(4, 1, 32));
        // Target column 2 shows source column 0, so columns 0 and 1 fall at -2 and -1 and get the
        // default fill 0xFF000000.
        dst.Rotate(src, 2, 0, 0, 0, 0.0);
        EXPECT_EQ(test::rowOf(dst, 0), (std::vector<std::uint32_t>{0xFF000000, 0xFF000000, 0, 1}));
        dst.Rotate(src, 0, 0, 2, 0, 0.0, 0x12345678);
        EXPECT_EQ(test::rowOf(dst, 0),
                  (std::vector<std::uint32_t>{2, 0x12345678, 0x12345678, 0x12345678}));
    }
    {
        // An arbitrary angle against the per-pixel formula.
        const Surface big = numbered(40, 30);
        Surface dst;
        ASSERT_TRUE(dst.Create(50, 45, 32));
        const double angle = 0.5;
        dst.Rotate(big, 25, 20, 19, 14, angle, 0xFFFFFFFF);
        // The casts cut towards zero, giving 490 and 898 here; rounding would give 491 and 899 and
        // move some pixels.
        const long s = long(std::sin(angle) * 1024), c = long(std::cos(angle) * 1024);
        for (int py = 0; py < 45; ++py)
            for (int px = 0; px < 50; ++px) {
                const long u = 19 * 1024 + c * (px - 25) - s * (py - 20);
                const long v = 14 * 1024 + s * (px - 25) + c * (py - 20);
                std::uint32_t expected = 0xFFFFFFFF;
                // The sign must be tested as well, since a negative coordinate would pass the
                // upper limits. Target (0, 20) has u = 19456 - 898 * 25 = -2994 and takes the
                // fill.
                if (u >= 0 && v >= 0 && (u >> 10) < 40 && (v >> 10) < 30)
                    expected = std::uint32_t((v >> 10) * 1000 + (u >> 10));
                ASSERT_EQ(dst.GetPixelRaw(px, py), expected) << px << "," << py;
            }
    }
}

} // namespace
} // namespace quilla
