#pragma once

#include "stage/PictureCache.h"
#include "stage/ScreenEffect.h"

#include <memory>

namespace quilla {

// An endless panorama: the 800 x 600 window of a wide picture moving right by
// SPEED tenths of a pixel a tick, wrapping around, and bobbing up and down
// with a period of COUNT ticks when the picture is taller than the screen.
// FILE is "picture[:n]", n the start column and base row; without FILE the
// stage's background picture is used.
class WScrollEffect final : public ScreenEffect {
  public:
    WScrollEffect(const EffectContext& context, EffectParameters parameters);
    void update(std::uint32_t tick) override;
    std::string_view name() const override { return "WScroll"; }

    const Surface* picture() const { return picture_.get(); }
    int windowX() const { return lastX_; }
    int windowY() const { return lastY_; }

  private:
    void preparePicture();
    void drawWindow(Surface& dest, int x, int y) const;

    SharedPicture picture_;
    EffectTimer timer_;
    int start_ = 0;
    int amplitude_ = 0;
    long long total_ = 0;
    int lastX_ = 0, lastY_ = 0;
    bool drawn_ = false;
};

} // namespace quilla
