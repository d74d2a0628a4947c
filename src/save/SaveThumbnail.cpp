#include "save/SaveFile.h"

#include "media/surface/Surface.h"

namespace quilla {

// The thumbnail's box filter lives apart from the save file's parsing: it is
// a loop over every pixel of the screen, which the fuzzing build compiles
// without tracing its comparisons.
bool makeThumbnail(const Surface& screen, Surface& thumbnail) {
    constexpr int kBlock = 8;
    if (!screen.is32() || screen.width() < kThumbnailWidth * kBlock ||
        screen.height() < kThumbnailHeight * kBlock)
        return false;
    Surface made;
    if (!made.Create(kThumbnailWidth, kThumbnailHeight, 32)) return false;
    for (int ty = 0; ty < kThumbnailHeight; ++ty) {
        std::uint32_t* out = made.row32(ty);
        for (int tx = 0; tx < kThumbnailWidth; ++tx) {
            std::uint32_t r = 0, g = 0, b = 0;
            for (int y = 0; y < kBlock; ++y) {
                const std::uint32_t* in = screen.row32(ty * kBlock + y) + tx * kBlock;
                for (int x = 0; x < kBlock; ++x) {
                    r += (in[x] >> 16) & 0xFF;
                    g += (in[x] >> 8) & 0xFF;
                    b += in[x] & 0xFF;
                }
            }
            constexpr std::uint32_t kCount = kBlock * kBlock;
            out[tx] = 0xFF000000u | (r / kCount) << 16 | (g / kCount) << 8 | (b / kCount);
        }
    }
    thumbnail = std::move(made);
    return true;
}

} // namespace quilla
