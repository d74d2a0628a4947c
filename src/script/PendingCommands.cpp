/*
 * Copies what each command needs out of its script line, so a message can start later from stored
 * fields alone.
 */
#include "script/PendingCommands.h"

#include "script/GameRuntime.h"
#include "util/Numbers.h"

namespace quilla {

void PendingCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    arguments_ = line.arguments;
}

void MessageCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    // Blanks always split: `.message 5 * * Hi` has four arguments, while `.message 5 * * Hi there`
    // has five and becomes the empty message.
    if (line.arguments.size() != 4) {
        number_ = -1;
        voice_.clear();
        speaker_.clear();
        body_.clear();
        return;
    }
    number_ = asciiToInt(line.arguments[0]);
    voice_ = line.arguments[1];
    speaker_ = line.arguments[2];
    body_ = line.arguments[3];
}

bool MessageCommand::Execute() {
    Game().BeginMessage(number_, voice_, speaker_, body_);
    return true;
}

void StageCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    arguments_ = line.arguments;
}

} // namespace quilla
