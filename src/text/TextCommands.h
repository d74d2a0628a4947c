#pragma once

#include "script/Command.h"

#include <string>
#include <vector>

namespace quilla {

class CommandSet;

// `.panel mode [fadeSpeed] [name]`: changes the message panel's style. The
// mode is a decimal integer (0 when it is not one); a missing fade speed is
// -1 (the default); a missing or empty name is the mode's own picture.
class PanelCommand final : public CommandOf<PanelCommand> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;

    int Mode() const { return mode_; }
    int FadeSpeed() const { return fadeSpeed_; }
    const std::string& PanelName() const { return name_; }

  private:
    int mode_ = 0;
    int fadeSpeed_ = -1;
    std::string name_;
};

// `.select label:target ...`: up to four choices. Each argument is split at
// its last ":" (a label may contain ":"); an argument without one is skipped,
// and only the first four arguments are looked at.
class SelectCommand final : public CommandOf<SelectCommand> {
  public:
    using CommandOf::CommandOf;
    static constexpr std::size_t kArgumentsRead = 4;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;

    const std::vector<std::string>& Labels() const { return labels_; }
    const std::vector<std::string>& Targets() const { return targets_; }

  private:
    std::vector<std::string> labels_;
    std::vector<std::string> targets_;
};

// Puts the text subsystem's commands into the keyword table.
void registerTextCommands(CommandSet& commands);

} // namespace quilla
