#pragma once

#include <filesystem>

namespace quilla {

// Whether `dir` holds a game: its script archive is there.
bool holdsGame(const std::filesystem::path& dir);

// The game `quilla` plays when none is named: the one in the program's own
// folder (a game shipped with its program), else the demo installed beside
// the program at `programDirectory / installedDemo` (share/quilla/demo of the
// same prefix, so an unpacked package works wherever it was unpacked), else
// the program's own folder, whose missing archives the start-up reports.
std::filesystem::path defaultGameDirectory(const std::filesystem::path& programDirectory,
                                           const std::filesystem::path& installedDemo);

} // namespace quilla
