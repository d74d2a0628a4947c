#pragma once

namespace quilla::font {

// The Unicode code point of one Shift-JIS (code page 932) character given as
// the engine passes characters around: the byte value for a one-byte
// character, lead byte x 256 + trail byte for a two-byte one. 0 when the code
// is not a character (a lone lead byte, a bad trail byte, out of range).
char32_t codePointOfSjis(int code);

} // namespace quilla::font
