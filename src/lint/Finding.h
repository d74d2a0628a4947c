#pragma once

#include <string>
#include <tuple>

namespace quilla::lint {

// Warnings point at text that runs but probably not as the author meant;
// errors at text that the engine skips, ignores or cannot find.
enum class Severity { Error, Warning }; // errors sort first on a line

// One finding about one line of one script. The message is UTF-8.
struct Finding {
    std::string file;
    int line = 0;
    Severity severity = Severity::Warning;
    std::string message;

    friend bool operator<(const Finding& a, const Finding& b) {
        return std::tie(a.file, a.line, a.severity, a.message) <
               std::tie(b.file, b.line, b.severity, b.message);
    }
    friend bool operator==(const Finding& a, const Finding& b) {
        return std::tie(a.file, a.line, a.severity, a.message) ==
               std::tie(b.file, b.line, b.severity, b.message);
    }
};

const char* severityName(Severity severity);

} // namespace quilla::lint
