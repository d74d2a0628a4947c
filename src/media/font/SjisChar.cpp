#include "media/font/SjisChar.h"

#include "util/ShiftJis.h"

#include <cstdint>
#include <string>

namespace quilla::font {

char32_t codePointOfSjis(int code) {
    if (code <= 0 || code > 0xFFFF) return 0;
    std::string bytes;
    if (code > 0xFF) {
        if (!sjis::isLeadByte(static_cast<std::uint8_t>(code >> 8))) return 0;
        bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code & 0xFF);
    } else {
        if (sjis::isLeadByte(static_cast<std::uint8_t>(code))) return 0;
        bytes += static_cast<char>(code);
    }
    // The shared table speaks whole strings; one character decodes to one
    // UTF-8 sequence, which is read back here.
    std::string utf8 = sjis::toUtf8(bytes);
    auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]); };
    char32_t cp = 0;
    if (utf8.size() == 1 && b(0) < 0x80)
        cp = b(0);
    else if (utf8.size() == 2 && (b(0) & 0xE0) == 0xC0)
        cp = (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
    else if (utf8.size() == 3 && (b(0) & 0xF0) == 0xE0)
        cp = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    else if (utf8.size() == 4 && (b(0) & 0xF8) == 0xF0)
        cp = (b(0) & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 | (b(3) & 0x3Fu);
    // A two-byte code whose trail byte is not part of the pair (it decoded as
    // two characters) or that has no mapping is not a character.
    return cp == 0xFFFD ? 0 : cp;
}

} // namespace quilla::font
