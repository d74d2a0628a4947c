#pragma once

#include "core/RestTicks.h"
#include "platform/TimerDevice.h"
#include "util/TickSource.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace quilla {

// The users of the clock's stopwatches, one each, so that nobody resets a
// stopwatch another part of the program is timing with.
enum class Stopwatch {
    Menu,        // menu scenes' fades and animations
    Game,        // the game scene's update
    TextReveal,  // message reveal steps
    AutoPlay,    // auto-play delay
    Wait,        // script waits (.wait)
    ScriptTimer, // .setTimer / .waitTimer
    Music,       // time since the music started (.waitBGM)
    Transition,
    Effect,
    Scroll,
    Shake,
    Animation,
    Notice,      // the notice strip
    Backlog,
    GameMenu,
    Spare,
};

// Countdowns stop at 0.
enum class Countdown {
    CursorHide,
    Spare1,
    Spare2,
    Spare3,
};

// The program's one time base: ticks of `unit` milliseconds (10), derived from
// the milliseconds a periodic timer reports, never from loop passes. Every
// reading first lets the timer run its routine for the periods that have
// ended (the real timer has no thread of its own), so a reading is as fresh
// as the timer allows on whichever thread makes it. The routine writes the
// counters under the lock; readers read them as atomics.
class GameClock final : public TickSource {
public:
    static constexpr int stopwatchCount = 16;
    static constexpr int countdownCount = 4;
    static constexpr unsigned defaultUnit = 10;

    GameClock() = default;
    ~GameClock() override;
    GameClock(const GameClock&) = delete;
    GameClock& operator=(const GameClock&) = delete;

    // Resets every counter and starts `device` with a period of `unit` ms (or
    // the device minimum when larger, never above its maximum). False when
    // the device could not be queried or started: the clock then stays at 0.
    [[nodiscard]] bool start(unsigned unit, platform::TimerDevice& device);
    void stop();
    bool running() const { return running_; }
    // Milliseconds until the timer is expected to add the next tick, rounded
    // up, at least 1; 0 when the clock does not run.
    int msUntilNextTick() const { return msUntilTicks(1); }
    // The same for the tick `ticks` from now (at least 1), at most a second:
    // how long the main loop rests.
    int msUntilTicks(RestTicks ticks) const;
    unsigned periodMs() const { return period_; }

    std::uint32_t now() const override {
        catchUp();
        return now_.load(std::memory_order_relaxed);
    }

    std::uint32_t stopwatch(Stopwatch s) const {
        catchUp();
        return stopwatches_[index(s)].load(std::memory_order_relaxed);
    }
    void resetStopwatch(Stopwatch s) { setStopwatch(s, 0); }
    void setStopwatch(Stopwatch s, std::uint32_t value);

    std::uint32_t countdown(Countdown c) const {
        catchUp();
        return countdowns_[index(c)].load(std::memory_order_relaxed);
    }
    void setCountdown(Countdown c, std::uint32_t ticks);

    // The tick routine: called once per timer period with that period's
    // milliseconds. Public so a virtual timer can drive it.
    void onTimer();

private:
    template <class E> static constexpr std::size_t index(E e) { return static_cast<std::size_t>(e); }
    void catchUp() const {
        if (platform::TimerDevice* device = device_.load(std::memory_order_acquire))
            device->poll();
    }

    std::mutex lock_;
    // Read by every reading, on any thread (the mixer's too).
    std::atomic<platform::TimerDevice*> device_{nullptr};
    unsigned unit_ = defaultUnit;
    unsigned period_ = 0;
    unsigned accumulator_ = 0; // only touched by the timer routine
    bool running_ = false;
    std::atomic<std::uint32_t> now_{0};
    // When the timer routine last ran (steady clock, nanoseconds since its
    // epoch): the next tick is due a period later.
    std::atomic<std::int64_t> lastRoutine_{0};
    std::array<std::atomic<std::uint32_t>, stopwatchCount> stopwatches_{};
    std::array<std::atomic<std::uint32_t>, countdownCount> countdowns_{};
};

} // namespace quilla
