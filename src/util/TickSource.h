#pragma once

#include <cstdint>

namespace quilla {

// The current time in game ticks, for code below the application (the sound
// mixer's fades) that needs the time and nothing else of the game's clock.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual std::uint32_t now() const = 0;
};

} // namespace quilla
