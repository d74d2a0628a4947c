#pragma once

#include "stage/ScreenEffect.h"

#include <memory>

namespace quilla {

// A picture that slides in across a band of the screen, stays for a while
// and slides out the same way. SPEED gives the direction (from the left when
// not negative) and the acceleration; COUNT the ticks it stays (negative:
// until fade-out is requested).
class CutinEffect final : public ScreenEffect {
  public:
    enum class Phase { SlidingIn, Holding, SlidingOut, Done };

    CutinEffect(const EffectContext& context, EffectParameters parameters);
    ~CutinEffect() override;
    void update(std::uint32_t tick) override;
    RestTicks restTicks(std::uint32_t tick) const override;
    std::string_view name() const override { return "Cutin"; }

    Phase phase() const { return phase_; }
    int x() const { return x_; }
    int bandTop() const { return y0_; }
    double factor() const { return factor_; }

  private:
    void draw(Surface& dest, int oldX);
    void playSound();

    std::unique_ptr<Surface> picture_;
    std::string soundName_;
    int soundPlace_ = -1;
    EffectTimer timer_;
    Phase phase_ = Phase::SlidingIn;
    int x_ = 0;
    int y0_ = 0;
    int hold_;
    double step_ = 2.0;
    double factor_ = 1.5;
    bool fromLeft_ = true;
};

} // namespace quilla
