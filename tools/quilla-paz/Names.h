#pragma once

#include <string>
#include <string_view>

namespace quilla::paztool {

// Entry names are Shift-JIS bytes; file names and command lines here are
// UTF-8. A valid UTF-8 name with non-ASCII characters is converted to
// Shift-JIS; other bytes are taken as Shift-JIS already. False (with a reason)
// when a character has no Shift-JIS form.
bool entryNameFromLocal(std::string_view local, std::string& entryName, std::string& why);

// The entry name as a local (UTF-8) file name or text to print.
std::string localFromEntryName(std::string_view entryName);

bool isValidUtf8(std::string_view text);

} // namespace quilla::paztool
