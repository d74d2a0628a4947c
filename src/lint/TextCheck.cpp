/*
 * Scans a line byte by byte and describes the first fault found, either in its Shift-JIS encoding
 * or in its message markup. Both scans step over two-byte characters as a unit, so a trail byte is
 * not judged on its own.
 */
#include "lint/TextCheck.h"

#include "util/ShiftJis.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace quilla::lint::text_check {

namespace {

std::string hexByte(std::uint8_t b) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", b);
    return buffer;
}

bool isTrailByte(std::uint8_t b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

} // namespace

std::string shiftJis(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (sjis::isLeadByte(b)) {
            if (i + 1 >= text.size())
                return "text is not Shift-JIS: lead byte " + hexByte(b) + " ends the line";
            const auto t = static_cast<std::uint8_t>(text[i + 1]);
            // Columns count bytes from 1: in "A" 0x82 0x20 the lead byte is at i = 1 and 0x20 is
            // below the trail range, so the pair is reported at column 2.
            if (!isTrailByte(t) || sjis::decodeChar(b << 8 | t) == 0)
                return "text is not Shift-JIS: bytes " + hexByte(b) + " " + hexByte(t) +
                       " at column " + std::to_string(i + 1);
            ++i;
        } else if (b == 0x80 || b == 0xA0 || b >= 0xFD) {
            return "text is not Shift-JIS: byte " + hexByte(b) + " at column " +
                   std::to_string(i + 1);
        }
    }
    return {};
}

std::string markup(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (sjis::isLeadByte(b)) {
            // A trail byte may have the value of "\" or "{" (0x83 0x5C is one character), so it
            // must not reach the tests below.
            ++i;
            continue;
        }
        if (b == '{') {
            // A ruby runs to "}"; two-byte characters inside stay whole.
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != '}')
                j += sjis::isLeadByte(static_cast<std::uint8_t>(text[j])) ? 2 : 1;
            // A lead byte at the very end takes j one past the size, hence >= and not ==.
            if (j >= text.size()) return "ruby \"{\" is not closed by \"}\"";
            i = j;
        } else if (b == '\\') {
            if (i + 1 >= text.size()) return "\"\\\" at the end of the text has no code";
            if (text[i + 1] == '#') {
                for (std::size_t k = 0; k < 6; ++k) {
                    const std::size_t at = i + 2 + k;
                    if (at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at])))
                        return "colour code \"\\#\" needs six hexadecimal digits";
                }
                // Moves to the last digit, and the loop steps past it: with "\" at 0, "#" is at 1
                // and the digits are at 2 to 7.
                i += 7;
            } else {
                // The code character is skipped, so "\{" opens no ruby.
                ++i;
            }
        }
    }
    return {};
}

} // namespace quilla::lint::text_check
