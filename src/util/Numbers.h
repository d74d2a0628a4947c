#pragma once

#include <cstdint>
#include <string_view>

namespace quilla {

// The C runtime's ascii-to-integer reading: leading blanks, an optional sign,
// then decimal digits; text that does not start with a number gives 0. Values
// beyond 32 bits wrap instead of being undefined.
inline int asciiToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

// The same reading for numbers in picture and animation files, which are
// held to the int range instead: blanks only (no other white space) before an
// optional sign, then digits; values past the range stop at its end.
inline int asciiToIntClamped(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= 0x7FFFFFFF)
            value = value * 10 + (text[i] - '0');
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    return static_cast<int>(negative ? -value : value);
}

// `percent` per cent of `value`, rounded towards zero as int arithmetic
// would, but computed wide and held to the int range: both numbers may come
// from a script, a save or the settings file, and their product can leave
// 32 bits.
inline int percentOf(int value, int percent) {
    const long long scaled = static_cast<long long>(value) * percent / 100;
    if (scaled > 0x7FFFFFFFLL) return 0x7FFFFFFF;
    if (scaled < -0x80000000LL) return static_cast<int>(-0x7FFFFFFFLL - 1);
    return static_cast<int>(scaled);
}

} // namespace quilla
