/*
 * Puts questions to the player one box at a time and passes each answer back through the asker's
 * callback. ask() turns a string id into text for askText(), which answers through the platform at
 * once, shows the box, or queues it behind the open one. Both handle() and answer() end in
 * finishCurrent(), which closes the box, traces the answer, calls the asker and then opens the
 * next in line.
 */
#include "app/QuestionBoxes.h"

#include "core/AppState.h"
#include "core/Engine.h"
#include "util/Trace.h"

namespace quilla {

using platform::MessageBoxAnswer;

namespace {
const char* answerWord(MessageBoxAnswer answer) {
    return answer == MessageBoxAnswer::Yes  ? "yes"
           : answer == MessageBoxAnswer::No ? "no"
                                            : "ok";
}
} // namespace

QuestionBoxes::~QuestionBoxes() = default;

void QuestionBoxes::ask(StringId id, platform::MessageBoxStyle style, Then then) {
    const std::string title = engine_.state ? engine_.state->title : std::string(stringText(StringId::WindowTitle));
    askText(title, std::string(stringText(id)), style, std::to_string(static_cast<int>(id)), std::move(then));
}

void QuestionBoxes::askText(const std::string& title, const std::string& text, platform::MessageBoxStyle style,
                            const std::string& traceName, Then then) {
    Pending pending{title, text, style, traceName, std::move(then)};
    const bool drawable = engine_.layers && engine_.platform && engine_.platform->hasWindow();
    // Without a platform nobody can be asked and the answer stays Ok, even for a Yes/No style, so
    // an asker that tests for Yes goes no further.
    if (!drawable) {
        MessageBoxAnswer answer = MessageBoxAnswer::Ok;
        if (engine_.platform)
            answer = engine_.platform->showMessageBox(title, text, style);
        if (engine_.trace)
            engine_.trace->event("box", {traceName, answerWord(answer)});
        if (pending.then)
            pending.then(answer);
        return;
    }
    if (current_) {
        waiting_.push_back(std::move(pending));
        return;
    }
    show(std::move(pending));
}

void QuestionBoxes::show(Pending pending) {
    current_ = std::make_unique<QuestionBox>(pending.title, pending.text, pending.style,
                                             PopupDrawing{engine_.layers, engine_.fonts});
    currentName_ = std::move(pending.name);
    currentThen_ = std::move(pending.then);
    ++shown_;
}

bool QuestionBoxes::handle(const platform::InputEvent& event) {
    if (!current_)
        return false;
    const bool taken = current_->handle(event);
    // The event may have closed the box; finishCurrent() destroys it, so `taken` is read
    // beforehand.
    if (!current_->open())
        finishCurrent();
    return taken;
}

bool QuestionBoxes::answer(MessageBoxAnswer answer) {
    if (!current_)
        return false;
    current_->answer(answer);
    finishCurrent();
    return true;
}

void QuestionBoxes::finishCurrent() {
    const MessageBoxAnswer answer = current_->result();
    current_.reset(); // off the screen before the asker acts on the answer
    // Moved to locals because the callback may ask again, and show() would then overwrite both
    // members while the callback is still running.
    const std::string name = std::move(currentName_);
    Then then = std::move(currentThen_);
    currentName_.clear();
    currentThen_ = {};
    if (engine_.trace)
        engine_.trace->event("box", {name, answerWord(answer)});
    if (then)
        then(answer);
    // A question asked from inside the callback is already open here, so it goes ahead of those
    // waiting; they stay queued until it is answered.
    if (!current_ && !waiting_.empty()) {
        Pending next = std::move(waiting_.front());
        waiting_.pop_front();
        show(std::move(next));
    }
}

void QuestionBoxes::dropAll() {
    waiting_.clear();
    current_.reset();
    currentThen_ = {};
    currentName_.clear();
}

} // namespace quilla
