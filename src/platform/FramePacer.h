#pragma once

#include <chrono>

namespace quilla::platform {

// Spaces the pictures shown in the window to the display's refresh: a picture
// that comes sooner than one refresh period after the last one shown waits
// for its turn, and a newer picture that comes meanwhile simply replaces it.
// The game ticks every 10 ms, faster than most displays refresh, so without
// this some pictures would never be seen and the rest would be shown at
// uneven intervals. When the renderer waits for the vertical blank itself the
// period is shortened, so that the pacer never makes a present miss one.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // `refreshHz` 0 or less means unknown: 60 is taken.
    explicit FramePacer(int refreshHz = 60, bool vsync = false) { setRefresh(refreshHz, vsync); }
    void setRefresh(int refreshHz, bool vsync);
    Clock::duration period() const { return period_; }

    // Whether a picture may be shown at `now`.
    bool due(Clock::time_point now) const { return !shown_ || now - last_ >= period_; }
    // How long from `now` until it may (zero when it already may).
    Clock::duration untilDue(Clock::time_point now) const;
    // A picture was shown at `now`.
    void shown(Clock::time_point now);

  private:
    Clock::duration period_{};
    Clock::time_point last_{};
    bool shown_ = false;
};

} // namespace quilla::platform
