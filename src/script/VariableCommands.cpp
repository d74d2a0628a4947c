/*
 * Carries out the script lines that set and delete variables. Parsing only sorts a set line by its
 * argument count and keeps the tokens; operands are looked up when the command runs, so they have
 * the values of that moment. Both set commands compute the value in the same way, and the virtual
 * Target chooses the store that receives it.
 */
#include "script/VariableCommands.h"

#include "core/Engine.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SceneManager.h"
#include "script/GameRuntime.h"
#include "script/VariableStore.h"
#include "util/Numbers.h"

#include <cstdint>

namespace quilla {

void SetCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    const auto& a = line.arguments;
    form_ = Form::Invalid;
    // The token at index 1 is skipped. `hp = hp - 5` has five arguments and gives name_ "hp", a_
    // "hp", op_ "-" and b_ "5".
    if (a.size() == 3) {
        form_ = Form::Assign;
        name_ = a[0];
        a_ = a[2];
    } else if (a.size() == 5) {
        form_ = Form::Arithmetic;
        name_ = a[0];
        a_ = a[2];
        op_ = a[3];
        b_ = a[4];
    }
}

std::optional<std::string> SetCommand::Value() const {
    if (form_ == Form::Invalid) return std::nullopt;
    // The assignment stores the text exactly as written.
    if (form_ == Form::Assign) return a_;
    // An operand that resolves to nothing counts as 0.
    auto operand = [this](const std::string& token) -> std::int64_t {
        auto value = Game().ResolveValue(token);
        return value ? asciiToInt(*value) : 0;
    };
    const std::int64_t x = operand(a_);
    const std::int64_t y = operand(b_);
    // Computed wide, kept as the low 32 bits.
    std::int64_t result = x;
    if (op_ == "+")
        result = x + y;
    else if (op_ == "-")
        result = x - y;
    else if (op_ == "*")
        result = x * y;
    else if (op_ == "/" || op_ == "%") {
        if (y == 0) return std::nullopt;
        result = op_ == "/" ? x / y : x % y;
    } else if (op_ == "&")
        result = x & y;
    else if (op_ == "|")
        result = x | y;
    // 2147483647 + 1 is 2147483648 in 64 bits and is stored as -2147483648.
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    return std::to_string(low);
}

bool SetCommand::Execute() {
    if (auto value = Value()) Target().Set(name_, *value, Notify::Yes);
    return true;
}

VariableStore& SetCommand::Target() const {
    return Game().gameVariables();
}

VariableStore& SetGlobalCommand::Target() const {
    return Game().systemVariables();
}

bool DeleteVarCommand::Execute() {
    GameRuntime& game = Game();
    // Erase tells the store's listener only when the name was present; the direct calls to the
    // scene below do not depend on that.
    game.systemVariables().Erase(Text(), Notify::Yes);
    game.gameVariables().Erase(Text(), Notify::Yes);
    // The scene hears of the deletion once per store whether or not the name
    // was there.
    if (SceneManager* scenes = game.engine().scenes)
        if (Scene* scene = scenes->current()) {
            scene->onVariableErased(VariableScope::System, Text());
            scene->onVariableErased(VariableScope::Game, Text());
        }
    return true;
}

} // namespace quilla
