#pragma once

#include <cstddef>

namespace quilla::demo {

// One script of demo/scripts/, as written there (UTF-8).
struct EmbeddedScript {
    const char* name;
    const char* text;
};

// Filled in by the file that demo/Demo.cmake generates.
extern const EmbeddedScript kEmbeddedScripts[];
extern const std::size_t kEmbeddedScriptCount;

} // namespace quilla::demo
