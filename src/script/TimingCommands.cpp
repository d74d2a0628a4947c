/*
 * Hands the script's timing commands over to the runtime. Parsing reads the numbers, with defaults
 * for missing ones; Execute then starts a wait or sets the stopwatch and returns true without
 * blocking here.
 */
#include "script/TimingCommands.h"

#include "core/GameClock.h"
#include "script/GameRuntime.h"

#include <algorithm>

namespace quilla {

namespace {
// Negative counts become 0, since the cast alone would turn -1 into 4294967295 ticks.
std::uint32_t ticksOf(int value) {
    return static_cast<std::uint32_t>(std::max(value, 0));
}
} // namespace

void TicksCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    ticks_ = args::intAt(line, 0, 0);
}

bool WaitCommand::Execute() {
    Game().StartCountdown(RunState::TimedWait, ticksOf(ticks_));
    return true;
}

bool SetTimerCommand::Execute() {
    Game().clock().setStopwatch(Stopwatch::ScriptTimer, ticksOf(ticks_));
    return true;
}

bool WaitTimerCommand::Execute() {
    Game().StartTargetWait(RunState::TimerWait, ticks_);
    return true;
}

bool WaitBgmCommand::Execute() {
    Game().StartTargetWait(RunState::MusicWait, ticks_);
    return true;
}

void WaitAnimationCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    number_ = args::intAt(line, 0, -1);
    clickable_ = args::boolAt(line, 1, false);
}

bool WaitAnimationCommand::Execute() {
    Game().StartAnimationWait(number_, clickable_);
    return true;
}

} // namespace quilla
