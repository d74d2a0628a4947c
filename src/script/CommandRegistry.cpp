/*
 * Builds the table from keyword to factory, then turns it into one prototype command per keyword
 * for a given game. The registry's constructor walks the table in key order, calls each factory
 * once and numbers the results, and lookups by keyword or kind then read what it stored. It keeps
 * the prototypes but not the factories, so a replacement has to be made in the set before the
 * registry is constructed.
 */
#include "script/CommandRegistry.h"

#include "script/FlowCommands.h"
#include "script/PendingCommands.h"
#include "script/TimingCommands.h"
#include "script/VariableCommands.h"

namespace quilla {

namespace {

// The lambda captures nothing, so one factory can serve several games: each call makes a new
// command bound to the game passed in.
template <class C> CommandSet::Factory make() {
    return [](GameRuntime& game) -> std::unique_ptr<Command> { return std::make_unique<C>(game); };
}

// Keywords whose subsystem comes later: they keep their arguments for now.
CommandSet::Factory pending() {
    return make<PendingCommand>();
}

} // namespace

CommandSet CommandSet::standard() {
    CommandSet set;
    // Loading and flow.
    set.add(";", make<CommentCommand>());
    set.add(".label", make<LabelCommand>());
    set.add("#include", make<IncludeCommand>());
    set.add(".goto", make<GotoCommand>());
    set.add(".if", make<IfCommand>());
    set.add(".pragma", make<PragmaCommand>());
    set.add(".exec", make<ExecCommand>());
    set.add(".chain", make<ChainCommand>());
    set.add(".end", make<EndCommand>());
    set.add(".debug", make<CommentCommand>());
    // Variables.
    set.add(".set", make<SetCommand>());
    set.add(".setGlobal", make<SetGlobalCommand>());
    set.add(".deleteVar", make<DeleteVarCommand>());
    // Timing.
    set.add(".wait", make<WaitCommand>());
    set.add(".setTimer", make<SetTimerCommand>());
    set.add(".waitTimer", make<WaitTimerCommand>());
    set.add(".waitBGM", make<WaitBgmCommand>());
    set.add(".waitAnimation", make<WaitAnimationCommand>());
    // Text: the message starts the runner's message states; the window that
    // shows it comes with the text subsystem.
    set.add(".message", make<MessageCommand>());
    set.add(".select", pending());
    set.add(".panel", pending());
    // Stage.
    set.add(".stage", make<StageCommand>());
    // These keywords share one command class, so their prototypes differ by the kind number the
    // registry sets.
    for (const char* keyword :
         {".overlay", ".screen", ".frame", ".HSVfilter", ".transition", ".effect", ".vscroll",
          ".hscroll", ".scroll", ".scrollFG", ".scrollAcc", ".wscroll", ".endScroll", ".rotateBG",
          ".rotateFG", ".cutin", ".shakeScreen"})
        set.add(keyword, pending());
    // Sound and movies.
    for (const char* keyword :
         {".playVoice", ".playBGM", ".playSE", ".playSE2", ".movie", ".movie2"})
        set.add(keyword, pending());
    return set;
}

void CommandSet::add(std::string keyword, Factory factory) {
    // Adding a keyword twice keeps one entry with the later factory.
    factories_[std::move(keyword)] = std::move(factory);
}

bool CommandSet::replace(std::string_view keyword, Factory factory) {
    auto it = factories_.find(keyword);
    // Looking up with find rather than operator[] keeps an unknown keyword from being inserted,
    // which would shift the kinds of those sorted after it. An empty factory is refused because
    // calling it in the registry's constructor would throw.
    if (it == factories_.end() || !factory) return false;
    it->second = std::move(factory);
    return true;
}

bool CommandSet::contains(std::string_view keyword) const {
    return factories_.find(keyword) != factories_.end();
}

CommandRegistry::CommandRegistry(GameRuntime& game, const CommandSet& set) {
    // The set's map is ordered byte-wise, so its order is the kind order.
    for (const auto& [keyword, factory] : set.factories()) {
        auto prototype = factory(game);
        if (!prototype) continue;
        // The size before the push is the index the keyword is about to get, so keywords_[kind]
        // matches the prototype. With the standard set "#include" gets 0 and ".HSVfilter" 1, as
        // capitals sort before small letters.
        prototype->SetKind(static_cast<int>(keywords_.size()));
        keywords_.push_back(keyword);
        prototypes_.emplace(keyword, std::move(prototype));
    }
}

const Command* CommandRegistry::find(std::string_view keyword) const {
    auto it = prototypes_.find(keyword);
    return it == prototypes_.end() ? nullptr : it->second.get();
}

int CommandRegistry::kindOf(std::string_view keyword) const {
    const Command* c = find(keyword);
    return c ? c->Kind() : -1;
}

std::string_view CommandRegistry::keywordOf(int kind) const {
    // The -1 that kindOf gives for an unknown keyword ends here as an empty view. Other results
    // point into keywords_ and last only as long as the registry.
    if (kind < 0 || static_cast<std::size_t>(kind) >= keywords_.size()) return {};
    return keywords_[static_cast<std::size_t>(kind)];
}

} // namespace quilla
