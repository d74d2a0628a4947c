#include "media/movie/FrameScaler.h"

#include "media/movie/FfmpegLibrary.h"

namespace quilla {

FrameScaler::~FrameScaler() {
    // A context exists only when the library was loaded.
    if (context_) FfmpegLibrary::get()->sws_freeContext(context_);
}

bool FrameScaler::convert(const AVFrame& frame, std::uint32_t* pixels, int pitchBytes, int width,
                          int height) {
    if (!pixels || width <= 0 || height <= 0 || frame.width <= 0 || frame.height <= 0 ||
        frame.format < 0)
        return false;
    const FfmpegLibrary* av = FfmpegLibrary::get();
    if (!av) return false;
    // BGRA in memory is 0xAARRGGBB in a little-endian word, the screen's own
    // layout; a picture without alpha comes out opaque.
    context_ = av->sws_getCachedContext(context_, frame.width, frame.height,
                                        static_cast<AVPixelFormat>(frame.format), width, height,
                                        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context_) return false;
    std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(pixels), nullptr, nullptr, nullptr};
    int strides[4] = {pitchBytes, 0, 0, 0};
    return av->sws_scale(context_, frame.data, frame.linesize, 0, frame.height, planes, strides) ==
           height;
}

} // namespace quilla
