#include "text/BacklogReturn.h"

#include "core/AppState.h"
#include "core/Engine.h"
#include "core/Questions.h"
#include "core/StringTable.h"
#include "script/VariableStore.h"
#include "text/BacklogView.h"
#include "util/Trace.h"

namespace quilla {

namespace {

// The program's own texts (UTF-8): "Go back to this moment? What came after
// it is undone." and "This moment cannot be gone back to: only the messages
// shown lately in this play can."
constexpr const char* kQuestion = "この場面まで戻りますか？\nこれより後の進行は取り消されます。";
constexpr const char* kRefusal =
    "この場面には戻れません。\n戻れるのは、このプレイで最近表示した文章だけです。";
// "You cannot go back now." while the script forbids saving and loading.
constexpr const char* kForbidden = "今は戻れません。";

std::string titleOf(const Engine& engine) {
    return engine.state ? engine.state->title : std::string(stringText(StringId::WindowTitle));
}

} // namespace

BacklogReturn::BacklogReturn(Engine& engine, BacklogView& view, BacklogReturnWorld& world)
    : engine_(engine), view_(view), world_(world), self_(std::make_shared<BacklogReturn*>(this)) {
    view_.setReturnListener([this](int entry) { ask(entry); });
}

BacklogReturn::~BacklogReturn() {
    view_.setReturnListener(nullptr);
}

void BacklogReturn::ask(int entry) {
    Questions* questions = engine_.questions;
    const BacklogEntry* shown = view_.backlog().get(entry);
    if (!questions || !shown) return;
    // Going back is a load from memory: where the script forbids loading,
    // it is refused too.
    const bool forbidden = engine_.gameVariables && engine_.gameVariables->Has("prohibitSaveLoad");
    if (forbidden || !shown->moment) {
        questions->askText(titleOf(engine_), forbidden ? kForbidden : kRefusal,
                           platform::MessageBoxStyle::Warning, "backlogNoReturn");
        return;
    }
    std::weak_ptr<BacklogReturn*> self = self_;
    questions->askText(titleOf(engine_), kQuestion, platform::MessageBoxStyle::YesNoDefaultNo,
                       "backlogReturn",
                       [self, entry, moment = shown->moment](platform::MessageBoxAnswer answer) {
                           const auto alive = self.lock();
                           if (alive && answer == platform::MessageBoxAnswer::Yes)
                               (*alive)->goBack(entry, moment);
                       });
}

void BacklogReturn::goBack(int entry, const std::shared_ptr<const BacklogMoment>& moment) {
    // The game stood still under the question; still, go back only to the
    // entry that was asked about, in a view still open.
    const BacklogEntry* shown = view_.backlog().get(entry);
    if (!view_.isOpen() || !shown || shown->moment != moment) return;
    if (!world_.returnTo(*moment)) {
        // Its script is gone from the archive: the view stays as it was.
        if (engine_.trace)
            engine_.trace->error("cannot go back to backlog entry " + std::to_string(entry));
        if (engine_.questions)
            engine_.questions->askText(titleOf(engine_), kRefusal,
                                       platform::MessageBoxStyle::Warning, "backlogNoReturn");
        return;
    }
    view_.closeForReturn();
    view_.backlog().keepFirst(entry);
    if (engine_.trace) engine_.trace->event("backlog", {"return", std::to_string(entry)});
}

} // namespace quilla
