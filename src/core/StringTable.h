#pragma once

#include <string_view>

namespace quilla {

// The program's own message texts, by their string ids (UTF-8 here; the
// window and message boxes take UTF-8).
enum class StringId {
    WindowTitle = 103,
    MissingFiles = 110,
    WindowClass = 111,
    LowResolution = 112,
    DisplayFailed = 113,
    ConfirmExit = 114,
    WindowModeUnavailable = 115,
    ConfirmOverwrite = 116,
    ConfirmReturnToTitle = 117,
    SaveDirectoryUnusable = 118,
    AlreadyRunning = 120,
};

// The text of a string id; empty for an id the table does not hold.
std::string_view stringText(StringId id);

} // namespace quilla
