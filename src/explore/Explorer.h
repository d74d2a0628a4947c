#pragma once

#include "app/Program.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace quilla::explore {

// What to explore and how far.
struct Options {
    // The game as the runner would play it: its directory, the script (and
    // label) every path starts on (empty: the script a new game starts
    // with), the seed and loose files. The contents of its save directory
    // (if given) seed every path's own save directory, so that clear flags
    // or read marks of a player can open routes; without it every path
    // starts as a fresh installation.
    ProgramOptions game;
    // At most this many paths are played; branches still queued then are
    // counted in the report.
    std::size_t maxPaths = 64;
    // A path is cut off after this many ticks.
    std::uint32_t ticksPerPath = 60000;
    // A path on which nothing moves for this many ticks (no command, no
    // change of the interpreter's state), in spite of the clicks, is stuck.
    std::uint32_t stuckTicks = 3000;
    // How long the explorer lets a wait run on its own (a text revealing, a
    // transition, a scroll) before it clicks, and clicks again.
    std::uint32_t patienceTicks = 50;
};

enum class Outcome {
    Ended,      // the game ended (the script ran out, or `.end`)
    Stuck,      // a wait that never ended
    OutOfTicks, // still going when the path's ticks ran out
    NotStarted, // the program could not start (archives missing, ...)
};

// A message command that a path executed.
struct MessageSeen {
    std::string script; // UTF-8
    int number = -1;
};

// One play from the start, through one combination of choices.
struct PathResult {
    // The branch index taken at each choice, in order, and its label (UTF-8).
    std::vector<int> route;
    std::vector<std::string> labels;
    // Scripts in the order they were first run (UTF-8), and every message.
    std::vector<std::string> scripts;
    std::vector<MessageSeen> messages;
    // Content errors written to the trace during the path.
    std::vector<std::string> errors;
    Outcome outcome = Outcome::NotStarted;
    std::uint32_t ticks = 0;
    // Where a stuck path waits: the interpreter state and the last command.
    std::string waiting;
};

// A message or a label of the script archive.
struct ScriptItem {
    enum class Kind { Message, Label };
    Kind kind = Kind::Message;
    std::string script; // UTF-8
    int index = 0;      // command index in the script's pool
    int number = -1;    // message number
    std::string text;   // label name, or the message's speaker and text (UTF-8)
};

struct Report {
    std::vector<PathResult> paths;
    // Branches found but not played because of the path limit.
    std::size_t unplayed = 0;
    // The scripts of the archive that were listed (scripts only ever
    // spliced in by #include are counted with the scripts that include them).
    std::vector<std::string> catalogued;
    // The messages and labels of those scripts that no path executed.
    std::vector<ScriptItem> unreached;
};

// Plays every combination of choices breadth first, each path from the start
// in a fresh program with the same seed, and lists what none reached.
Report exploreGame(const Options& options);

// The report as text: one block per path, then the unreached items.
void writeReport(const Report& report, std::ostream& out);

const char* outcomeName(Outcome outcome);

} // namespace quilla::explore
