#pragma once

#include "lint/FindingList.h"
#include "lint/GameContent.h"
#include "lint/LintPool.h"
#include "script/CommandSignatures.h"

#include <functional>
#include <string>

namespace quilla::lint {

// Checks one command's arguments against the signature of its keyword:
// their number, numbers that are not numbers, labels and scripts that do not
// exist, archive entries that are missing, and message markup.
class ArgumentChecker {
  public:
    // Finds the pool of another script (for .chain targets); none when the
    // script cannot be read.
    using PoolLookup = std::function<const LintPool*(const std::string& script)>;

    ArgumentChecker(const GameContent& game, FindingList& findings, PoolLookup pools);

    void check(const LintCommand& command, const LintPool& pool);

  private:
    void checkCount(const LintCommand& command, const CommandSignature& signature);
    void checkArgument(const LintCommand& command, std::size_t index, ArgKind kind,
                       const LintPool& pool);
    void checkInteger(const LintCommand& command, std::size_t index, const std::string& what);
    void checkStage(const LintCommand& command);
    void checkEffectFile(const LintCommand& command);
    void checkChain(const LintCommand& command, const std::string& target);
    void checkChoice(const LintCommand& command, const std::string& choice, const LintPool& pool);
    void checkAsset(const LintCommand& command, ArchiveSlot slot, const std::string& name);
    void checkSounds(const LintCommand& command, ArchiveSlot slot, const std::string& text);

    void error(const LintCommand& command, const std::string& text);
    void warning(const LintCommand& command, const std::string& text);

    const GameContent& game_;
    FindingList& findings_;
    PoolLookup pools_;
};

} // namespace quilla::lint
