#pragma once

#include <cstdint>

namespace quilla {

// The engine's one random generator: the classic 15-bit linear congruential
// sequence (values 0 to 32767). Formulas in the game logic such as
// `2 * next() + 0x4000` assume exactly that range. Headless runs seed it fixed
// so that they repeat.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) : state_(seed) {}
    void seed(std::uint32_t seed) { state_ = seed; }
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    static constexpr int max = 0x7FFF;

private:
    std::uint32_t state_;
};

} // namespace quilla
