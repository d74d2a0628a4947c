#pragma once

#include "stage/PictureCache.h"
#include "stage/ScreenEffect.h"

#include <memory>
#include <vector>

namespace quilla {

// A cycle of pictures (FILE = names separated by ":") cross-fading into one
// another back and forth: COUNT is the fade step per update, SPEED the
// fewest ticks between updates. The plain form draws on the effect layer;
// the background form paints into the stage's background picture.
class CrossFadeEffect final : public ScreenEffect {
  public:
    enum class Target { EffectLayer, Background };

    CrossFadeEffect(const EffectContext& context, EffectParameters parameters, Target target);
    void update(std::uint32_t tick) override;
    RestTicks restTicks(std::uint32_t tick) const override {
        return pictureCount() < 2 ? kRestUntilInput : timer_.rest(tick, parameters_.speed);
    }
    std::string_view name() const override {
        return target_ == Target::Background ? "CrossFade2" : "CrossFade";
    }

    int pictureCount() const { return static_cast<int>(pictures_.size()); }
    int currentIndex() const { return current_; }
    int nextIndex() const { return next_; }
    int alpha() const { return alpha_; }

  private:
    void advance();
    void mixInto(Surface& dest) const;

    Target target_;
    std::vector<std::unique_ptr<Surface>> pictures_;
    std::shared_ptr<Surface> mixed_; // the background form's picture
    EffectTimer timer_;
    int current_ = 0;
    int next_ = 1;
    int direction_ = 1;
    int alpha_ = 0;
};

} // namespace quilla
