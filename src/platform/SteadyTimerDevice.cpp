/*
 * Counts periods from a start time and catches up on the ended ones inside poll, with an atomic
 * next end that lets early polls skip the lock.
 */
#include "platform/SteadyTimerDevice.h"

namespace quilla::platform {

bool SteadyTimerDevice::periodRange(unsigned& minMs, unsigned& maxMs) {
    minMs = 1;
    maxMs = 1000000;
    return true;
}

bool SteadyTimerDevice::start(unsigned periodMs, std::function<void()> tick) {
    std::lock_guard guard(mutex_);
    if (periodMs == 0 || !tick) {
        tick_ = nullptr;
        nextEnd_ = kNever;
        return false;
    }
    tick_ = std::move(tick);
    origin_ = Clock::now();
    period_ = std::chrono::milliseconds(periodMs);
    fired_ = 0;
    nextEnd_ = (origin_ + period_).time_since_epoch().count();
    return true;
}

void SteadyTimerDevice::stop() {
    std::lock_guard guard(mutex_);
    tick_ = nullptr;
    nextEnd_ = kNever;
}

void SteadyTimerDevice::poll() {
    const Clock::time_point now = Clock::now();
    if (now.time_since_epoch().count() < nextEnd_.load(std::memory_order_relaxed)) return;
    std::lock_guard guard(mutex_);
    if (!tick_) return;
    // Whole periods since the start: with 10 ms periods, a first poll at 35 ms gets 3, calls the
    // routine three times and sets the next end to 40 ms. If another thread ran them while this
    // one waited for the lock, the loop does nothing.
    const std::int64_t ended = (now - origin_) / period_;
    while (fired_ < ended) {
        ++fired_;
        tick_();
    }
    nextEnd_.store((origin_ + (fired_ + 1) * period_).time_since_epoch().count(),
                   std::memory_order_relaxed);
}

std::optional<std::chrono::steady_clock::time_point> SteadyTimerDevice::nextPeriodEnd() const {
    const std::int64_t end = nextEnd_.load(std::memory_order_relaxed);
    if (end == kNever) return std::nullopt;
    return Clock::time_point(Clock::duration(end));
}

} // namespace quilla::platform
