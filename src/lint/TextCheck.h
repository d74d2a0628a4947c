#pragma once

#include <string>
#include <string_view>

namespace quilla::lint {

// Checks of script text, each giving an empty string when the text is fine
// or a description of the first fault.
namespace text_check {

// Bytes that do not form Shift-JIS characters: a lead byte without a valid
// trail byte, a byte that is no character, or a pair with no mapping.
std::string shiftJis(std::string_view text);

// Message markup that does not close: a ruby "{" without its "}", a colour
// code "\#" without six hexadecimal digits, a "\" at the very end.
std::string markup(std::string_view text);

} // namespace text_check
} // namespace quilla::lint
