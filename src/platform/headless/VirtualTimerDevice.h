#pragma once

#include "platform/TimerDevice.h"

namespace quilla::platform {

// The headless runner's timer: it runs only when fire() is called, once per
// main-loop pass, so a run takes exactly as many ticks as passes and repeats
// bit for bit. `minimumMs` lets tests pretend a coarse device.
class VirtualTimerDevice final : public TimerDevice {
public:
    explicit VirtualTimerDevice(unsigned minimumMs = 1) : minimum_(minimumMs) {}
    bool periodRange(unsigned& minMs, unsigned& maxMs) override {
        minMs = minimum_;
        maxMs = 1000;
        return true;
    }
    [[nodiscard]] bool start(unsigned periodMs, std::function<void()> tick) override {
        period_ = periodMs;
        tick_ = std::move(tick);
        return static_cast<bool>(tick_);
    }
    void stop() override { tick_ = nullptr; }
    // Runs the tick routine once (one timer period elapses).
    void fire() {
        if (tick_)
            tick_();
    }
    unsigned period() const { return period_; }

private:
    unsigned minimum_;
    unsigned period_ = 0;
    std::function<void()> tick_;
};

} // namespace quilla::platform
