#pragma once

#include "stage/ScreenEffect.h"

#include <array>
#include <memory>

namespace quilla {

// A railway-crossing signal: two lamps lit in turn every 50 ticks, each with
// its bell, the bells growing louder at first and quieter after fade-out is
// requested.
class CrossingEffect final : public ScreenEffect {
  public:
    static constexpr Rect kLamps[2] = {{620, 180, 800, 331}, {584, 331, 748, 471}};

    CrossingEffect(const EffectContext& context, EffectParameters parameters);
    ~CrossingEffect() override;
    void update(std::uint32_t tick) override;
    RestTicks restTicks(std::uint32_t tick) const override { return timer_.rest(tick, drawInterval()); }
    void requestFadeOut() override;
    std::string_view name() const override { return "Crossing"; }

    int litLamp() const { return lit_; }
    int volume() const { return volume_; }

  private:
    void switchLamp(Surface& dest);

    std::array<std::unique_ptr<Surface>, 2> pictures_;
    std::array<int, 2> places_{-1, -1};
    EffectTimer timer_;
    int total_ = 0;
    int sinceSwitch_ = 0;
    int sinceFade_ = 0;
    int volume_ = 0;
    int volumeAtFade_ = 0;
    int lit_ = -1;
};

} // namespace quilla
