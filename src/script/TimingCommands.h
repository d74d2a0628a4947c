#pragma once

#include "script/Command.h"

namespace quilla {

// The timing commands whose one argument is a number of ticks (default 0).
class TicksCommand : public Command {
  public:
    using Command::Command;
    void Parse(const ScriptLine& line) override;

  protected:
    int ticks_ = 0;
};

// `.wait ticks`: waits that many 10-ms ticks; skipping ends it, a click does
// not.
class WaitCommand final : public CommandOf<WaitCommand, TicksCommand> {
  public:
    using CommandOf::CommandOf;
    bool Execute() override;
};

// `.setTimer ticks`: sets the script stopwatch (usually to 0 to start timing).
class SetTimerCommand final : public CommandOf<SetTimerCommand, TicksCommand> {
  public:
    using CommandOf::CommandOf;
    bool Execute() override;
};

// `.waitTimer ticks`: waits until the script stopwatch reaches `ticks`.
class WaitTimerCommand final : public CommandOf<WaitTimerCommand, TicksCommand> {
  public:
    using CommandOf::CommandOf;
    bool Execute() override;
};

// `.waitBGM ticks`: waits until more than `ticks` have passed since the music
// started.
class WaitBgmCommand final : public CommandOf<WaitBgmCommand, TicksCommand> {
  public:
    using CommandOf::CommandOf;
    bool Execute() override;
};

// `.waitAnimation number [clickable]`: waits for a sequence animation of the
// stage. It ends when that animation (any, for -1) is no longer running, at
// once when none runs, when skipping, on a click when clickable, and in any
// case after GameRuntime::kAnimationWaitLimit ticks, so an animation that
// loops forever cannot hold the script.
class WaitAnimationCommand final : public CommandOf<WaitAnimationCommand> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;

  private:
    int number_ = -1;
    bool clickable_ = false;
};

} // namespace quilla
