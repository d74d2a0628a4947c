#pragma once

#include "lint/FindingList.h"
#include "lint/LintPool.h"

namespace quilla::lint {

// Checks that need the whole pool: labels defined twice, message ids that
// repeat or go backwards, and code that no jump or label can reach.
class FlowChecker {
  public:
    explicit FlowChecker(FindingList& findings) : findings_(findings) {}

    void check(const LintPool& pool);

  private:
    void checkLabels(const LintPool& pool);
    void checkMessageIds(const LintPool& pool);
    void checkReachability(const LintPool& pool);

    FindingList& findings_;
};

} // namespace quilla::lint
