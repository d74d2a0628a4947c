#include "script/ScriptTokenizer.h"

#include "util/ShiftJis.h"

namespace quilla::script_text {

void splitLines(std::string_view bytes, const std::function<void(std::string_view)>& line) {
    std::string current;
    bool pending = false; // bytes seen since the last terminator
    for (char c : bytes) {
        if (c == '\n' || c == '\0') {
            line(current);
            current.clear();
            pending = false;
        } else if (c != '\r') {
            current += c;
            pending = true;
        }
    }
    if (pending) line(current);
}

std::vector<std::string> tokenize(std::string_view line) {
    std::vector<std::string> tokens;
    std::string token;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            tokens.push_back(std::move(token));
            token.clear();
            continue;
        }
        token += c;
        if (sjis::isLeadByte(static_cast<std::uint8_t>(c)) && i + 1 < line.size())
            token += line[++i];
    }
    // The text after the last separator is a token too, even when empty,
    // provided the line had any separator or text at all.
    if (!line.empty()) tokens.push_back(std::move(token));
    for (auto& t : tokens)
        if (t == "*") t.clear();
    return tokens;
}

} // namespace quilla::script_text
