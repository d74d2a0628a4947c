/*
 * Builds small 32-bit surfaces from listed, uniform or seeded random pixels and reads rows back as
 * vectors that tests can compare whole.
 */
#pragma once

#include "media/surface/Surface.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace quilla::test {

// A 32-bit surface filled from a list of raw pixel values, row by row.
inline Surface makeSurface(int width, int height, const std::vector<std::uint32_t>& pixels) {
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    // The list must hold at least width * height values; in a 3 x 2 surface pixel (1, 1) is
    // element 4.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = pixels[std::size_t(y * width + x)];
    return s;
}

inline Surface filledSurface(int width, int height, std::uint32_t raw) {
    return solid(width, height, raw);
}

inline Surface randomSurface(int width, int height, std::uint32_t seed) {
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    // A fixed seed repeats the same pixels on each run.
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = rng();
    return s;
}

inline std::vector<std::uint32_t> rowOf(const Surface& s, int y) {
    return {s.row32(y), s.row32(y) + s.width()};
}

} // namespace quilla::test
