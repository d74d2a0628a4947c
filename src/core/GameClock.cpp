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
    device_ = &device;
    running_ = device.start(period_, [this] { onTimer(); });
    if (!running_)
        device_ = nullptr;
    return running_;
}

void GameClock::stop() {
    if (device_) {
        device_->stop();
        device_ = nullptr;
    }
    running_ = false;
}

void GameClock::setStopwatch(Stopwatch s, std::uint32_t value) {
    std::lock_guard guard(lock_);
    stopwatches_[index(s)] = value;
}

void GameClock::setCountdown(Countdown c, std::uint32_t ticks) {
    std::lock_guard guard(lock_);
    countdowns_[index(c)] = ticks;
}

void GameClock::onTimer() {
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

} // namespace quilla
