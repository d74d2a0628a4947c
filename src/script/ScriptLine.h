#pragma once

#include <string>
#include <vector>

namespace quilla {

// One script line as a command receives it: the whole line and the arguments
// after the keyword, in order. An argument written as "*" arrives empty, which
// asks the command for its default.
struct ScriptLine {
    std::string text;
    std::vector<std::string> arguments;
};

} // namespace quilla
