#pragma once

#include "app/Program.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quilla::explore {

// A long headless session in one process: the game played from the title to
// its end and back to the title, again and again, as a player who reads on
// and picks the choices in turn. It shows whether anything piles up from one
// play to the next (memory, files, voices).
struct SoakOptions {
    ProgramOptions game; // the game; start script and label are not used
    int plays = 50;
    // A play still going after this many ticks counts as stuck.
    std::uint32_t ticksPerPlay = 2000000;
};

struct SoakReport {
    // The resident memory of the process, in KiB, each time a play ended,
    // and the part of it the allocator hands out (the rest is free memory
    // it keeps), so that growth can be told from fragmentation.
    std::vector<long> residentKiB;
    std::vector<long> heapInUseKiB;
    // The labels chosen in each play (UTF-8, joined by " / "): plays that
    // took the same path are the ones to compare.
    std::vector<std::string> paths;
    int plays = 0;
    std::uint32_t ticks = 0;
    // Empty when every play went to its end.
    std::string failure;
};

SoakReport soakGame(const SoakOptions& options);

// The growth of resident memory from the first play that took the same
// path as the last one to the last one, in per cent; that first play's
// index (0-based) in `first`. Pictures kept differ from route to route, so
// only plays of the same path are compared.
double soakGrowth(const SoakReport& report, std::size_t& first);

} // namespace quilla::explore
