/*
 * Keeps a command's first argument and reads arguments leniently: missing or unreadable text gives
 * the caller's fallback instead of an error. The views returned here point into the line's own
 * strings, so they must not outlive the line.
 */
#include "script/Command.h"

#include "util/Numbers.h"

namespace quilla {

void Command::Parse(const ScriptLine& line) {
    text_ = line.arguments.empty() ? std::string() : line.arguments.front();
}

namespace args {

std::string_view at(const ScriptLine& line, std::size_t index) {
    return index < line.arguments.size() ? std::string_view(line.arguments[index])
                                         : std::string_view();
}

int toInt(std::string_view text, int fallback) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Blanks or a sign alone are no number, so " -" gives the fallback, while "12px" passes on its
    // first digit.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return fallback;
    return asciiToInt(text);
}

int intAt(const ScriptLine& line, std::size_t index, int fallback) {
    return toInt(at(line, index), fallback);
}

bool toBool(std::string_view text, bool fallback) {
    if (text.empty()) return fallback;
    const char c = text.front();
    // Only the first character decides: "10" is true, "01" false, and "-1" or " 1" gives the
    // fallback.
    if ((c >= '1' && c <= '9') || c == 'T' || c == 't') return true;
    if (c == '0' || c == 'F' || c == 'f') return false;
    return fallback;
}

bool boolAt(const ScriptLine& line, std::size_t index, bool fallback) {
    return toBool(at(line, index), fallback);
}

bool isNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

} // namespace args
} // namespace quilla
