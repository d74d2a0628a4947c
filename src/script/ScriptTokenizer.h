#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

// Cuts script text into lines and lines into tokens. Script text is
// Shift-JIS: a lead byte always travels with the byte after it, so a trail
// byte is never mistaken for a separator.
namespace script_text {

// Calls `line` for each line of `bytes`: a line ends at a line feed or a zero
// byte, carriage returns are dropped wherever they stand, and the last line
// needs no terminator.
void splitLines(std::string_view bytes, const std::function<void(std::string_view)>& line);

// The tokens of one line. Every blank or tab ends a token, so two separators
// in a row give an empty token and a separator at the end gives an empty last
// token. A token that is exactly "*" becomes empty. There is no quoting.
std::vector<std::string> tokenize(std::string_view line);

} // namespace script_text
} // namespace quilla
