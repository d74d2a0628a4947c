#include "script/FlowCommands.h"

#include "core/Engine.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SceneManager.h"
#include "script/GameRuntime.h"
#include "script/ScriptPool.h"
#include "script/VariableStore.h"
#include "util/Numbers.h"

namespace quilla {

bool LabelCommand::Attach(ScriptPool& pool) {
    pool.AddLabel(Text(), -1);
    return true;
}

bool IncludeCommand::Attach(ScriptPool& pool) {
    // A missing entry leaves the including script as it is.
    (void)pool.Load(Text(), LoadKind::Include);
    return true;
}

bool GotoCommand::Execute() {
    Game().JumpToLabel(Text());
    return true;
}

void IfCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    valid_ = line.arguments.size() == 4;
    if (!valid_) return;
    a_ = line.arguments[0];
    op_ = line.arguments[1];
    b_ = line.arguments[2];
    label_ = line.arguments[3];
}

bool IfCommand::Holds() const {
    if (!valid_) return false;
    // A token starting with a digit is a number as written; anything else
    // names a variable. For "==" a token that is neither stands for its own
    // text, so two different words never compare equal as 0 = 0.
    auto resolve = [this](const std::string& token, bool ownTextFallback) -> std::string {
        if (!token.empty() && token[0] >= '0' && token[0] <= '9') return token;
        if (auto value = Game().ResolveValue(token)) return *value;
        return ownTextFallback ? token : std::string();
    };
    const bool equality = op_ == "==";
    const std::string x = resolve(a_, equality);
    const std::string y = resolve(b_, equality);
    const int xi = asciiToInt(x);
    const int yi = asciiToInt(y);
    if (equality) {
        if (x == y) return true;
        auto numeric = [](const std::string& t) { return t.empty() || args::isNumber(t); };
        return numeric(x) && numeric(y) && xi == yi;
    }
    if (op_ == "!=") return xi != yi;
    if (op_ == ">") return xi > yi;
    if (op_ == "<") return xi < yi;
    if (op_ == ">=") return xi >= yi;
    if (op_ == "<=") return xi <= yi;
    return false;
}

bool IfCommand::Execute() {
    if (Holds()) Game().JumpToLabel(label_);
    return true;
}

bool PragmaCommand::Execute() {
    GameRuntime& game = Game();
    const std::string& keyword = Text();
    if (keyword == "monologue") {
        // Resume at the matching end mark; the command right after this one
        // is not examined.
        ScriptPool* pool = game.pool();
        const int here = game.currentIndex() - 1;
        for (int i = here + 2; pool && i < pool->Count(); ++i) {
            const Command* c = pool->Get(i);
            if (pool->keywordOf(*c) == ".pragma" && c->Text() == "monologue_end") {
                game.setCurrentIndex(i);
                break;
            }
        }
    } else if (keyword == "skip_disable") {
        game.setSkipAllowed(false);
    } else if (keyword == "skip_enable") {
        game.setSkipAllowed(true);
    } else if (keyword == "disable_control") {
        game.setControlDisabled(true);
    } else if (keyword == "enable_control") {
        game.setControlDisabled(false);
    } else if (keyword == "clear_global_variables") {
        game.systemVariables().Clear();
    } else if (keyword == "clear_local_variables") {
        game.gameVariables().Clear();
    }
    return true;
}

void ExecCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    name_ = Text();
    arguments_.clear();
    for (std::size_t i = 1; i < line.arguments.size(); ++i) {
        if (i > 1) arguments_ += ' ';
        arguments_ += line.arguments[i];
    }
}

bool ExecCommand::Execute() {
    GameRuntime& game = Game();
    game.hooks().emptyPictureCaches();
    if (SceneManager* scenes = game.engine().scenes)
        if (Scene* scene = scenes->current()) scene->onScriptExec(name_, arguments_);
    return true;
}

bool ChainCommand::Execute() {
    GameRuntime& game = Game();
    game.EndCleanup();
    (void)game.systemVariables().Save(); // a failed write is not the script's concern
    game.systemVariables().Set("NEXT", Text(), Notify::Yes);
    return false;
}

bool EndCommand::Execute() {
    Game().EndCleanup();
    return false;
}

} // namespace quilla
