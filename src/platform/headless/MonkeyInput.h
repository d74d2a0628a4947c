#pragma once

#include "platform/headless/InputScript.h"

#include <cstdint>
#include <random>
#include <vector>

namespace quilla::platform {

// Seeded random input for robustness runs: the events of a restless player
// (clicks anywhere, double, right and middle clicks, the wheel, every key the
// program answers including the accelerators and the screen-mode switch,
// answers to questions, typed text, losing and regaining focus). The same
// seed gives the same stream.
class MonkeyInput {
public:
    explicit MonkeyInput(std::uint32_t seed) : random_(seed) {}

    // The next `count` actions, the first one tick or more after `afterTick`,
    // one to ten ticks apart.
    std::vector<InputAction> next(std::uint32_t afterTick, int count);

private:
    std::mt19937 random_;
};

} // namespace quilla::platform
