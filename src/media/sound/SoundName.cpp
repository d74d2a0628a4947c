/*
 * Cuts a script's sound name at its bracket, reads the volume and pan inside, and scales the
 * volume by the caller's base. Malformed input is never an error: missing parts take defaults and
 * numbers out of range are clamped.
 */
#include "media/sound/SoundName.h"

#include "util/Numbers.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <cstdint>

namespace quilla {

namespace {

// A decimal number with an optional sign; `fallback` when no digit is there.
// Large values saturate instead of overflowing.
int parseDecimal(std::string_view text, int fallback) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        // The cap is applied after each digit, so the product never exceeds 10000009 however long
        // the number is.
        value = std::min(value * 10 + (text[i] - '0'), 1000000LL);
    }
    // An empty field counts as missing: "[,30]" gives volume 100 and pan 30.
    if (!any) return fallback;
    return static_cast<int>(negative ? -value : value);
}

std::size_t findOpenBracket(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (sjis::isLeadByte(b)) {
            ++i; // the trail byte travels with its lead byte
            continue;
        }
        if (b == '[') return i;
    }
    return std::string_view::npos;
}

} // namespace

SoundName SoundName::split(std::string_view text, int base) {
    SoundName out;
    out.volume = base;
    const std::size_t open = findOpenBracket(text);
    if (open == std::string_view::npos) {
        out.entry = std::string(text);
        return out;
    }
    out.entry = std::string(text.substr(0, open));
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) return out;
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    const std::size_t comma = inside.find(',');
    // Without a comma the count is npos, so substr takes all of the text inside the brackets.
    int percent = parseDecimal(inside.substr(0, comma), 100);
    int pan = comma == std::string_view::npos ? 0 : parseDecimal(inside.substr(comma + 1), 0);
    percent = std::clamp(percent, 0, 100);
    out.pan = std::clamp(pan, -100, 100);
    // With base 80, "[50,-20]" gives volume 40 and pan -20.
    out.volume = percentOf(base, percent);
    return out;
}

} // namespace quilla
