#include "core/GameClock.h"

#include <algorithm>

namespace quilla {

GameClock::~GameClock() { stop(); }

bool GameClock::start(unsigned unit, platform::TimerDevice& device) {
    stop();
    {
        std::lock_guard guard(lock_);
        unit_ = unit == 0 ? defaultUnit : unit;
        accumulator_ = 0;
        now_ = 0;
        for (auto& s : stopwatches_)
            s = 0;
        for (auto& c : countdowns_)
            c = 0;
    }
    unsigned minMs = 0, maxMs = 0;
    if (!device.periodRange(minMs, maxMs))
        return false;
    period_ = std::max(unit_, minMs);
    if (maxMs != 0)
        period_ = std::min(period_, maxMs);
    if (period_ == 0)
        return false;
    lastRoutine_ = std::chrono::steady_clock::now().time_since_epoch().count();
    running_ = device.start(period_, [this] { onTimer(); });
    if (running_)
        device_ = &device;
    return running_;
}

void GameClock::stop() {
    if (platform::TimerDevice* device = device_.exchange(nullptr))
        device->stop();
    running_ = false;
}

// Periods that ended before a counter is set are counted first, so they are
// not added to the new value later.
void GameClock::setStopwatch(Stopwatch s, std::uint32_t value) {
    catchUp();
    std::lock_guard guard(lock_);
    stopwatches_[index(s)] = value;
}

void GameClock::setCountdown(Countdown c, std::uint32_t ticks) {
    catchUp();
    std::lock_guard guard(lock_);
    countdowns_[index(c)] = ticks;
}

void GameClock::onTimer() {
    lastRoutine_.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    accumulator_ += period_;
    if (accumulator_ < unit_)
        return;
    const std::uint32_t n = accumulator_ / unit_;
    {
        std::lock_guard guard(lock_);
        now_.fetch_add(n, std::memory_order_relaxed);
        for (auto& s : stopwatches_)
            s.fetch_add(n, std::memory_order_relaxed);
        for (auto& c : countdowns_) {
            std::uint32_t v = c.load(std::memory_order_relaxed);
            c.store(v > n ? v - n : 0, std::memory_order_relaxed);
        }
    }
    accumulator_ %= unit_;
}

int GameClock::msUntilTicks(RestTicks ticks) const {
    if (!running_)
        return 0;
    using namespace std::chrono;
    catchUp();
    std::optional<steady_clock::time_point> due;
    if (platform::TimerDevice* device = device_.load(std::memory_order_acquire))
        due = device->nextPeriodEnd();
    // A device that keeps no real time is expected a period after its
    // routine last ran. The period is never shorter than the unit, so every
    // routine adds at least one tick.
    if (!due)
        due = steady_clock::time_point(steady_clock::duration(lastRoutine_.load(std::memory_order_relaxed))) +
              milliseconds(period_);
    // A millisecond more: the rest is counted in whole milliseconds on
    // another clock, and waking before the period's end only means resting
    // again.
    // The ticks after the next come a unit apart.
    const long long later = static_cast<long long>(std::max<RestTicks>(ticks, 1) - 1) * unit_;
    const auto left = ceil<milliseconds>(*due - steady_clock::now()).count() + 1 + later;
    return static_cast<int>(std::clamp<long long>(left, 1, 1000));
}

} // namespace quilla
