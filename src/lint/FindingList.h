#pragma once

#include "lint/Finding.h"

#include <set>
#include <string>
#include <vector>

namespace quilla::lint {

// The findings of a run, sorted by file and line. A line reached through
// several including scripts is reported once.
class FindingList {
  public:
    void add(Finding finding) { findings_.insert(std::move(finding)); }
    void error(const std::string& file, int line, std::string message) {
        add({file, line, Severity::Error, std::move(message)});
    }
    void warning(const std::string& file, int line, std::string message) {
        add({file, line, Severity::Warning, std::move(message)});
    }

    std::vector<Finding> sorted() const { return {findings_.begin(), findings_.end()}; }
    std::size_t size() const { return findings_.size(); }
    bool empty() const { return findings_.empty(); }

    // 0 when clean, 1 when there are warnings only, 2 when there is an error.
    int exitCode() const;

  private:
    std::set<Finding> findings_;
};

} // namespace quilla::lint
