#pragma once

#include "platform/TimerDevice.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace quilla::platform {

// The real timer, without a thread of its own: its periods are counted on a
// monotonic clock, on a fixed schedule (start + k x period), and the routine
// runs for each period that has ended whenever the owner polls, that is
// whenever anyone reads the time. A waking thread would cost a context
// switch every period even while the game rests, and nothing can see a
// period's end before it reads the time.
class SteadyTimerDevice final : public TimerDevice {
  public:
    bool periodRange(unsigned& minMs, unsigned& maxMs) override;
    [[nodiscard]] bool start(unsigned periodMs, std::function<void()> tick) override;
    void stop() override;
    // From any thread; the routine never runs on two at once.
    void poll() override;
    std::optional<std::chrono::steady_clock::time_point> nextPeriodEnd() const override;

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::int64_t kNever = INT64_MAX;

    std::mutex mutex_;
    std::function<void()> tick_;
    Clock::time_point origin_;
    Clock::duration period_{};
    std::int64_t fired_ = 0; // periods the routine has run for
    // When the next period ends (clock ticks since its epoch), read without
    // the lock so a poll between two period ends costs one clock reading.
    std::atomic<std::int64_t> nextEnd_{kNever};
};

} // namespace quilla::platform
