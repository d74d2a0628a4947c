#include "media/surface/PixelBlocks.h"
#include "media/surface/Surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#ifdef QUILLA_PIXEL_POOL
#include <sanitizer/asan_interface.h>
#endif

namespace quilla {
namespace {

// Many full-screen surfaces made, painted and dropped in turn, as scene
// changes do: whichever block a new surface gets, it starts all zero.
TEST(PixelBlocks, EveryNewSurfaceStartsZeroWhateverBlockItGets) {
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<Surface>> made;
        for (int i = 0; i < 20; ++i) {
            auto s = std::make_unique<Surface>();
            ASSERT_TRUE(s->Create(800, 600, 32));
            const std::uint8_t* p = s->data();
            ASSERT_TRUE(std::all_of(p, p + s->sizeInBytes(), [](std::uint8_t b) { return b == 0; }))
                << "round " << round << ", surface " << i;
            s->FillRect(0xFFFFFF, 255);
            made.push_back(std::move(s));
        }
    }
}

TEST(PixelBlocks, AReleasedLargeBlockStaysPoisonedWhileItWaits) {
#ifndef QUILLA_PIXEL_POOL
    GTEST_SKIP() << "only a sanitized build keeps released blocks";
#else
    constexpr std::size_t kSize = 800 * 600 * 4;
    std::uint8_t* block = pixel_blocks::allocate(kSize);
    ASSERT_NE(block, nullptr);
    block[kSize - 1] = 1;
    pixel_blocks::release(block, kSize);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + kSize - 1));
    // The next block of that size is another one: the released one waits
    // behind the others first.
    std::uint8_t* next = pixel_blocks::allocate(kSize);
    EXPECT_NE(next, block);
    EXPECT_FALSE(__asan_address_is_poisoned(next + kSize - 1));
    pixel_blocks::release(next, kSize);
#endif
}

} // namespace
} // namespace quilla
