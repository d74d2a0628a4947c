#pragma once

#include "lint/Finding.h"

#include <string>
#include <vector>

namespace quilla::lint {

// The findings as lines "file:line: severity: message", one each.
std::string formatText(const std::vector<Finding>& findings);

// The findings as a JSON array of {"file", "line", "severity", "message"}.
std::string formatJson(const std::vector<Finding>& findings);

} // namespace quilla::lint
