#pragma once

#include <cstdint>

extern "C" {
struct AVFrame;
struct SwsContext;
}

namespace quilla {

// Converts decoded movie pictures into the program's 32-bit 0xAARRGGBB
// pixels at any size (libswscale), keeping its conversion context between
// pictures of the same shape.
class FrameScaler {
  public:
    FrameScaler() = default;
    ~FrameScaler();
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;

    // Scales `frame` to `width` x `height` opaque pixels at `pixels`, rows
    // `pitchBytes` apart. False when the picture's format cannot be
    // converted (nothing is written then).
    [[nodiscard]] bool convert(const AVFrame& frame, std::uint32_t* pixels, int pitchBytes,
                               int width, int height);

  private:
    SwsContext* context_ = nullptr;
};

} // namespace quilla
