#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quilla::sjis {

// A Shift-JIS lead byte: the first byte of a two-byte character. Text handling
// (tokenizer, layout) uses this full range.
constexpr bool isLeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The narrower lead-byte range that name normalisation (archive entries and
// seen pictures) uses. Names must normalise the same way everywhere, so this
// range stays as stored files expect it.
constexpr bool isNameLeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// Lower-cases ASCII capitals of an archive entry or picture name; a name lead
// byte and the byte after it are copied unchanged (so a trail byte in the
// range 'A'..'Z' is left alone).
std::string lowerName(std::string_view name);

// The code point of one Shift-JIS character: a one-byte character as its
// byte value, a two-byte one as lead byte x 256 + trail byte. 0 when the
// code is not a character (a lone lead byte, a bad trail byte, no mapping).
char32_t decodeChar(int code);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t cp);

// Converts Shift-JIS (code page 932) bytes to UTF-8. Bytes that do not
// decode become U+FFFD; the conversion never fails.
std::string toUtf8(std::string_view sjis);

// Converts UTF-8 to Shift-JIS (code page 932). Characters without a CP932
// form become '?'.
std::string fromUtf8(std::string_view utf8);

} // namespace quilla::sjis
