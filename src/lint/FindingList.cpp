/*
 * Names severities and derives the exit code; std::max keeps a later warning from lowering an
 * error's 2.
 */
#include "lint/FindingList.h"

#include <algorithm>

namespace quilla::lint {

const char* severityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

int FindingList::exitCode() const {
    int code = 0;
    for (const Finding& f : findings_)
        code = f.severity == Severity::Error ? 2 : std::max(code, 1);
    return code;
}

} // namespace quilla::lint
