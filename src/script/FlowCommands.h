#pragma once

#include "script/Command.h"

#include <string>
#include <vector>

namespace quilla {

// Comment lines and `.debug`: they keep their place in the script and do
// nothing.
class CommentCommand final : public CommandOf<CommentCommand> {
  public:
    using CommandOf::CommandOf;
};

// `.label name`: names its own index when it joins the pool, so a jump
// continues with the command after it.
class LabelCommand final : public CommandOf<LabelCommand> {
  public:
    using CommandOf::CommandOf;
    bool Attach(ScriptPool& pool) override;
};

// `#include name`: splices the named script in right after itself while the
// pool loads.
class IncludeCommand final : public CommandOf<IncludeCommand> {
  public:
    using CommandOf::CommandOf;
    bool Attach(ScriptPool& pool) override;
};

// `.goto label`
class GotoCommand final : public CommandOf<GotoCommand> {
  public:
    using CommandOf::CommandOf;
    bool Execute() override;
};

// `.if a op b label`: jumps when the comparison holds.
class IfCommand final : public CommandOf<IfCommand> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;
    // Whether `a op b` holds with the runtime's variables.
    bool Holds() const;

  private:
    bool valid_ = false;
    std::string a_, op_, b_, label_;
};

// `.pragma keyword`: the script's switches.
class PragmaCommand final : public CommandOf<PragmaCommand> {
  public:
    using CommandOf::CommandOf;
    bool Execute() override;
};

// `.exec name arguments...`: hands a request to the current scene.
class ExecCommand final : public CommandOf<ExecCommand> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;

  private:
    std::string name_;
    std::string arguments_;
};

// `.chain script[#label]`: ends the script and names the one to continue with.
class ChainCommand final : public CommandOf<ChainCommand> {
  public:
    using CommandOf::CommandOf;
    bool Execute() override;
};

// `.end`: ends the script.
class EndCommand final : public CommandOf<EndCommand> {
  public:
    using CommandOf::CommandOf;
    bool Execute() override;
};

} // namespace quilla
