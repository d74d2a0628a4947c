#pragma once

#include <ctime>
#include <filesystem>
#include <optional>

namespace quilla {

class Surface;

// F12: the game's picture as a PNG in the save directory's "screenshots"
// folder, named after the local date and time ("quilla-YYYYMMDD-HHMMSS.png",
// with "-2", "-3", ... when several are taken in one second). The file is
// written to a temporary name and renamed, so a failed write leaves nothing
// half-made. Returns the file written, or none.
std::optional<std::filesystem::path> writeScreenshot(const Surface& picture,
                                                     const std::filesystem::path& saveDirectory,
                                                     std::time_t when);

} // namespace quilla
