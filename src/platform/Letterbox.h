#pragma once

#include <algorithm>

namespace quilla::platform {

// Where the fixed-size picture appears in a window of any size: as large as
// fits with its own aspect ratio, centred, with bars on the two sides or
// above and below. Pointer positions map back through the same box, so a
// point over a bar lies outside the picture.
//
// With whole factors only (sharp scaling), the picture is drawn at the
// largest whole multiple of its size that fits, so every picture pixel
// becomes the same square of output pixels; an output smaller than the
// picture itself cannot hold any multiple and gets the plain fit instead.
class Letterbox {
  public:
    enum class Factor { Any, Whole };

    constexpr Letterbox(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight,
                        Factor factor = Factor::Any)
        : pictureWidth_(pictureWidth), pictureHeight_(pictureHeight), outputWidth_(outputWidth),
          outputHeight_(outputHeight) {
        if (outputWidth <= 0 || outputHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
            return;
        if (factor == Factor::Whole) {
            const int n = std::min(outputWidth / pictureWidth, outputHeight / pictureHeight);
            if (n >= 1) {
                width_ = pictureWidth * n;
                height_ = pictureHeight * n;
                x_ = (outputWidth - width_) / 2;
                y_ = (outputHeight - height_) / 2;
                return;
            }
        }
        // Compare the aspect ratios by cross-multiplying, in 64 bits.
        long long wide = static_cast<long long>(outputWidth) * pictureHeight;
        long long tall = static_cast<long long>(outputHeight) * pictureWidth;
        if (wide > tall) {
            height_ = outputHeight;
            width_ = static_cast<int>(tall / pictureHeight);
        } else {
            width_ = outputWidth;
            height_ = static_cast<int>(wide / pictureWidth);
        }
        x_ = (outputWidth - width_) / 2;
        y_ = (outputHeight - height_) / 2;
    }

    // The box in output coordinates; empty when the output has no area.
    constexpr int x() const { return x_; }
    constexpr int y() const { return y_; }
    constexpr int width() const { return width_; }
    constexpr int height() const { return height_; }
    constexpr bool empty() const { return width_ <= 0 || height_ <= 0; }
    // The picture covers the whole output: there are no bars.
    constexpr bool fillsOutput() const {
        return !empty() && x_ == 0 && y_ == 0 && width_ == outputWidth_ &&
               height_ == outputHeight_;
    }
    // The picture is drawn at its own size, one output pixel per pixel.
    constexpr bool unscaled() const {
        return width_ == pictureWidth_ && height_ == pictureHeight_;
    }

    // An output point in picture coordinates (rounded towards minus
    // infinity, so the bar left of the picture maps to negative x).
    constexpr void toPicture(int outX, int outY, int& x, int& y) const {
        if (empty()) {
            x = outX;
            y = outY;
            return;
        }
        x = floorDiv(static_cast<long long>(outX - x_) * pictureWidth_, width_);
        y = floorDiv(static_cast<long long>(outY - y_) * pictureHeight_, height_);
    }

    // The output point at the centre of picture pixel (x, y).
    constexpr void toOutput(int x, int y, int& outX, int& outY) const {
        if (empty()) {
            outX = x;
            outY = y;
            return;
        }
        outX = x_ + floorDiv((2LL * x + 1) * width_, 2LL * pictureWidth_);
        outY = y_ + floorDiv((2LL * y + 1) * height_, 2LL * pictureHeight_);
    }

  private:
    static constexpr int floorDiv(long long a, long long b) {
        long long q = a / b;
        if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
        return static_cast<int>(q);
    }

    int pictureWidth_;
    int pictureHeight_;
    int outputWidth_;
    int outputHeight_;
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace quilla::platform
