#pragma once

#include <functional>

namespace quilla::platform {

// A periodic timer that calls a routine with its period, standing in for the
// multimedia timer. The routine runs on the timer's own thread (or, for the
// virtual timer, on whoever fires it).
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
};

} // namespace quilla::platform
