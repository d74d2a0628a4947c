#pragma once

#include <cstdint>
#include <limits>

namespace quilla {

// How long the main loop may rest, in whole ticks from now, before a part of
// the program has something to do on its own (the next frame of an
// animation, the end of a timed wait). Input ends any rest at once. A part
// that is unsure says 1: the loop wakes at the next tick, as it always may.
using RestTicks = std::uint32_t;
// Nothing happens on its own until input comes.
inline constexpr RestTicks kRestUntilInput = std::numeric_limits<RestTicks>::max();

} // namespace quilla
