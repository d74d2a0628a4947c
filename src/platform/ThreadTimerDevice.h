#pragma once

#include "platform/TimerDevice.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quilla::platform {

// The real timer: a thread that wakes once per period on a monotonic clock and
// calls the tick routine. It keeps to a fixed schedule (start + k x period),
// so a late wake-up is followed by a prompt one rather than drifting.
class ThreadTimerDevice final : public TimerDevice {
public:
    ThreadTimerDevice() = default;
    ~ThreadTimerDevice() override;
    bool periodRange(unsigned& minMs, unsigned& maxMs) override;
    [[nodiscard]] bool start(unsigned periodMs, std::function<void()> tick) override;
    void stop() override;

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

} // namespace quilla::platform
