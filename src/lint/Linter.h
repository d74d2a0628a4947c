#pragma once

#include "lint/FindingList.h"
#include "lint/GameContent.h"
#include "lint/LintPool.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quilla::lint {

// Checks the scripts of a game. Each script is checked as the pool the
// engine would build from it, includes spliced in; a script that another one
// includes is checked inside its includers (its labels and message ids only
// make sense there), unless it is named on its own.
class Linter {
  public:
    explicit Linter(const GameContent& game) : game_(game) {}

    // Checks the named scripts, or every script of the archive when none is named.
    FindingList run(const std::vector<std::string>& scripts);

  private:
    void lintRoot(const std::string& name, FindingList& findings, std::set<std::string>& covered);
    std::vector<std::string> roots() const;
    const LintPool* pool(const std::string& script);

    const GameContent& game_;
    // Pools of chained scripts, loaded once; their own findings are reported
    // when they are checked as roots.
    std::map<std::string, std::optional<LintPool>> pools_;
};

} // namespace quilla::lint
