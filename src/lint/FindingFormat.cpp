/*
 * Turns findings into plain lines or a JSON array, in the order given. File names are converted
 * from Shift-JIS on the way out, while messages are UTF-8 already and must not be converted again.
 */
#include "lint/FindingFormat.h"

#include "util/ShiftJis.h"

#include <cstdio>

namespace quilla::lint {

namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (b < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", b);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

std::string formatText(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings)
        out += sjis::toUtf8(f.file) + ":" + std::to_string(f.line) + ": " +
               severityName(f.severity) + ": " + f.message + "\n";
    return out;
}

std::string formatJson(const std::vector<Finding>& findings) {
    std::string out = "[";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // The comma goes before each finding but the first, so none trails.
        out += i ? ",\n " : "\n ";
        out += "{\"file\": " + jsonString(sjis::toUtf8(f.file)) +
               ", \"line\": " + std::to_string(f.line) + ", \"severity\": \"" +
               severityName(f.severity) + "\", \"message\": " + jsonString(f.message) + "}";
    }
    return out + (findings.empty() ? "]\n" : "\n]\n");
}

} // namespace quilla::lint
