#pragma once

#include <filesystem>
#include <string>

namespace quilla {

// The "file://" address of an absolute path, for the desktop's opener: every
// byte but letters, digits, "-._~" and "/" is written as %XX.
std::string fileUrl(const std::filesystem::path& absolute);

} // namespace quilla
