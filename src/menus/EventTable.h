#pragma once

#include <span>
#include <string_view>

namespace quilla {

// The event replay's built-in tables (the demo game's content, used when a
// game ships no events.txt; see ExtrasTables).
//
// One event of the replay list: its 400 x 50 title picture, the system
// variable whose presence unlocks it, its title (UTF-8; carried, not drawn)
// and the script that plays it.
struct EventEntry {
    std::string_view picture;
    std::string_view unlockVariable;
    std::string_view title;
    std::string_view script;
};

// The replayable events of a route (0 Oru, 1 Tolmae, 2 Sawenn, 3 Lirra,
// 4 prologue), in list order; empty for any other route.
std::span<const EventEntry> eventTable(int route);

} // namespace quilla
