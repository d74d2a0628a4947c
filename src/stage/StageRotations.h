#pragma once

#include <cstdint>

namespace quilla {

struct Engine;
class Stage;
class StageHost;

// Which picture a rotation turns: the background on the main layer or the
// first foreground part on its layer.
enum class RotationTarget { Background = 0, Foreground = 1 };

// The turned background and foreground: set at once, or animated from one
// angle to another over a number of ticks. Angles are in radians; every
// drawn angle is stored in the record so that a save shows it again.
class StageRotations {
  public:
    struct Points {
        int destX = 0, destY = 0;
        int sourceX = 0, sourceY = 0;
    };

    StageRotations(Stage& stage, Engine& engine, StageHost& host);

    // Draws the picture turned by `angle` about `points` now.
    void set(RotationTarget which, const Points& points, double angle);
    // Turns from `from` to `to` in `duration` ticks, forwards (direction
    // +1) or the other way round (-1); either way it ends exactly on `to`.
    void start(RotationTarget which, const Points& points, double from, double to, int direction,
               int duration);
    // The next pass draws the end angle.
    void finish(RotationTarget which);
    void finishAll() {
        finish(RotationTarget::Background);
        finish(RotationTarget::Foreground);
    }
    // Stops both animations where they are (a new stage is being built).
    void stop();
    bool running(RotationTarget which) const { return at(which).running; }
    // One pass of the running animations.
    void advance();

  private:
    struct Animation {
        bool running = false;
        Points points;
        double from = 0.0, to = 0.0, step = 0.0;
        int duration = 0;
        std::uint32_t startTick = 0;
    };
    Animation& at(RotationTarget which) { return animations_[static_cast<int>(which)]; }
    const Animation& at(RotationTarget which) const { return animations_[static_cast<int>(which)]; }
    std::uint32_t now() const;

    Stage& stage_;
    Engine& engine_;
    StageHost& host_;
    Animation animations_[2];
};

} // namespace quilla
