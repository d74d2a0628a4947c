#pragma once

#include "lint/FindingList.h"
#include "lint/GameContent.h"
#include "lint/LintPool.h"
#include "script/CommandRegistry.h"
#include "script/ScriptPool.h"

#include <optional>
#include <string>
#include <vector>

namespace quilla::lint {

// Loads a script the way the engine's pool does (comments, skipped lines,
// unknown keywords, #include spliced in place) and reports what the engine
// would drop without a word: unknown keywords, lines that start with a blank,
// text that is not Shift-JIS, includes that are missing, cycle or nest too
// deep.
class ScriptLoader {
  public:
    ScriptLoader(const GameContent& game, FindingList& findings);

    // The pool of `name`, or none when the script itself cannot be read.
    std::optional<LintPool> load(const std::string& name);

    // The engine's own limits on #include.
    static constexpr int kMaxIncludeDepth = ScriptPool::kMaxIncludeDepth;
    static constexpr int kMaxIncludes = ScriptPool::kMaxIncludes;

  private:
    void splice(const std::string& name, const std::string& text, LintPool& pool);
    void addLine(const std::string& file, int line, std::string_view text, LintPool& pool);
    void include(const LintCommand& command, LintPool& pool);

    const GameContent& game_;
    FindingList& findings_;
    CommandSet set_ = CommandSet::standard();
    std::vector<std::string> chain_; // files being included, outermost first
    int includes_ = 0;
};

} // namespace quilla::lint
