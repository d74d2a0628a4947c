#include "media/movie/FrameScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace quilla {

FrameScaler::~FrameScaler() {
    sws_freeContext(context_);
}

bool FrameScaler::convert(const AVFrame& frame, std::uint32_t* pixels, int pitchBytes, int width,
                          int height) {
    if (!pixels || width <= 0 || height <= 0 || frame.width <= 0 || frame.height <= 0 ||
        frame.format < 0)
        return false;
    // BGRA in memory is 0xAARRGGBB in a little-endian word, the screen's own
    // layout; a picture without alpha comes out opaque.
    context_ = sws_getCachedContext(context_, frame.width, frame.height,
                                    static_cast<AVPixelFormat>(frame.format), width, height,
                                    AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context_) return false;
    std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(pixels), nullptr, nullptr, nullptr};
    int strides[4] = {pitchBytes, 0, 0, 0};
    return sws_scale(context_, frame.data, frame.linesize, 0, frame.height, planes, strides) ==
           height;
}

} // namespace quilla
