#include "text/MessageTranscript.h"

#include "text/MessageWindow.h"
#include "util/ShiftJis.h"

#include <cstdint>

namespace quilla {

namespace {

// Walks the text as the text box consumes it, keeping the characters it
// would draw. Shift-JIS in, Shift-JIS lines out.
std::vector<std::string> plainLines(std::string_view text) {
    static const std::string gaiji = sjis::fromUtf8("〓");
    std::vector<std::string> lines(1);
    auto breakLine = [&] {
        if (!lines.back().empty()) lines.emplace_back();
    };
    auto byteAt = [&](std::size_t at) -> std::uint8_t {
        return at < text.size() ? static_cast<std::uint8_t>(text[at]) : 0;
    };
    // A ruby after a drawn character is its reading: the base stays, the
    // reading goes (up to "}" or the end of the text).
    auto skipRuby = [&](std::size_t& pos) {
        if (byteAt(pos) != '{') return;
        ++pos;
        while (pos < text.size() && text[pos] != '}' && text[pos] != '\0')
            pos += sjis::isLeadByte(byteAt(pos)) && byteAt(pos + 1) != 0 ? 2 : 1;
        if (byteAt(pos) == '}') ++pos;
    };
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != '\0') {
        const std::uint8_t byte = byteAt(pos);
        if (sjis::isLeadByte(byte)) {
            if (byteAt(pos + 1) == 0) break; // a lead byte without its trail ends the text
            lines.back().append(text.substr(pos, 2));
            pos += 2;
            skipRuby(pos);
        } else if (byte == '\\') {
            const std::uint8_t code = byteAt(pos + 1);
            if (code == 0) break;
            pos += 2;
            if (sjis::isLeadByte(code) && byteAt(pos) != 0) ++pos; // a character stays whole
            if (code == 'n' || code == 'N' || code == 'c') {
                breakLine();
            } else if (code == '#') {
                // A colour code: up to six hexadecimal digits, and the byte
                // that ends a malformed one.
                for (int i = 0; i < 6 && byteAt(pos) != 0; ++i) {
                    const std::uint8_t c = byteAt(pos++);
                    const bool hex =
                        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
                    if (!hex) {
                        if (sjis::isLeadByte(c) && byteAt(pos) != 0) ++pos;
                        break;
                    }
                }
            }
        } else if (byte < 0x20) {
            ++pos;
            if (byte == 0x0A) breakLine();
        } else if (byte == '#') {
            const std::uint8_t digit = byteAt(pos + 1);
            if (digit >= '0' && digit <= '9') {
                lines.back() += gaiji;
                pos += 2;
                skipRuby(pos);
            } else {
                pos += digit == 0 ? 1 : 2;
                if (sjis::isLeadByte(digit) && byteAt(pos) != 0) ++pos;
            }
        } else {
            lines.back().push_back(static_cast<char>(byte));
            ++pos;
            skipRuby(pos);
        }
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

} // namespace

std::string MessageTranscript::joined(std::string_view separator) const {
    if (lines.empty()) return {};
    std::string out = speaker.empty() ? std::string() : speaker + ": ";
    out += lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        out += separator;
        out += lines[i];
    }
    return out;
}

MessageTranscript transcribeMessage(std::string_view speaker, std::string_view text) {
    MessageTranscript out;
    out.speaker = sjis::toUtf8(MessageWindow::shownName(speaker));
    for (const std::string& line : plainLines(text))
        out.lines.push_back(sjis::toUtf8(line));
    return out;
}

} // namespace quilla
