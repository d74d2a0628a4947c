/*
 * Runs the routine on a thread that sleeps on a condition variable until the next period end or
 * until stop wakes it; start ends a running thread first.
 */
#include "platform/ThreadTimerDevice.h"

#include <chrono>

namespace quilla::platform {

ThreadTimerDevice::~ThreadTimerDevice() { stop(); }

bool ThreadTimerDevice::periodRange(unsigned& minMs, unsigned& maxMs) {
    minMs = 1;
    maxMs = 1000000;
    return true;
}

bool ThreadTimerDevice::start(unsigned periodMs, std::function<void()> tick) {
    stop();
    if (periodMs == 0 || !tick)
        return false;
    stopping_ = false;
    thread_ = std::thread([this, periodMs, tick = std::move(tick)] {
        using clock = std::chrono::steady_clock;
        const auto period = std::chrono::milliseconds(periodMs);
        auto next = clock::now() + period;
        std::unique_lock guard(mutex_);
        while (!stopping_) {
            if (wake_.wait_until(guard, next, [this] { return stopping_; }))
                break;
            // The routine runs without the mutex, so stop can set the flag meanwhile; its join
            // then waits for that call to return.
            guard.unlock();
            tick();
            guard.lock();
            next += period;
        }
    });
    return true;
}

void ThreadTimerDevice::stop() {
    // Nothing to join before the first start or after an earlier stop.
    if (!thread_.joinable())
        return;
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

} // namespace quilla::platform
