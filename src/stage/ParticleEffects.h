#pragma once

#include "stage/ScreenEffect.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

namespace quilla {

// The shared pace and fade of the particle effects. A fade level grows from
// 0 to 256 while the effect runs and shrinks after requestFadeOut(); the
// effect finishes once it has faded to nothing.
class ParticleEffect : public ScreenEffect {
  public:
    using ScreenEffect::ScreenEffect;
    int fadeLevel() const { return fadeLevel_; }
    // Particles move only when their pace says so.
    RestTicks restTicks(std::uint32_t tick) const override { return timer_.rest(tick, drawInterval()); }

    // The most particles an effect keeps: counts come from scripts, and the
    // screen shows no more than this many flakes or fireflies to any use.
    static constexpr int kMaxParticles = 5000;
    // The fastest a particle moves, in the effects' speed units: far past
    // crossing the screen in one tick, and safe in their 32-bit arithmetic.
    static constexpr int kMaxSpeed = 1000000;

  protected:
    // A count from a script held to 0..kMaxParticles.
    static int particleCount(int count) { return std::clamp(count, 0, kMaxParticles); }
    // |speed| held to 0..kMaxSpeed (INT_MIN included).
    static int speedMagnitude(int speed) {
        return static_cast<int>(std::min<long long>(std::llabs(speed), kMaxSpeed));
    }
    // Paces the update and moves the fade. The ticks this update moves the
    // particles by, or 0 when nothing is to be drawn now.
    int beginFrame(std::uint32_t tick, int fadeDivisor);
    // The elapsed ticks of the last due update before the cap (Rain).
    int rawElapsed() const { return rawElapsed_; }
    int total() const { return total_; }

  private:
    EffectTimer timer_;
    int fadeLevel_ = 0;
    int total_ = 0;
    int fadeTotal_ = 0;
    int rawElapsed_ = 0;
};

// The three sizes of particle picture: prefix + "S.png", "M.png", "L.png".
struct ParticlePictures {
    std::array<std::unique_ptr<Surface>, 3> size;
};

// One flake of the snow effects, in 16.16 fixed point.
struct Flake {
    std::int64_t x = 0, y = 0;
    int speed = 0; // along the main direction, per tick
    int drift = 0; // across it, signed
    int size = 0;
    int alpha = 255;
    Rect drawn;
};

// Snow, SnowH and Sakura: 50 flakes of "snowS/M/L.png" falling (or blowing,
// SnowH); Sakura colours each flake from "snowOverlay.png".
class SnowEffect final : public ParticleEffect {
  public:
    enum class Kind { Snow, SnowH, Sakura };
    SnowEffect(const EffectContext& context, EffectParameters parameters, Kind kind);
    void update(std::uint32_t tick) override;
    std::string_view name() const override;
    const std::vector<Flake>& flakes() const { return flakes_; }

  private:
    void birth(Flake& flake, bool atEdge);
    void paintOverlay(Surface& dest, const Surface& flake, int x, int y) const;

    Kind kind_;
    ParticlePictures pictures_;
    std::unique_ptr<Surface> overlay_;
    std::vector<Flake> flakes_;
};

// Snow2, Snow2H, Snow2HR: a chosen number of flakes from the pictures named
// by FILE at a chosen speed, with trails unless the speed is negative.
class Snow2Effect final : public ParticleEffect {
  public:
    enum class Kind { Falling, Blowing, BlowingMirrored };
    Snow2Effect(const EffectContext& context, EffectParameters parameters, Kind kind);
    void update(std::uint32_t tick) override;
    std::string_view name() const override;
    bool setTargetCount(int count) override;
    int targetCount() const { return target_; }
    int alive() const { return static_cast<int>(flakes_.size()); }
    bool trails() const { return trails_; }
    const std::vector<Flake>& flakes() const { return flakes_; }

  private:
    void birth(Flake& flake, bool atEdge, int alpha);
    bool blowing() const { return kind_ != Kind::Falling; }

    Kind kind_;
    ParticlePictures pictures_;
    std::vector<Flake> flakes_;
    std::vector<Rect> lastDrawn_;
    int target_;
    int speed_;
    bool trails_;
};

// Rain and RainH: 200 one-pixel streaks.
class RainEffect final : public ParticleEffect {
  public:
    RainEffect(const EffectContext& context, EffectParameters parameters, bool horizontal);
    void update(std::uint32_t tick) override;
    std::string_view name() const override { return horizontal_ ? "RainH" : "Rain"; }

    struct Drop {
        int x = 0, y = 0, dx = 0, dy = 0, brightness = 0;
    };
    const std::vector<Drop>& drops() const { return drops_; }

  private:
    void birth(Drop& drop, bool atEdge);

    bool horizontal_;
    std::vector<Drop> drops_;
    std::vector<Rect> lastDrawn_;
};

// Fireflies drifting along random curves, glowing up and fading out.
class FireflyEffect final : public ParticleEffect {
  public:
    FireflyEffect(const EffectContext& context, EffectParameters parameters);
    void update(std::uint32_t tick) override;
    std::string_view name() const override { return "Firefly"; }
    bool setTargetCount(int count) override;
    int alive() const { return static_cast<int>(flies_.size()); }

    // The point at `t` (0 to 1) of the degree-6 Bezier curve through the
    // seven control points, truncated to whole pixels.
    static std::array<int, 2> curvePoint(const std::array<int, 7>& px, const std::array<int, 7>& py,
                                         double t);
    // Glows up over the first quarter of the life, fades over the last.
    static int brightness(double t);

  private:
    struct Fly {
        std::array<int, 7> px{}, py{};
        int size = 0;
        int lifetime = 1;
        int age = 0;
    };
    void birth(Fly& fly, int averageLife);

    ParticlePictures pictures_;
    std::vector<Fly> flies_;
    std::vector<Rect> lastDrawn_;
    int target_;
    int life_;
};

} // namespace quilla
