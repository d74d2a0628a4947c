/*
 * Carries the panel and choice commands of the script over to the game's text object. Parse stores
 * the arguments in the command and Execute hands them on later, looking the text object up at that
 * moment through the runtime's hooks.
 */
#include "text/TextCommands.h"

#include "script/CommandRegistry.h"
#include "script/GameRuntime.h"
#include "text/GameText.h"

namespace quilla {

namespace {

// Null when the hooks are no TextHost or hold no text; the commands then do nothing and still
// report true.
GameText* textOf(GameRuntime& runtime) {
    auto* host = dynamic_cast<TextHost*>(&runtime.hooks());
    return host ? host->text() : nullptr;
}

template <class C> CommandSet::Factory make() {
    return [](GameRuntime& game) -> std::unique_ptr<Command> { return std::make_unique<C>(game); };
}

} // namespace

void PanelCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    mode_ = args::intAt(line, 0, 0);
    fadeSpeed_ = args::intAt(line, 1, -1);
    name_ = std::string(args::at(line, 2));
}

bool PanelCommand::Execute() {
    if (GameText* text = textOf(Game()))
        text->setPanel(mode_, fadeSpeed_, name_, PanelChange::Fade);
    return true;
}

void SelectCommand::Parse(const ScriptLine& line) {
    Command::Parse(line);
    // Emptied first so that parsing again does not pile up choices. Both lists grow together,
    // which keeps label and target at the same index.
    labels_.clear();
    targets_.clear();
    const std::size_t count = std::min(line.arguments.size(), kArgumentsRead);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& argument = line.arguments[i];
        // Split at the last ":"; a trail byte is never ':' (0x3A is below
        // every trail byte), so a byte search is safe.
        const auto colon = argument.rfind(':');
        if (colon == std::string::npos) continue;
        // "a:b:c" gives the label "a:b" and the target "c".
        labels_.push_back(argument.substr(0, colon));
        targets_.push_back(argument.substr(colon + 1));
    }
}

bool SelectCommand::Execute() {
    if (GameText* text = textOf(Game())) text->select(labels_, targets_);
    return true;
}

void registerTextCommands(CommandSet& commands) {
    (void)commands.replace(".panel", make<PanelCommand>());
    (void)commands.replace(".select", make<SelectCommand>());
}

} // namespace quilla
