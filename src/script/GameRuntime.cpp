/*
 * Runs a game script one command or one wait poll at a time. Step looks at the run state: a wait
 * is polled until it is over, and Ready takes the next command from the pool, whose Execute may
 * call back here to begin a message, a countdown, a choice or a transition. Player input seldom
 * acts directly; it leaves requests such as advanceRequested_ and backlogRequested_ that the polls
 * pick up in a later pass. Drawing, sound and saving go through the hooks, time through the
 * stopwatches of the engine's clock. A script has to be installed by StartScript or ResumeSaved
 * before Step does anything.
 */
#include "script/GameRuntime.h"

#include "core/AppState.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SceneManager.h"
#include "core/SystemParams.h"
#include "platform/Events.h"
#include "platform/Platform.h"
#include "script/BacklogHooks.h"
#include "script/ScriptPool.h"
#include "script/VariableStore.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

#include <cstdio>
#include <cstdlib>

namespace quilla {

namespace {

// "file#label" split at the last "#".
std::pair<std::string_view, std::string_view> splitScriptName(std::string_view name) {
    // "a#b#c" gives file "a#b" and label "c"; a name without "#" is all file, and "a#" has an
    // empty label, which callers treat as none. Both parts are views into the caller's text and
    // must not outlive it.
    const auto hash = name.rfind('#');
    if (hash == std::string_view::npos) return {name, {}};
    return {name.substr(0, hash), name.substr(hash + 1)};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// The factory runs in the body, once every other member is initialised, because it receives this
// object. No script is installed at that point, so pool() is still null for the parts being built.
GameRuntime::GameRuntime(Engine& engine, ScriptSource& scripts, CommandSet commands,
                         const HooksFactory& makeHooks)
    : engine_(engine), scripts_(scripts), commands_(std::move(commands)) {
    if (makeHooks) hooks_ = makeHooks(*this);
    if (!hooks_) {
        // A wiring fault of the program, not of the game's data: there is no
        // game to play without its parts.
        std::fputs("quilla: a game runtime was built without its hooks\n", stderr);
        std::abort();
    }
}

// Defined here and not in the header, where ScriptPool is only declared: destroying the unique_ptr
// needs the complete type.
GameRuntime::~GameRuntime() = default;

// The clock, the settings and both variable stores are dereferenced without a test, so the engine
// must hold them before any of these accessors is used. The trace alone is optional and is handed
// out as a pointer that may be null.
GameClock& GameRuntime::clock() const {
    return *engine_.clock;
}
SystemParams& GameRuntime::settings() const {
    return *engine_.settings;
}
VariableStore& GameRuntime::gameVariables() const {
    return *engine_.gameVariables;
}
VariableStore& GameRuntime::systemVariables() const {
    return *engine_.systemVariables;
}
Trace* GameRuntime::trace() const {
    return engine_.trace;
}

void GameRuntime::traceEvent(std::string_view name,
                             std::initializer_list<std::string_view> fields) const {
    if (engine_.trace) engine_.trace->event(name, fields);
}

// --- scripts ---

bool GameRuntime::StartScript(std::string_view name) {
    const auto [file, label] = splitScriptName(name);
    return loadAndInstall(file, label, Install::Start);
}

// Builds the new pool beside the running one and swaps it in only after Load has succeeded, so a
// failed load leaves the position, the state and the old commands in place. A label that is not
// found is no failure: the script then starts at index 0.
bool GameRuntime::loadAndInstall(std::string_view file, std::string_view label, Install how) {
    auto pool = std::make_unique<ScriptPool>(*this, commands_, scripts_, engine_.saveDirectory,
                                             engine_.trace);
    // The new pool may be the same script: its flags must include what the
    // old one marked.
    if (how == Install::Chain && pool_) (void)pool_->SaveReadFlags();
    if (!pool->Load(file)) return false;
    hooks_->clearCutins();
    pool_ = std::move(pool);
    currentIndex_ = 0;
    // Commands belong to a pool, so a pointer kept from the old one would dangle after the swap.
    currentCommand_ = nullptr;
    currentMessage_ = -1;
    shownMessage_ = -1;
    // Indexes count within one script. Without this reset a quick save in the new script could be
    // refused because its index equals one saved in the old script.
    lastQuickSaveIndex_ = -1;
    SetState(RunState::Ready);
    if (!label.empty()) {
        const int index = pool_->FindLabel(label);
        if (index >= 0) currentIndex_ = index;
    }
    return true;
}

bool GameRuntime::ResumeSaved(std::string_view file, int pointer, int id) {
    if (!pool_ || pool_->scriptName() != file)
        if (!loadAndInstall(file, "", Install::Chain)) return false;
    // The command at the pointer when it carries the saved id; a save made
    // before any message (id -1: a choice's automatic save, say) resumes at
    // the command it was made at, which carries no id either.
    int index = 0;
    // With pointer 40 and id 7, command 40 is used if it carries message 7; otherwise the first
    // command with message 7; otherwise index 0. With id -1 the search is skipped, so a pointer
    // that does not match leads straight to the start.
    const Command* atPointer = pointer >= 0 ? pool_->Get(pointer) : nullptr;
    if (atPointer && atPointer->MessageNumber() == id)
        index = pointer;
    else if (const int found = id >= 0 ? pool_->IndexOfMessage(id) : -1; found >= 0)
        index = found;
    // These resets repeat part of loadAndInstall because that call is skipped when the wanted
    // script is already in use. They also drop requests and waits of the play being left, so an
    // old click cannot advance the resumed text.
    currentIndex_ = index;
    currentCommand_ = nullptr;
    currentMessage_ = -1;
    shownMessage_ = -1;
    lastQuickSaveIndex_ = -1;
    advanceRequested_ = false;
    backlogRequested_ = false;
    commandsSinceAutoSave_ = 0;
    savedState_ = RunState::Ready;
    SetState(RunState::Ready);
    return true;
}

// Sets only the position. The state stays as it is, so a jump made during a wait takes effect when
// that wait is over and the next command is fetched.
bool GameRuntime::JumpToLabel(std::string_view label) {
    if (!pool_) return false;
    const int index = pool_->FindLabel(label);
    if (index < 0) return false;
    currentIndex_ = index;
    return true;
}

// An absent or empty "NEXT" means that nothing follows. The views file and label point into the
// local copy in next, which therefore has to live until loading and tracing are done.
bool GameRuntime::chainToNext() {
    auto next = systemVariables().Get("NEXT");
    if (!next || next->empty()) return false;
    const auto [file, label] = splitScriptName(*next);
    const bool installed = loadAndInstall(file, label, Install::Chain);
    if (installed)
        traceEvent("chain", {sjis::toUtf8(file), sjis::toUtf8(label)});
    else if (engine_.trace)
        engine_.trace->error("cannot chain to script " + sjis::toUtf8(file));
    // Erased whether or not the load succeeded, so that the same name is not followed a second
    // time when a later script ends.
    systemVariables().Erase("NEXT", Notify::Yes);
    return installed;
}

// --- the step ---

bool GameRuntime::Step() {
    if (!pool_) return false;
    // A modal overlay freezes the game; clock-based waits keep counting.
    if (engine_.scenes && engine_.scenes->overlay()) return true;
    // Each pass ends either in a wait or after one command. States only move
    // forward through a bounded chain, but a guard keeps a fault in a future
    // state from spinning the main loop.
    for (int hops = 0; hops < 64; ++hops) {
        // Asked again on each hop, since a hop may have stopped skip mode.
        const bool skipping = IsSkipping();
        // In this switch a return ends the pass, while a break takes another hop at once. A timed
        // wait that has run out thus becomes Ready and the next command executes in the same pass,
        // without losing a frame between them.
        switch (state_) {
        case RunState::Ready:
        case RunState::Resumed:
            return executeNext();
        case RunState::PageEndWait:
        case RunState::MessageEndWait:
            if (!pollClickWait()) return true;
            break;
        case RunState::VoiceWait:
            if (!skipping && hooks_->voicePlaying()) return true;
            // savedState_ is where the script goes after the voice. NoticeVoiceWait sets it to
            // TextReveal; it is put back to Ready here so that a voice wait started without it
            // goes on to the next command.
            SetState(savedState_);
            savedState_ = RunState::Ready;
            break;
        case RunState::PreTextDelay:
            if (!skipping && countdownRunning()) return true;
            SetState(RunState::TextReveal);
            break;
        case RunState::TextReveal:
            if (MessageHooks* window = hooks_->messages()) {
                if (pollReveal(*window, skipping)) return true;
                break;
            }
            // Without a message window the text is complete at once.
            advanceRequested_ = false;
            // The click request had to be cleared first: left standing, it would also end the
            // message wait on the very next hop.
            passThrough(RunState::MessageEndWait, "message window");
            break;
        case RunState::TimedWait:
            if (!skipping && countdownRunning()) return true;
            SetState(RunState::Ready);
            break;
        case RunState::TimerWait:
            // A target of 500 holds the script while the stopwatch shows 0 to 499. Zero and
            // negative targets do not wait; the signed test is needed because the cast turns a
            // negative number into a huge one.
            if (!skipping &&
                clock().stopwatch(Stopwatch::ScriptTimer) <
                    static_cast<std::uint32_t>(waitTarget_) &&
                waitTarget_ > 0)
                return true;
            SetState(RunState::Ready);
            break;
        case RunState::MusicWait:
            // Unlike the timer wait this one includes the target itself: with 500 the script goes
            // on from 501, and 0 still waits until the stopwatch has moved. A negative target does
            // not wait.
            if (!skipping && waitTarget_ >= 0 &&
                clock().stopwatch(Stopwatch::Music) <= static_cast<std::uint32_t>(waitTarget_))
                return true;
            SetState(RunState::Ready);
            break;
        case RunState::AnimationWait:
        case RunState::AnimationWaitClickable:
            // Three things end this wait: skipping, the limit of kAnimationWaitLimit ticks, or the
            // animation itself being over.
            if (!skipping && countdownRunning() && hooks_->animationRunning(waitTarget_))
                return true;
            SetState(RunState::Ready);
            break;
        case RunState::AnimationWaitClicked:
            SetState(RunState::Ready);
            break;
        case RunState::ScrollWait:
            if (hooks_->cameraPass(skipping)) return true;
            SetState(RunState::Ready);
            break;
        case RunState::ChoiceWait:
            if (MessageHooks* window = hooks_->messages()) {
                if (pollChoice(*window)) return true;
                break;
            }
            passThrough(RunState::Ready, "choices");
            break;
        case RunState::BacklogOpening:
        case RunState::Backlog:
        case RunState::BacklogClosing:
            if (pollBacklog()) return true;
            break;
        case RunState::TransitionWait:
            // Skipping or a click is only passed on to the hook; the state changes when the hook
            // reports that the transition is over, not at the click itself.
            if (hooks_->transitionPass(skipping || advanceRequested_)) return true;
            // The new stage is on screen: the script goes on in this pass.
            advanceRequested_ = false;
            SetState(RunState::Ready);
            break;
        case RunState::PanelWait:
        case RunState::PanelWaitEnded:
            if (MessageHooks* window = hooks_->messages()) {
                // The fade runs until it is over, or at once when skipping or
                // after a click (state 18).
                if (state_ == RunState::PanelWait && !skipping && window->panelFading())
                    return true;
                // The commit is made however the fade came to its end, so a skipped or clicked
                // wait goes through the same step as one that ran out.
                window->commitPanel();
                SetState(RunState::Ready);
                break;
            }
            passThrough(RunState::Ready, "message panel");
            break;
        case RunState::RotateBgWait:
        case RunState::RotateFgWait:
            if (!skipping && hooks_->rotationRunning(state_ == RunState::RotateBgWait ? 0 : 1))
                return true;
            SetState(RunState::Ready);
            break;
        // Each named state has a case above. This one catches a number without a name, such as 6
        // or 14, and lets the script go on instead of hanging in it.
        default:
            SetState(RunState::Ready);
            break;
        }
    }
    // Running out of hops counts as an ordinary pass: the script has not ended, and the next call
    // continues from the state reached.
    return true;
}

bool GameRuntime::executeNext() {
    Command* command = pool_->Get(currentIndex_);
    // Running past the last command ends the script without a look at "NEXT"; only a command whose
    // Execute returns false leads to chainToNext.
    if (!command) return false;
    // The index moves on before Execute, so that a jump made by the command is kept and not
    // stepped over. During Execute, currentIndex_ therefore already names the following command,
    // which NextMessageNumber relies on.
    const int index = currentIndex_++;
    currentCommand_ = command;
    // Commands without a number leave the last one in place, so EndCleanup can still mark the
    // final message as read when the command that ends the script runs.
    if (command->MessageNumber() >= 0) currentMessage_ = command->MessageNumber();
    traceEvent("cmd", {std::to_string(index), pool_->keywordOf(*command)});
    if (pool_->IsMessage(*command)) hooks_->messageCommandStarts();
    const bool goOn = command->Execute();
    ++commandsExecuted_;
    ++commandsSinceAutoSave_;
    if (goOn) {
        // Done after Execute and only when the script goes on; a null result means there is no
        // linked command to prepare.
        if (Command* linked = pool_->Get(command->LinkedIndex())) linked->Prepare();
        return true;
    }
    // The script ends here; the system variable "NEXT" may name the next.
    return chainToNext();
}

void GameRuntime::passThrough(RunState next, std::string_view missing) {
    // Traced before the change, so the entry carries the number of the state that was passed over;
    // SetState then traces the new one.
    traceEvent("state", {std::to_string(static_cast<int>(state_)), "passed", missing});
    SetState(next);
}

bool GameRuntime::pollClickWait() {
    const AppState* app = engine_.state;
    const bool foreground = !app || app->active || settings().progressInBackground();
    // The setting counts in tens of ticks: a value of 30 makes auto mode go on once the stopwatch
    // is past 300. The stopwatch runs from the start of the click wait, and a voice still playing
    // holds the page beyond that time.
    const bool autoDue = foreground && playMode_ == PlayMode::Auto && !hooks_->voicePlaying() &&
                         clock().stopwatch(Stopwatch::AutoPlay) >
                             static_cast<std::uint32_t>(settings().messageSpeedAutoPlay()) * 10u;
    // After a page wait the rest of the same message is revealed; after the message's end the next
    // command is due. A backlog request overrides both and remembers this wait, to come back to
    // it.
    RunState next = state_ == RunState::MessageEndWait ? RunState::Ready : RunState::TextReveal;
    if (backlogRequested_) {
        next = RunState::BacklogOpening;
        returnState_ = state_;
        // Makes the condition below true, so the backlog opens in this pass without a click.
        advanceRequested_ = true;
        backlogRequested_ = false;
    }
    if (IsSkipping() || advanceRequested_ || autoDue) {
        if (state_ == RunState::MessageEndWait && settings().stopVoiceAtNext()) hooks_->stopVoice();
        hooks_->pageDone();
        advanceRequested_ = false;
        SetState(next);
        return true;
    }
    hooks_->animateWaitMark(clock().now());
    return false;
}

RestTicks GameRuntime::restTicks() const {
    // Under a modal overlay the game is frozen in whatever state it was:
    // only what moves by itself on the stage and in the window goes on.
    if (overlayOpen()) return hooks_->clickWaitRest(clock().now());
    // Only a click wait sits still: every other state polls a countdown, a
    // sound, a fade or the reveal at each pass, and so do auto and skip mode.
    if (state_ != RunState::PageEndWait && state_ != RunState::MessageEndWait) return 1;
    // A mode that runs by itself or a request not yet taken is work for the next step, so the rest
    // may not be longer than one tick.
    if (playMode_ != PlayMode::Normal || advanceRequested_ || backlogRequested_ || IsSkipping())
        return 1;
    return hooks_->clickWaitRest(clock().now());
}

bool GameRuntime::countdownRunning() const {
    // With 10 ticks the wait holds while the stopwatch shows 0 to 9; a countdown of 0 is over at
    // the first poll.
    return clock().stopwatch(Stopwatch::Wait) < countdown_;
}

// --- state ---

void GameRuntime::SetState(RunState state) {
    // Comes before the test for an unchanged state: entering a click wait again must still give
    // auto mode its full time.
    if (state == RunState::PageEndWait || state == RunState::MessageEndWait)
        clock().resetStopwatch(Stopwatch::AutoPlay);
    if (state == state_) return;
    state_ = state;
    traceEvent("state", {std::to_string(static_cast<int>(state))});
}

void GameRuntime::SetPlayMode(PlayMode mode) {
    playMode_ = mode;
}

void GameRuntime::setControlDisabled(bool disabled) {
    controlDisabled_ = disabled;
    // Giving control back drops a backlog request still pending. A kept advance request is not
    // touched.
    if (!disabled) backlogRequested_ = false;
}

// Skipping comes from skip mode or from a held Ctrl key. Skip mode may go on in the background if
// the settings allow it, while Ctrl counts only in the foreground, with the message visible and
// the cls setting on.
bool GameRuntime::IsSkipping() const {
    if (controlDisabled_ || !skipAllowed_) return false;
    AppState* app = engine_.state;
    const bool foreground = !app || app->active;
    if (!foreground && !settings().progressInBackground()) return false;
    if (playMode_ == PlayMode::Skip) return true;
    if (!settings().cls()) return false;
    const bool ctrlDown = engine_.platform && engine_.platform->keyHeld(platform::vk::Control);
    const bool ctrlCounts = ctrlDown && !hooks_->messageHidden();
    // While controlHeld is set, a Ctrl key that is down does not skip. The flag is cleared here
    // once the key is up or the message hidden, so this query also changes shared state although
    // it is const.
    if (!ctrlCounts && app) app->controlHeld = false;
    return foreground && ctrlCounts && !(app && app->controlHeld);
}

void GameRuntime::StartCountdown(RunState state, std::uint32_t ticks) {
    // There is one countdown and one Wait stopwatch for the timed wait, the pre-text delay and the
    // animation waits; starting another replaces the one before.
    countdown_ = ticks;
    clock().resetStopwatch(Stopwatch::Wait);
    SetState(state);
}

void GameRuntime::StartTargetWait(RunState state, int target) {
    // The timer, music and animation waits share this field. No stopwatch is reset here, so a
    // timer or music target is measured from the last reset made elsewhere.
    waitTarget_ = target;
    SetState(state);
}

void GameRuntime::StartAnimationWait(int number, bool clickable) {
    waitTarget_ = number;
    StartCountdown(clickable ? RunState::AnimationWaitClickable : RunState::AnimationWait,
                   kAnimationWaitLimit);
}

// --- messages and the end of a script ---

void GameRuntime::BeginMessage(int number, std::string_view voice, std::string_view speaker,
                               std::string_view text) {
    // Showing the same number again, as after a jump back to it, is no new message: it is not
    // marked read by its own repetition, and the window is told to stay on the same page.
    const bool newMessage = number != shownMessage_;
    noWait_ = false;
    // A message counts as read once the next one has started.
    if (newMessage && shownMessage_ >= 0) pool_->SetRead(shownMessage_, true);
    shownMessage_ = number;
    // A cycle of 0 or less turns these saves off. With a cycle of 50 the save is tried at the
    // first message after 50 commands; if it fails the count stays, and the next message tries
    // again.
    const int cycle = settings().autoSaveCycle();
    if (cycle > 0 && commandsSinceAutoSave_ >= static_cast<std::uint64_t>(cycle))
        (void)MakeAutoSave();
    const bool read = pool_->IsRead(number);
    // Skip mode stops at the first message not read before.
    if (!read && playMode_ == PlayMode::Skip) SetPlayMode(PlayMode::Normal);
    messageRead_ = read;
    pageCount_ = 0;
    messageRecorded_ = false;
    finishRequested_ = false;
    traceEvent("message", {std::to_string(number), sjis::toUtf8(speaker), sjis::toUtf8(voice),
                           read ? "1" : "0"});
    hooks_->showMessage(number, voice, speaker, text, read);
    MessageHooks* window = hooks_->messages();
    if (!window) {
        // The delay leads to TextReveal, which without a window passes straight on to the end
        // wait, so the player still gets a click per message.
        StartCountdown(RunState::PreTextDelay, kPreTextDelay);
        return;
    }
    window->resetColours();
    window->showMessage(number, speaker, text, newMessage ? MessagePage::New : MessagePage::Same,
                        NextMessageNumber());
    if (IsSkipping()) {
        // The whole text at once; "\c" still clears, so the last page stays.
        window->revealQuietly();
        messageRecorded_ = true;
        window->messageComplete();
        hooks_->stopVoice();
        window->speakerNone();
        SetState(RunState::Ready);
        return;
    }
    // Zero lets the first unit appear at the first poll; the delay between units is set only after
    // one has been shown.
    revealDelay_ = 0;
    SetState(RunState::TextReveal);
}

int GameRuntime::NextMessageNumber() const {
    if (!pool_) return -1;
    // Starts at currentIndex_, which already lies behind the command being executed, so a message
    // command does not find its own number here.
    for (int i = currentIndex_; i < pool_->Count(); ++i) {
        const Command* command = pool_->Get(i);
        if (command && command->MessageNumber() >= 0) return command->MessageNumber();
    }
    return -1;
}

bool GameRuntime::pollReveal(MessageHooks& window, bool skipping) {
    const int speed = messageRead_ ? settings().messageSpeedRead() : settings().messageSpeedTBR();
    // The ticks between two units: a speed of 25 gives 5, and anything below 5 gives 0, which
    // reveals the whole text up to the next wait at once.
    const int perUnit = speed / 5;
    // A backlog request hurries the text too, because the request itself is only taken in the
    // click wait that follows.
    if (skipping || advanceRequested_ || backlogRequested_ || finishRequested_) {
        // Everything up to the next page wait at once.
        const bool more = window.reveal(RevealPace::All);
        advanceRequested_ = false;
        // The corner's request holds across page waits: the message
        // completes to its end, page after page.
        if (more) return true;
        finishRequested_ = false;
        window.resetColours();
        finishMessage(window);
        return false;
    }
    if (perUnit > 0 && clock().stopwatch(Stopwatch::TextReveal) < revealDelay_) return true;
    if (window.reveal(perUnit < 1 ? RevealPace::All : RevealPace::Unit)) {
        revealDelay_ = static_cast<std::uint32_t>(perUnit);
        clock().resetStopwatch(Stopwatch::TextReveal);
        return true;
    }
    // The reveal can change the state through the Notice methods. Here the text ended on a voice
    // wait: leaving VoiceWait in place lets the next hop poll the voice, after which TextReveal
    // finds no more text and finishes the message.
    if (state_ == RunState::VoiceWait) {
        // "\v" at the end: the end wait follows once the voice has stopped.
        if (!messageRecorded_) {
            messageRecorded_ = true;
            window.messageComplete();
        }
        return false;
    }
    finishMessage(window);
    return false;
}

void GameRuntime::finishMessage(MessageHooks& window) {
    // The flag keeps the message from being recorded twice, since a voice wait at the end of the
    // text has already recorded it.
    if (!messageRecorded_) {
        messageRecorded_ = true;
        window.messageComplete();
    }
    pageCount_ = 0;
    const bool goOn = noWait_;
    noWait_ = false;
    SetState(goOn ? RunState::Ready : RunState::MessageEndWait);
}

void GameRuntime::NoticeNoWait() {
    // Ignored while a backlog request is pending: the message then ends in a click wait, which is
    // where the request gets taken.
    if (!backlogRequested_) noWait_ = true;
}

void GameRuntime::NoticePageWait() {
    // The count tells the backlog how many pages of the unfinished message are shown;
    // finishMessage sets it back to 0.
    ++pageCount_;
    SetState(RunState::PageEndWait);
}

void GameRuntime::NoticeShortWait() {
    // The pause borrows the pre-text delay, whose end returns to TextReveal, so the text continues
    // where it stopped.
    noWait_ = false;
    StartCountdown(RunState::PreTextDelay, kShortWait);
}

void GameRuntime::NoticeVoiceWait() {
    savedState_ = RunState::TextReveal;
    SetState(RunState::VoiceWait);
}

void GameRuntime::BeginTransitionWait() {
    // A click made before the transition began must not finish it at its first poll.
    advanceRequested_ = false;
    SetState(RunState::TransitionWait);
}

void GameRuntime::BeginChoice() {
    // Set before the save, so the save hook already finds the game in its choice wait.
    SetState(RunState::ChoiceWait);
    (void)MakeAutoSave();
}

bool GameRuntime::pollChoice(MessageHooks& window) {
    if (backlogRequested_) {
        returnState_ = state_;
        backlogRequested_ = false;
        SetState(RunState::BacklogOpening);
        return false;
    }
    // No value means that nothing has been picked yet. An empty string is a choice without a
    // label, and the script simply goes on after it.
    const std::optional<std::string> target = window.takeChoice();
    if (!target) return true;
    SetState(RunState::Ready);
    // A label that is not there lets the script go on after the choice.
    if (!target->empty()) (void)JumpToLabel(*target);
    return true;
}

bool GameRuntime::backlogShown() const {
    return state_ == RunState::BacklogOpening || state_ == RunState::Backlog ||
           state_ == RunState::BacklogClosing;
}

bool GameRuntime::pollBacklog() {
    BacklogHooks* view = hooks_->backlog();
    if (!view) {
        // Falls back to the wait the request came from, so the game continues as if the backlog
        // had not been asked for.
        passThrough(returnState_, "backlog");
        return false;
    }
    switch (state_) {
    case RunState::BacklogOpening: {
        BacklogOpening how;
        how.pagesShown = returnState_ == RunState::PageEndWait ? pageCount_ : 0;
        how.fromChoice = returnState_ == RunState::ChoiceWait;
        // The view opens at least one step back: a request of -3 is kept, while 0 or a positive
        // amount becomes -1.
        how.steps = backlogScroll_ < 0 ? backlogScroll_ : -1;
        backlogScroll_ = 0;
        hooks_->stopVoice();
        (void)StopPlayMode();
        // A view that does not open returns the game to its wait; voice and play mode have been
        // stopped by then and stay so.
        if (!view->open(how)) {
            SetState(returnState_);
            return false;
        }
        SetState(RunState::Backlog);
        return false;
    }
    case RunState::Backlog:
        if (view->pass()) return true;
        SetState(RunState::BacklogClosing);
        return false;
    default:
        (void)StopPlayMode();
        view->close();
        backlogScroll_ = 0;
        // Clicks kept while the view was closing are dropped, so they do not advance the text that
        // comes back.
        advanceRequested_ = false;
        SetState(returnState_);
        return false;
    }
}

bool GameRuntime::MakeAutoSave() {
    const VariableStore& game = gameVariables();
    // A refusal or a failed write leaves the command count alone, so a save that was due stays due
    // for the next message.
    if (game.Has("exitFromEvent") || game.Has("prohibitSaveLoad") || game.Has("prohibitAutoSave"))
        return false;
    if (!hooks_->autoSave()) return false;
    hooks_->showNotice("nmSystemSave.png", kNoticeTicks);
    commandsSinceAutoSave_ = 0;
    return true;
}

void GameRuntime::EndCleanup() {
    // A message normally becomes read when the next one starts; the last of a script has no
    // successor, so it is marked here.
    if (currentMessage_ >= 0 && pool_) pool_->SetRead(currentMessage_, true);
    if (systemVariables().Has("Wind")) {
        hooks_->clearForWindEnd();
        SetState(RunState::Ready);
    }
}

std::optional<std::string> GameRuntime::ResolveValue(std::string_view token) const {
    // "12" and "-3" come back unchanged, and so does "3rd", as only the start is looked at. "-"
    // and "-x" are looked up as names, in the game variables first, which therefore hide system
    // variables of the same name.
    if (!token.empty() &&
        (isDigit(token[0]) || (token[0] == '-' && token.size() > 1 && isDigit(token[1]))))
        return std::string(token);
    if (auto value = gameVariables().Get(token)) return value;
    return systemVariables().Get(token);
}

// --- input ---

bool GameRuntime::Click() {
    if (controlDisabled_) return false;
    MessageHooks* window = hooks_->messages();
    // One click does one thing: it brings back a hidden panel, or else stops auto or skip, and
    // only otherwise reaches the game. The player thus does not lose a page by leaving a mode.
    if (window && window->panelHidden()) {
        window->showPanel();
        return true;
    }
    if (StopPlayMode()) return true;
    hooks_->finishRotations();
    switch (state_) {
    case RunState::PanelWait:
        SetState(RunState::PanelWaitEnded);
        break;
    case RunState::AnimationWaitClickable:
        SetState(RunState::AnimationWaitClicked);
        break;
    default:
        // In the click waits this advances the page; elsewhere it is kept for
        // the states that look at it (a revealing text completes, a running
        // transition finishes).
        advanceRequested_ = true;
        break;
    }
    return true;
}

bool GameRuntime::KeyDown(int key) {
    const bool backlogOpen = state_ == RunState::Backlog;
    // The open backlog keeps its keys even while control is disabled, so the player can still
    // leave it.
    if (controlDisabled_ && !backlogOpen) return false;
    MessageHooks* window = hooks_->messages();
    if (window && window->panelHidden()) {
        window->showPanel();
        return true;
    }
    // The view's keys are its own: hidden choices keep their widgets.
    if (window && !backlogOpen && window->offerKeyDown(key)) return true;
    const bool enter = key == platform::vk::Return;
    if (playMode_ != PlayMode::Normal && (enter || key == platform::vk::Escape)) {
        SetPlayMode(PlayMode::Normal);
        return true;
    }
    switch (state_) {
    case RunState::PageEndWait:
    case RunState::MessageEndWait:
        if (enter) {
            advanceRequested_ = true;
            return true;
        }
        if (key == platform::vk::Space) {
            if (window) window->togglePanel();
            return true;
        }
        if (key == platform::vk::Prior || key == platform::vk::Up) {
            // The key counts as consumed even when an overlay or a pending request keeps it from
            // doing anything.
            if (!overlayOpen() && !backlogRequested_) RequestBacklog(-1);
            return true;
        }
        return false;
    case RunState::PanelWait:
        // Any key that gets this far ends the panel wait, not only Enter.
        SetState(RunState::PanelWaitEnded);
        return true;
    case RunState::Backlog:
        if (BacklogHooks* view = hooks_->backlog()) {
            switch (key) {
            case platform::vk::Return: view->replayVoice(); return true;
            case platform::vk::Escape: view->requestClose(); return true;
            case platform::vk::Prior:
            case platform::vk::Up: view->step(-1); return true;
            case platform::vk::Next:
            case platform::vk::Down: view->step(1); return true;
            case platform::vk::Home: view->jump(0); return false;
            case platform::vk::End: view->jump(-1); return false;
            case platform::vk::letter('R'):
                view->requestReturn();
                return true;
            default: return false;
            }
        }
        return false;
    default:
        if (enter) {
            advanceRequested_ = true;
            return true;
        }
        return false;
    }
}

void GameRuntime::Wheel(int delta) {
    if (controlDisabled_) return;
    // One notch up (120) gives -1, two notches down (-240) give 2, and a part of a notch such as
    // 60 is cut to 0 and ignored, not saved up for the next turn.
    const int amount = delta / -120;
    if (amount == 0) return;
    if (state_ == RunState::Backlog) {
        if (BacklogHooks* view = hooks_->backlog()) view->step(amount);
        return;
    }
    if (backlogRequested_) return;
    if (amount < 0) {
        // Outside the view a turn up asks for a single step however far the wheel moved; the full
        // amount counts only once the view is open.
        RequestBacklog(-1);
        return;
    }
    // A notch down advances the text as Enter does, but never picks a choice.
    if (state_ == RunState::ChoiceWait) return;
    if (StopPlayMode()) return;
    advanceRequested_ = true;
}

void GameRuntime::RequestBacklog(int amount) {
    // With nothing to look back at the request is refused before anything
    // changes.
    BacklogHooks* view = hooks_->backlog();
    if (!view || view->empty()) return;
    // Only records the wish. The view opens when a click wait or the choice wait is polled; until
    // then the script keeps its state.
    backlogRequested_ = true;
    backlogScroll_ = amount;
}

bool GameRuntime::StopPlayMode() {
    if (playMode_ == PlayMode::Normal) return false;
    SetPlayMode(PlayMode::Normal);
    return true;
}

bool GameRuntime::overlayOpen() const {
    return engine_.scenes && engine_.scenes->overlay();
}

bool GameRuntime::saveLoadForbidden() const {
    const bool backlogOpen = state_ == RunState::BacklogOpening || state_ == RunState::Backlog ||
                             state_ == RunState::BacklogClosing;
    return backlogOpen || overlayOpen() || gameVariables().Has("prohibitSaveLoad");
}

// The match is exact, and SystemCommand::Play has no name here, so it can only be run by its
// value.
std::optional<GameRuntime::SystemCommand> GameRuntime::SystemCommandNamed(std::string_view name) {
    if (name == "qsave") return SystemCommand::QuickSave;
    if (name == "config") return SystemCommand::Config;
    if (name == "load") return SystemCommand::Load;
    if (name == "save") return SystemCommand::Save;
    if (name == "skip") return SystemCommand::Skip;
    if (name == "auto") return SystemCommand::Auto;
    if (name == "hideMessage") return SystemCommand::HideMessage;
    return std::nullopt;
}

void GameRuntime::RunSystemCommand(SystemCommand command) {
    if (backlogShown()) return;
    MessageHooks* window = hooks_->messages();
    // Auto and skip show the panel and stop when chosen again.
    auto toggle = [&](PlayMode mode) {
        if (window) window->showPanel();
        // Choosing the other mode switches over directly: skip while auto runs gives skip, and
        // only the same command again returns to normal.
        SetPlayMode(playMode_ == mode ? PlayMode::Normal : mode);
    };
    switch (command) {
    case SystemCommand::Play:
        toggle(settings().playMode() ? PlayMode::Auto : PlayMode::Skip);
        break;
    case SystemCommand::QuickSave:
        quickSave();
        break;
    case SystemCommand::Config:
        // Without a configuration screen the command does nothing at all.
        if (overlayOpen()) break;
        // The running mode is stopped only if the screen really opened; otherwise auto or skip
        // carries on.
        if (hooks_->openConfig()) (void)StopPlayMode();
        break;
    case SystemCommand::Load:
    case SystemCommand::Save:
        if (saveLoadForbidden()) break;
        (void)StopPlayMode();
        hooks_->openSaveScreen(command == SystemCommand::Save ? SaveScreen::Save
                                                              : SaveScreen::Load);
        break;
    case SystemCommand::Skip:
        toggle(PlayMode::Skip);
        break;
    case SystemCommand::Auto:
        toggle(PlayMode::Auto);
        break;
    case SystemCommand::HideMessage:
        (void)StopPlayMode();
        if (window) window->togglePanel();
        break;
    }
}

void GameRuntime::quickSave() {
    if (saveLoadForbidden()) return;
    // The same script position is saved once.
    if (currentIndex_ == lastQuickSaveIndex_) return;
    (void)StopPlayMode();
    const int number = settings().quickSaveFileNumber();
    if (!hooks_->quickSave(number)) return;
    // The file number moves on only after a successful write, so a failed save uses the same
    // number at the next try and the position stays open for saving.
    settings().advanceQuickSaveFileNumber();
    lastQuickSaveIndex_ = currentIndex_;
    hooks_->showNotice("nmQuickSave.png", kNoticeTicks);
}

} // namespace quilla
