#pragma once

#include <string>

namespace quilla::platform {

// Whether the desktop names an application for the file of a "file://"
// address (on Linux: xdg-mime's default for the file's type). The desktop's
// opener reports success once it has started, even when nothing can open the
// file, so the program asks first. Other addresses, and other systems, are
// taken as openable.
bool desktopHasHandler(const std::string& url);

} // namespace quilla::platform
