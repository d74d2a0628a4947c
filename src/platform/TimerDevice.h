#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace quilla::platform {

// A periodic timer that calls a routine with its period, standing in for the
// multimedia timer. The routine runs on whoever drives the timer: the owner
// polling it (the real timer), or whoever fires it (the virtual timer).
class TimerDevice {
public:
    virtual ~TimerDevice() = default;
    // The smallest and largest period the device offers, in milliseconds.
    // False when the device cannot be queried.
    virtual bool periodRange(unsigned& minMs, unsigned& maxMs) = 0;
    // Starts calling `tick` every `periodMs`. False when the timer was not
    // created.
    [[nodiscard]] virtual bool start(unsigned periodMs, std::function<void()> tick) = 0;
    virtual void stop() = 0;
    // Runs the routine once for every period that has ended since the last
    // call; nothing for a device that is fired by hand.
    virtual void poll() {}
    // When the running timer's next period ends; none when the device does
    // not keep real time.
    virtual std::optional<std::chrono::steady_clock::time_point> nextPeriodEnd() const {
        return std::nullopt;
    }
};

} // namespace quilla::platform
