/*
 * Splits a standing picture's name into file, optional colour adjustment and overlay. For example,
 * "a:[10,-5,3]b" gives file "a", hue 10, saturation -5, value 3 and overlay "b". Without a colon
 * the whole name is the file and the other fields keep their defaults.
 */
#include "stage/StandName.h"

#include "util/Numbers.h"
#include "util/ShiftJis.h"

#include <cstdint>

namespace quilla {

namespace {

// The first `c` in `text` that is not the trail byte of a Shift-JIS pair.
std::size_t findChar(std::string_view text, char c) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == c) return i;
        // Steps over the pair's second byte, which can have the value of ']' (0x5D).
        if (sjis::isLeadByte(static_cast<std::uint8_t>(text[i]))) ++i;
    }
    return std::string_view::npos;
}

} // namespace

StandName StandName::parse(std::string_view name) {
    StandName result;
    // ":" never occurs as a Shift-JIS trail byte.
    const auto colon = name.rfind(':');
    result.file = std::string(name.substr(0, colon));
    if (colon == std::string_view::npos) return result;
    std::string_view suffix = name.substr(colon + 1);
    if (!suffix.empty() && suffix.front() == '[') {
        // Without a closing bracket the whole suffix, '[' included, becomes the overlay.
        const auto close = findChar(suffix, ']');
        if (close != std::string_view::npos) {
            std::string_view inside = suffix.substr(1, close - 1);
            int* fields[] = {&result.hue, &result.saturation, &result.value};
            for (int* field : fields) {
                // A plain search will do: ',' lies below the Shift-JIS trail bytes.
                const auto comma = inside.find(',');
                *field = asciiToIntClamped(inside.substr(0, comma));
                inside =
                    comma == std::string_view::npos ? std::string_view() : inside.substr(comma + 1);
            }
            result.ownAdjustment = true;
            suffix.remove_prefix(close + 1);
        }
    }
    result.overlay = std::string(suffix);
    return result;
}

} // namespace quilla
