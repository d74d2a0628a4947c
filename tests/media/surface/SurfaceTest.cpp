/*
 * Checks the pixel buffer itself: creating and recreating it, reading and writing pixels, fills,
 * inversion and copies. Colours are passed as 0x00BBGGRR but stored as 0xAARRGGBB, so GetPixel
 * swaps red and blue back while GetPixelRaw shows the stored value, and the tests use both to pin
 * down the swap. Calls that are refused must leave the target as it was, which is why many tests
 * check the old contents after a failure.
 */
#include "SurfaceTestUtil.h"

#include <cstring>

namespace quilla {
namespace {

using test::filledSurface;
using test::makeSurface;

TEST(Surface, CreateRefusesBadSizesAndDepthsAndKeepsTheSurface) {
    Surface s;
    ASSERT_TRUE(s.Create(4, 3, 32));
    // Leaves a mark, alpha 200 being 0xC8, that would show if a refused Create touched the pixels.
    s.SetPixel(1, 1, 0x123456, 200);
    const struct {
        int w, h, bpp;
    } bad[] = {{0, 10, 32},
               {10, 0, 32},
               {-1, 5, 32},
               {10, 10, 15},
               {10, 10, 0},
               {10, 10, 64},
               {Surface::kMaxSide + 1, 1, 8}};
    // The same surface goes through each bad case, so damage done by one shows up at once. The
    // last case is only a few bytes wide per pixel and one row high, yet the limit on a single
    // side still refuses it.
    for (const auto& c : bad) {
        EXPECT_FALSE(s.Create(c.w, c.h, c.bpp)) << c.w << "x" << c.h << "x" << c.bpp;
        EXPECT_EQ(s.width(), 4);
        EXPECT_EQ(s.height(), 3);
        EXPECT_EQ(s.bitsPerPixel(), 32);
        EXPECT_EQ(s.GetPixel(1, 1), 0xC8123456u);
    }
}

TEST(Surface, CreateSetsDerivedSizesPerDepth) {
    const struct {
        int bpp;
        SurfaceFormat format;
        int bytes;
    } cases[] = {{8, SurfaceFormat::Grey8, 1},
                 {16, SurfaceFormat::Rgb16, 2},
                 {24, SurfaceFormat::Bgr24, 3},
                 {32, SurfaceFormat::Argb32, 4}};
    for (const auto& c : cases) {
        Surface s;
        ASSERT_TRUE(s.Create(7, 5, c.bpp));
        EXPECT_EQ(s.format(), c.format);
        EXPECT_EQ(s.bytesPerPixel(), c.bytes);
        // Rows are packed without padding: at 24 bits a row of 7 pixels takes 21 bytes, not 24.
        EXPECT_EQ(s.pitch(), 7 * c.bytes);
        EXPECT_EQ(s.sizeInBytes(), std::size_t(35 * c.bytes));
        EXPECT_EQ(s.slot(), -1);
        EXPECT_TRUE(s.name().empty());
        for (std::size_t i = 0; i < s.sizeInBytes(); ++i)
            ASSERT_EQ(s.data()[i], 0);
    }
}

TEST(Surface, RecreateKeepsPixelsOnlyWhenTheByteSizeIsUnchanged) {
    Surface s;
    ASSERT_TRUE(s.Create(4, 4, 32));
    // Name and slot are set so that the next Create can be seen to reset them even though it keeps
    // the pixels.
    s.setName("bg01.png");
    s.setSlot(1);
    s.FillRect(0x0000FF, 255);
    ASSERT_TRUE(s.Create(4, 4, 32));
    EXPECT_EQ(s.GetPixelRaw(3, 3), 0xFFFF0000u);
    EXPECT_TRUE(s.name().empty());
    EXPECT_EQ(s.slot(), -1);
    // 8 x 2 at 32 bits has the same byte size: the bytes stay, reinterpreted.
    ASSERT_TRUE(s.Create(8, 2, 32));
    EXPECT_EQ(s.GetPixelRaw(7, 1), 0xFFFF0000u);
    // 5 x 4 x 4 is 80 bytes instead of 64, so the buffer starts again from zero, including pixels
    // that existed before.
    ASSERT_TRUE(s.Create(5, 4, 32));
    EXPECT_EQ(s.GetPixelRaw(4, 3), 0u);
    EXPECT_EQ(s.GetPixelRaw(0, 0), 0u);
}

TEST(Surface, PixelAccessSwapsRedAndBlueAndIsSafeOutside) {
    Surface s;
    ASSERT_TRUE(s.Create(3, 2, 32));
    s.SetPixel(0, 0, 0x000000FF, 128);
    EXPECT_EQ(s.GetPixel(0, 0), 0x800000FFu);
    EXPECT_EQ(s.GetPixelRaw(0, 0), 0x80FF0000u);
    s.SetPixel(2, 1, 0x00112233, 7);
    EXPECT_EQ(s.GetPixelRaw(2, 1), 0x07332211u);
    // The row length is 3 * 4 = 12 bytes, so this pixel starts at byte 20.
    EXPECT_EQ(s.PixelAddress(2, 1), s.data() + 1 * 12 + 2 * 4);
    // One step past each of the four edges. A GetPixel result of 0 may also be a real transparent
    // black pixel; only the null address tells the two apart.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
        s.SetPixel(x, y, 0xFFFFFF, 255);
        EXPECT_EQ(s.GetPixel(x, y), 0u);
        EXPECT_EQ(s.PixelAddress(x, y), nullptr);
    }
    Surface invalid;
    EXPECT_EQ(invalid.GetPixel(0, 0), 0u);
    EXPECT_EQ(invalid.PixelAddress(0, 0), nullptr);
}

TEST(Surface, FillsTintAndSolid) {
    Surface s;
    ASSERT_TRUE(s.Create(4, 3, 32));
    // Right and bottom are exclusive, so this covers just pixels (1, 1) and (2, 1).
    s.FillRect({1, 1, 3, 2}, 0x0000FF, 0x40); // red
    EXPECT_EQ(s.GetPixelRaw(1, 1), 0x40FF0000u);
    EXPECT_EQ(s.GetPixelRaw(2, 1), 0x40FF0000u);
    EXPECT_EQ(s.GetPixelRaw(0, 1), 0u);
    EXPECT_EQ(s.GetPixelRaw(3, 1), 0u);
    s.FillClipped({-5, -5, 1, 100}, 0xFF0000, 255); // blue, clipped to column 0
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(s.GetPixelRaw(0, y), 0xFF0000FFu);
    EXPECT_EQ(s.GetPixelRaw(1, 0), 0u);

    // Tint: colour replaced, alpha scaled by the level (cut to 255).
    s.row32(0)[3] = 0x80123456;
    // The new alpha is (128 * 128) >> 8 = 64, or 0x40.
    s.Tint({3, 0, 4, 1}, 0x00FF00, 128);
    EXPECT_EQ(s.GetPixelRaw(3, 0), 0x4000FF00u);
    s.row32(0)[3] = 0xC8000000;
    s.Tint({3, 0, 4, 1}, 0x0000FF, 1000);
    // Level 1000 counts as 255, and (255 * 200) >> 8 is 199. Even the highest level therefore
    // lowers this alpha by one.
    EXPECT_EQ(s.GetPixelRaw(3, 0), (((255u * 200u) >> 8) << 24) | 0xFF0000u);

    // Alpha becomes 255 whatever the pixels held, and the colour is kept in its unswapped form for
    // colour().
    s.MakeSolid(0x00336699);
    EXPECT_EQ(s.colour(), 0x00336699u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(s.GetPixelRaw(x, y), 0xFF996633u);
}

TEST(Surface, InvertPerDepth) {
    Surface s32 = makeSurface(2, 1, {0x80123456, 0x00FFFFFF});
    s32.Invert();
    // Only the three colour bytes flip; alpha 0x80 stays.
    EXPECT_EQ(s32.GetPixelRaw(0, 0), 0x80EDCBA9u);
    EXPECT_EQ(s32.GetPixelRaw(1, 0), 0x00000000u);

    for (int bpp : {8, 24}) {
        Surface s;
        ASSERT_TRUE(s.Create(3, 2, bpp));
        // The product passes 255 from i = 7 on and wraps in the cast, which spreads the test
        // values over the byte range.
        for (std::size_t i = 0; i < s.sizeInBytes(); ++i)
            s.data()[i] = std::uint8_t(i * 37);
        s.Invert();
        for (std::size_t i = 0; i < s.sizeInBytes(); ++i)
            ASSERT_EQ(s.data()[i], std::uint8_t(~std::uint8_t(i * 37))) << bpp;
    }
    Surface s16;
    ASSERT_TRUE(s16.Create(2, 2, 16));
    s16.data()[0] = 0x12;
    // At 16 bits Invert leaves the bytes alone.
    s16.Invert();
    EXPECT_EQ(s16.data()[0], 0x12);
}

TEST(Surface, CopyFromCopiesSizeDepthPixelsAndName) {
    Surface src;
    ASSERT_TRUE(src.Create(3, 2, 24));
    for (std::size_t i = 0; i < src.sizeInBytes(); ++i)
        src.data()[i] = std::uint8_t(i + 1);
    src.setName("rule.png");
    // Starts with another size and depth, so each property checked below has to come from the
    // source.
    Surface dst = filledSurface(9, 9, 0xFFFFFFFF);
    ASSERT_TRUE(dst.CopyFrom(src));
    EXPECT_EQ(dst.bitsPerPixel(), 24);
    EXPECT_EQ(dst.width(), 3);
    EXPECT_EQ(dst.name(), "rule.png");
    EXPECT_EQ(std::memcmp(dst.data(), src.data(), src.sizeInBytes()), 0);
    Surface invalid;
    EXPECT_FALSE(dst.CopyFrom(invalid));
    EXPECT_EQ(dst.width(), 3);
}

TEST(Surface, CopyPlacesAndClips) {
    const Surface src = makeSurface(3, 2, {1, 2, 3, 4, 5, 6});
    struct Case {
        Rect rect;
        int x, y;
        bool ok;
        std::vector<std::uint32_t> expected; // 4 x 3 destination, 0 = untouched
    };
    const Case cases[] = {
        {{0, 0, 3, 2}, 0, 0, true, {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}},
        {{0, 0, 3, 2}, 2, 2, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
        {{-2, -1, 2, 9}, 0, 0, true, {1, 2, 0, 0, 4, 5, 0, 0, 0, 0, 0, 0}},
        {{1, 1, 3, 2}, 1, 0, true, {0, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{0, 0, 3, 2}, -1, 0, false, {}},
        {{0, 0, 3, 2}, 0, -1, false, {}},
        {{0, 0, 3, 2}, 4, 0, false, {}},
        {{0, 0, 3, 2}, 0, 3, false, {}},
    };
    // The source rectangle is cut to the source without moving the target point: {-2, -1, 2, 9}
    // becomes (0, 0)-(2, 2) and still lands at (0, 0). Overhang on the right or bottom is dropped,
    // but a start left of, above or beyond the target is refused.
    for (const Case& c : cases) {
        Surface dst;
        ASSERT_TRUE(dst.Create(4, 3, 32));
        EXPECT_EQ(dst.Copy(src, c.rect, c.x, c.y), c.ok) << c.x << "," << c.y;
        std::vector<std::uint32_t> got;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                got.push_back(dst.GetPixelRaw(x, y));
        if (c.ok)
            EXPECT_EQ(got, c.expected) << c.x << "," << c.y;
        else
            EXPECT_EQ(got, std::vector<std::uint32_t>(12, 0u));
    }
    Surface grey;
    ASSERT_TRUE(grey.Create(3, 2, 8));
    Surface dst;
    ASSERT_TRUE(dst.Create(4, 3, 32));
    EXPECT_FALSE(dst.Copy(grey, 0, 0)) << "depths differ";
}

TEST(Surface, CopyWithinOneSurfaceMovesRowsDownSafely) {
    Surface s = makeSurface(2, 3, {1, 2, 3, 4, 5, 6});
    // Rows 0 and 1 move onto rows 1 and 2. Copying from the top would overwrite row 1 before it
    // was read and leave 1, 2 in all three rows.
    ASSERT_TRUE(s.Copy(s, {0, 0, 2, 2}, 0, 1));
    EXPECT_EQ(test::rowOf(s, 0), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(test::rowOf(s, 1), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(test::rowOf(s, 2), (std::vector<std::uint32_t>{3, 4}));
}

} // namespace
} // namespace quilla
