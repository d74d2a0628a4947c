#pragma once

#include "media/surface/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quilla::test {

// A width x height 32-bit picture of one raw 0xAARRGGBB value.
inline Surface solid(int width, int height, std::uint32_t argb) {
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = argb;
    return s;
}

} // namespace quilla::test
