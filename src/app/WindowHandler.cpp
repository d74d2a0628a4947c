/*
 * Turns window input into game actions and owns the popups drawn over the game: a question box,
 * the version dialog, the context menu and a short notice. Each event enters through handle(),
 * where an open popup takes it first; otherwise it becomes a window command in runCommand() or
 * goes on to the scenes. Questions do not block: ask() takes a callback that runs when the answer
 * comes, so closing and returning to the title finish in a later step. beginPump() must come
 * before the events of each pump, because it clears the mark that tells an activating click from
 * an ordinary one. Once closeNow() has set closed_, handle() reports the end by returning false.
 */
#include "app/WindowHandler.h"

#include "core/AppState.h"
#include "app/ContextMenu.h"
#include "app/MoviePlayer.h"
#include "app/PlayModeBadge.h"
#include "app/PopupMenu.h"
#include "app/ProgramNotice.h"
#include "app/QuickLoad.h"
#include "app/VersionDialog.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/SceneManager.h"
#include "core/StringTable.h"
#include "core/SystemParams.h"
#include "app/Screenshots.h"
#include "app/WindowCommands.h"
#include "media/display/DisplayDevice.h"
#include "media/display/DisplayModeManager.h"
#include "platform/Platform.h"
#include "util/FileUrl.h"
#include "util/Trace.h"

#include <algorithm>
#include <filesystem>

namespace quilla {

using platform::InputEvent;
namespace vk = platform::vk;

namespace {
// Clock ticks the pointer must stay idle before updateCursor() may hide it. Each mouse event
// handled here sets the countdown back to this full value.
constexpr std::uint32_t kCursorHideTicks = 300;

// Key, text and window events must not count, since the result decides whether the cursor's
// countdown restarts while a popup is open.
bool isMouseEvent(InputEvent::Type type) {
    return type == InputEvent::Type::MouseMove || type == InputEvent::Type::ButtonDown ||
           type == InputEvent::Type::ButtonUp || type == InputEvent::Type::DoubleClick ||
           type == InputEvent::Type::Wheel;
}
} // namespace

WindowHandler::WindowHandler(Engine& engine) : engine_(engine), questions_(engine) {}

// Defined here rather than in the header because the popup types are complete in this file, which
// deleting them through their smart pointers requires.
WindowHandler::~WindowHandler() = default;

// Call once before the events of a pump are handled. The platform is asked for a scripted answer
// only while a question is open, so none is taken with nothing to apply it to, and at most one is
// applied per pump.
void WindowHandler::beginPump() {
    activatedThisPump_ = false;
    platform::MessageBoxAnswer answer;
    if (questions_.open() && engine_.platform->scriptedAnswer(answer))
        questions_.answer(answer);
}

// Call only while something modal is open. Returns true when the event is used up, and false when
// handle() must still process it, which happens for Quit and, with no question open, for
// CloseRequested. Questions come first, so one asked while a menu or the dialog is up gets the
// input before them.
bool WindowHandler::handleModal(const InputEvent& event) {
    if (questions_.open()) {
        if (event.type == InputEvent::Type::Quit) {
            questions_.dropAll();
            popup_.reset();
            dialog_.reset();
            return false;
        }
        // A message box owns the window as the platform's modal box would:
        // its close box does nothing until the question is answered.
        if (event.type == InputEvent::Type::CloseRequested)
            return true;
        return questions_.handle(event);
    }
    // A close request dismisses the menu or dialog and then falls through to handle(), which asks
    // the exit question. The popup is gone by then, so it does not lie under the question.
    if (event.type == InputEvent::Type::CloseRequested || event.type == InputEvent::Type::Quit) {
        popup_.reset();
        dialog_.reset();
        return false;
    }
    // The dialog is asked whether it is still open only after it has seen the event, because that
    // event may be what closed it. It must not be used after the reset.
    if (dialog_) {
        dialog_->handle(event);
        if (!dialog_->open())
            dialog_.reset();
        return true;
    }
    // With neither a question nor the dialog open, the menu is the one popup left, so popup_ must
    // be set here.
    popup_->handle(event);
    if (popup_->open())
        return true;
    // The command is copied out before the menu is destroyed, and the menu is destroyed before the
    // command runs. Otherwise a choice such as the version dialog, which opens only when nothing
    // is modal, would be refused by the very menu it came from. 0 stands for a cancelled menu.
    const int chosen = popup_->state() == PopupMenu::State::Chosen ? popup_->chosenCommand() : 0;
    popup_.reset();
    if (engine_.trace)
        engine_.trace->event("menu", {chosen ? std::to_string(chosen) : "cancel"});
    if (chosen)
        runCommand(chosen, true);
    return true;
}

// The scenes get the right click first and may use it themselves. modalOpen() is tested after
// that, so a popup opened during the routing also keeps the menu from appearing.
void WindowHandler::openContextMenu(int x, int y) {
    restartCursorCountdown();
    updateCursor();
    SceneManager& scenes = *engine_.scenes;
    if (scenes.routeRightButton() || modalOpen())
        return;
    auto menu = buildContextMenu(scenes.current(), scenes.overlay() ? OverlayState::Open : OverlayState::Closed,
                                 engine_.state->windowedUnavailable ? WindowedMode::Unavailable
                                                                    : WindowedMode::Available);
    popup_ = std::make_unique<PopupMenu>(std::move(menu), x, y, PopupDrawing{engine_.layers, engine_.fonts});
    if (engine_.trace)
        engine_.trace->event("menu", {"open"});
}

// Returns true to keep the program running and false once the window is closed. Events for the
// scenes pass only while the window is active, except for a few notifications about the window
// itself.
bool WindowHandler::handle(const InputEvent& event) {
    AppState& state = *engine_.state;
    SceneManager& scenes = *engine_.scenes;
    if (modalOpen()) {
        // The pointer stays in sight while the player picks from a menu or
        // answers a box.
        if (isMouseEvent(event.type)) {
            restartCursorCountdown();
            updateCursor();
        }
        // closed_ is read again after the event, because answering the exit question with Yes
        // closes the window inside this call.
        if (handleModal(event))
            return !closed_;
    }
    switch (event.type) {
    case InputEvent::Type::Quit:
        closed_ = true;
        return false;
    case InputEvent::Type::CloseRequested:
        // The two results run in opposite senses: requestClose() is true when the window is
        // closed, handle() is true to go on. When the exit question has only just been opened,
        // requestClose() gives false and the loop continues.
        return !requestClose();
    case InputEvent::Type::Activated:
        state.active = true;
        activatedThisPump_ = true;
        // Control may have been pressed or released while another window had the focus, so its
        // state is asked of the platform instead of being carried over.
        state.controlHeld = engine_.platform->keyHeld(vk::Control);
        if (scenes.current())
            scenes.current()->onActivated(true);
        return true;
    case InputEvent::Type::Deactivated:
        state.active = false;
        if (scenes.current())
            scenes.current()->onActivated(false);
        // Another program took the focus: leave full screen and remember it;
        // without a window mode to go to, step aside minimised instead.
        if (!state.exiting && engine_.platform->screenMode() == platform::ScreenMode::FullScreen) {
            // Through the display manager, so that the scenes hear of it.
            if (state.windowedUnavailable) {
                engine_.platform->minimiseWindow();
            } else if (engine_.displayModes ? engine_.displayModes->setScreenMode(false)
                                             : engine_.platform->setScreenMode(platform::ScreenMode::Window, -1)) {
                (void)engine_.settings->setScreenMode(0);
            }
        }
        return true;
    case InputEvent::Type::Minimised:
        state.visible = false;
        // A minimised game goes silent only if the settings do not let it progress in the
        // background. Restoring lifts the silence in either case.
        if (!engine_.settings->progressInBackground() && onSilence_)
            onSilence_(true);
        return true;
    case InputEvent::Type::Restored:
        // The tray case is tested first because hideToTray() also clears state.visible, and only
        // restoreFromTray() clears hiddenInTray. A Restored event for a window already marked
        // visible changes nothing.
        if (state.hiddenInTray) {
            restoreFromTray();
        } else if (!state.visible) {
            state.visible = true;
            if (onSilence_)
                onSilence_(false);
        }
        return true;
    case InputEvent::Type::Moved:
        if (scenes.current())
            scenes.current()->onWindowMoved(event.x, event.y);
        return true;
    case InputEvent::Type::MouseMove:
    case InputEvent::Type::ButtonDown:
    case InputEvent::Type::ButtonUp:
    case InputEvent::Type::DoubleClick:
        routeMouse(event);
        // Pointer feedback shows at once rather than at the next pass.
        if (engine_.display && !state.moviePlaying)
            engine_.display->render(false, true);
        return true;
    case InputEvent::Type::Wheel:
        if (state.active)
            scenes.routeWheel(event.x, event.y, event.wheelDelta);
        return true;
    case InputEvent::Type::KeyDown:
        // A key whose press does a window command does nothing else: its
        // release is not the scenes' either.
        windowKeys_.set(event.key & 0xFF, false);
        // The fixed keys are tested before the accelerator table, so their order matters. Each one
        // marks its bit in windowKeys_, and the matching KeyUp clears the bit and goes no further.
        // For F9 that means the press starts the quick load and the release never reaches the
        // scenes.
        if (event.alt && event.key == vk::F4) { // Alt+F4 always asks first
            windowKeys_.set(vk::F4);
            return !requestClose();
        }
        if (event.key == vk::F12 && !event.alt && !event.ctrl && !event.shift) {
            windowKeys_.set(vk::F12);
            takeScreenshot();
            return true;
        }
        // A chord the scenes accept is not looked up as an accelerator. Its bit stays clear, so
        // the release is still passed on.
        if (event.gamepad && event.alt && state.active && scenes.routePadChord(event.key))
            return true;
        if (event.key == vk::F9 && !event.alt && !event.ctrl && !event.shift) {
            windowKeys_.set(vk::F9);
            runCommand(kQuickLoadCommand);
            return !closed_;
        }
        // An id of 0 means the key has no command and goes on to the scenes.
        if (int id = acceleratorCommand(event.key, event.alt, event.ctrl, event.shift)) {
            windowKeys_.set(event.key & 0xFF);
            runCommand(id);
            return !closed_;
        }
        if (event.key == vk::Control)
            return true;
        if (state.active)
            scenes.routeKeyDown(event.key);
        return true;
    case InputEvent::Type::KeyUp:
        // The release of F12 is swallowed whether or not its bit is set, so it stays hidden from
        // the scenes even when the press took no screenshot.
        if (event.key == vk::F12 || windowKeys_.test(event.key & 0xFF)) {
            windowKeys_.reset(event.key & 0xFF);
            return true;
        }
        if (state.active)
            handleKeyUp(event.key);
        return true;
    case InputEvent::Type::Exposed:
        if (engine_.display && !state.moviePlaying)
            engine_.display->repaint();
        return true;
    case InputEvent::Type::TextInput:
        if (state.active)
            scenes.routeText(event.text);
        return true;
    }
    return true;
}

// Swallows the click that activated the window, then passes the rest to the scenes. The cursor is
// brought back first, so even a swallowed click or one in an inactive window makes it visible.
void WindowHandler::routeMouse(const InputEvent& event) {
    AppState& state = *engine_.state;
    SceneManager& scenes = *engine_.scenes;
    restartCursorCountdown();
    updateCursor();
    const bool press = event.type == InputEvent::Type::ButtonDown || event.type == InputEvent::Type::DoubleClick;
    // The click that brought the window to the front only activates it.
    if (press && event.button == platform::MouseButton::Left && activatedThisPump_) {
        // The flag outlives the pump, because the button may be released several pumps later, when
        // activatedThisPump_ is already false. Without it the scene would get a release whose
        // press it never saw.
        swallowingClick_ = true;
        return;
    }
    if (event.type == InputEvent::Type::ButtonUp && event.button == platform::MouseButton::Left &&
        swallowingClick_) {
        swallowingClick_ = false;
        return;
    }
    if (!state.active)
        return;
    if (event.type == InputEvent::Type::MouseMove) {
        scenes.routeMouse(event.x, event.y, ButtonState::None, MouseMotion::Move);
        return;
    }
    // Left buttons pass on both press and release, a release being ButtonState::None with
    // MouseMotion::Button. Right and middle act on release only, and their presses are dropped.
    switch (event.button) {
    case platform::MouseButton::Left:
        if (!scenes.current())
            return;
        scenes.routeMouse(event.x, event.y,
                          event.type == InputEvent::Type::ButtonDown    ? ButtonState::Pressed
                          : event.type == InputEvent::Type::DoubleClick ? ButtonState::DoubleClick
                                                                        : ButtonState::None,
                          MouseMotion::Button);
        break;
    case platform::MouseButton::Right:
        if (event.type == InputEvent::Type::ButtonUp)
            openContextMenu(event.x, event.y);
        break;
    case platform::MouseButton::Middle:
        if (event.type == InputEvent::Type::ButtonUp)
            scenes.routeMiddleButton();
        break;
    }
}

// Offers the released key in a fixed order: the menu key, the overlay, the window's own keys, then
// the scene. The overlay comes before Backspace, so one that uses that key keeps the window from
// vanishing into the tray.
void WindowHandler::handleKeyUp(int key) {
    SceneManager& scenes = *engine_.scenes;
    if (key == vk::Apps) {
        int x = 400, y = 300;
        // The defaults are set again on failure in case the call has already written to x and y.
        // The menu then opens at 400, 300, the middle of the 800 by 600 picture.
        if (!engine_.platform->cursorPosition(x, y)) {
            x = 400;
            y = 300;
        }
        openContextMenu(x, y);
        return;
    }
    if (scenes.overlay() && scenes.overlay()->onKeyUp(key))
        return;
    // V, a key of our own, after the overlay: a comment being typed keeps it.
    if (key == 'V' && onReadAloudToggle_) {
        onReadAloudToggle_();
        return;
    }
    if (key == vk::Back && !engine_.state->hiddenInTray) {
        hideToTray();
        return;
    }
    if (scenes.current())
        scenes.current()->onKeyUp(key);
}

// Does nothing when there is no window mode to go to, while a movie plays or without a display
// manager. The setting is saved only after a successful switch, from the mode actually reached.
void WindowHandler::toggleScreenMode() {
    AppState& state = *engine_.state;
    if (state.windowedUnavailable || state.moviePlaying || !engine_.displayModes)
        return;
    if (!engine_.displayModes->toggle())
        return;
    // The display manager has told the scenes.
    const bool full = engine_.displayModes->fullScreen();
    if (engine_.settings) (void)engine_.settings->setScreenMode(full ? 1 : 0);
}

// Runs a command from the menu, an accelerator or a fixed key. It returns nothing, so callers read
// closed_ afterwards to learn whether the command ended the program. The scene can be null, which
// each case that uses it must check.
void WindowHandler::runCommand(int id, bool fromMenu) {
    AppState& state = *engine_.state;
    SceneManager& scenes = *engine_.scenes;
    Scene* scene = scenes.current();
    // A playing movie holds the game still as an overlay does: the commands
    // that act on the game are refused meanwhile.
    const bool gameHeld = scenes.overlay() != nullptr || state.moviePlaying;
    if (engine_.trace)
        engine_.trace->event("command", {std::to_string(id)});
    switch (id) {
    case command::VersionDialog:
        if (!modalOpen())
            dialog_ = std::make_unique<VersionDialog>(state.title, VersionDialog::kVersionLine,
                                                      PopupDrawing{engine_.layers, engine_.fonts});
        break;
    case command::Exit:
        requestClose();
        break;
    case command::ToggleScreenMode:
        toggleScreenMode();
        break;
    case command::HomePage:
        // Full screen is left first, so that the page does not open behind the game's picture.
        if (engine_.displayModes && engine_.displayModes->fullScreen())
            toggleScreenMode();
        engine_.platform->openUrl(kHomePage);
        break;
    case command::ReturnToTitle:
        if (gameHeld || !scene)
            break;
        questions_.ask(StringId::ConfirmReturnToTitle, platform::MessageBoxStyle::YesNoDefaultNo,
                       [this](platform::MessageBoxAnswer answer) {
                           // The scenes stood still while the box was open, but
                           // look again: the answer comes later.
                           SceneManager& scenes = *engine_.scenes;
                           // Yes counts only if no scene change is pending, no overlay is open and
                           // a scene still exists. In any other case the answer is dropped without
                           // effect.
                           if (answer == platform::MessageBoxAnswer::Yes && !scenes.next() &&
                               !scenes.overlay() && scenes.current())
                               scenes.current()->leaveGame();
                       });
        break;
    case command::Save:
    case command::QuickSave:
    case command::Load:
        // The scene re-checks what it alone knows (prohibitSaveLoad, backlog).
        if (scene && !gameHeld)
            scene->systemCommand(id == command::Save ? "save" : id == command::QuickSave ? "qsave" : "load");
        break;
    // Grayed in the menus while an overlay is open; the accelerators obey
    // the same rule.
    case command::AutoPlay:
        if (scene && !gameHeld)
            scene->systemCommand("auto");
        break;
    case command::Skip:
        if (scene && !gameHeld)
            scene->systemCommand("skip");
        break;
    case command::HideMessage:
        if (scene && !gameHeld)
            scene->systemCommand("hideMessage");
        break;
    case command::Config:
        if (scene && !gameHeld)
            scene->systemCommand("config");
        break;
    case command::RestoreWindow:
        // Only a choice from a menu restores the window; the same id coming from an accelerator is
        // ignored.
        if (fromMenu && state.hiddenInTray)
            restoreFromTray();
        break;
    case command::Help:
        openHelp();
        break;
    case kQuickLoadCommand:
        requestQuickLoad(engine_, questions_, [this](const std::vector<std::string>& lines) { showNotice(lines); });
        break;
    default:
        if (scene)
            scene->menuCommand(id);
        break;
    }
}

// Silences the game regardless of the background setting, unlike an ordinary minimise. Full screen
// is left before the window is minimised, and the setting follows only if that switch succeeds.
void WindowHandler::hideToTray() {
    AppState& state = *engine_.state;
    if (onSilence_)
        onSilence_(true);
    if (engine_.scenes->current())
        engine_.scenes->current()->onHiddenToTray();
    if (engine_.displayModes && engine_.displayModes->fullScreen() && !state.windowedUnavailable) {
        if (engine_.displayModes->setScreenMode(false))
            (void)engine_.settings->setScreenMode(0);
    }
    engine_.platform->minimiseWindow();
    state.hiddenInTray = true;
    state.visible = false;
}

// Both flags are brought up to date here, so a Restored event handled afterwards finds a visible
// window and does not lift the silence a second time.
void WindowHandler::restoreFromTray() {
    AppState& state = *engine_.state;
    if (onSilence_)
        onSilence_(false);
    engine_.platform->restoreWindow();
    state.hiddenInTray = false;
    state.visible = true;
}

// Returns true only if the window is closed on return. Without state.quitRequested it asks first,
// and an open question keeps a second one from being stacked on it. With the flag set it closes at
// once, without asking.
bool WindowHandler::requestClose() {
    AppState& state = *engine_.state;
    if (closed_)
        return true;
    if (!state.quitRequested) {
        if (!questions_.open())
            questions_.ask(StringId::ConfirmExit, platform::MessageBoxStyle::YesNoDefaultNo,
                           [this](platform::MessageBoxAnswer answer) {
                               if (answer == platform::MessageBoxAnswer::Yes)
                                   closeNow();
                           });
        return closed_;
    }
    closeNow();
    return true;
}

// Ends the program's window in a fixed order, and a second call has no effect. Setting exiting
// first keeps a Deactivated event during the teardown from switching the screen mode or saving it.
// Movie and popups go before the scenes shut down, and the window goes last.
void WindowHandler::closeNow() {
    if (closed_)
        return;
    engine_.state->exiting = true;
    if (engine_.movies)
        engine_.movies->stop();
    questions_.dropAll();
    popup_.reset();
    dialog_.reset();
    notice_.reset();
    engine_.scenes->shutdown();
    engine_.platform->destroyWindow();
    closed_ = true;
}

// Composes the screen without notice and badge, writes it to the save directory, then reports the
// result in a new notice. The notice must come after the file is written, or it would appear in
// its own picture.
void WindowHandler::takeScreenshot() {
    if (!engine_.display)
        return;
    // The picture is the game's (or the movie's): the notice of a shot just
    // before goes first, and the screen is composed without it.
    if (notice_)
        notice_->remove();
    std::optional<std::filesystem::path> file;
    {
        // leftOut lasts only to the end of this block, so its effect is over before the final
        // render puts the normal screen back.
        const PlayModeBadge::LeftOut leftOut(engine_.playModeBadge, engine_.display);
        engine_.display->render(false, false);
        file = writeScreenshot(engine_.display->screen(), engine_.saveDirectory, std::time(nullptr));
    }
    if (engine_.trace) {
        if (file)
            engine_.trace->event("screenshot", {file->string()});
        else
            engine_.trace->error("the screenshot could not be written in " +
                                 (engine_.saveDirectory / "screenshots").string());
    }
    if (file)
        showNotice({"スクリーンショットを保存しました", "screenshots/" + file->filename().string()});
    else
        showNotice({"スクリーンショットを保存できませんでした"});
    engine_.display->render(false, true);
}

// One notice object is created on first use and then reused, so a new message takes the place of
// the previous one.
void WindowHandler::showNotice(const std::vector<std::string>& lines) {
    if (!notice_)
        notice_ = std::make_unique<ProgramNotice>(PopupDrawing{engine_.layers, engine_.fonts});
    notice_->show(lines, engine_.clock->now());
}

// Tries the help file, then the HTML help, and stops at the first that opens. If the first exists
// but openUrl() fails, the loop still goes on to the second. The error_code overloads make a bad
// path count as missing instead of throwing. If neither opens, a notice says that the game has no
// help.
void WindowHandler::openHelp() {
    for (const char* name : {kHelpFile, kHtmlHelpFile}) {
        std::error_code error;
        const std::filesystem::path file = std::filesystem::absolute(engine_.gameDirectory / name, error);
        if (error || !std::filesystem::is_regular_file(file, error))
            continue;
        if (engine_.platform->openUrl(fileUrl(file))) {
            if (engine_.trace)
                engine_.trace->event("help", {"open", file.string()});
            return;
        }
    }
    if (engine_.trace)
        engine_.trace->event("help", {"none"});
    if (!notice_)
        notice_ = std::make_unique<ProgramNotice>(PopupDrawing{engine_.layers, engine_.fonts});
    notice_->show({"このゲームにはヘルプがありません"}, engine_.clock->now());
}

void WindowHandler::advanceNotice() {
    if (notice_)
        notice_->advance(engine_.clock->now());
}

void WindowHandler::dropNotice() {
    notice_.reset();
}

// Tells how many ticks the main loop may rest before this class needs attention again. The result
// is never 0.
RestTicks WindowHandler::restTicks() const {
    if (notice_ || modalOpen()) return 1;
    const std::uint32_t now = engine_.clock->now();
    // Unsigned subtraction stays right when the clock wraps: with now at 5 and the last check at
    // 0xFFFFFFFB, the difference is 10.
    const std::uint32_t sinceCheck = now - lastOutsideCheck_;
    // Whichever is due sooner wins. With 120 ticks left to the next pointer check and 45 until the
    // cursor may hide, the rest is 45. An overdue check gives 1 instead of a wrapped, huge value.
    RestTicks rest = sinceCheck < kOutsideCheckLatestTicks ? kOutsideCheckLatestTicks - sinceCheck : 1;
    if (const std::uint32_t left = engine_.clock->countdown(Countdown::CursorHide); left != 0)
        rest = std::min<RestTicks>(rest, left);
    return rest;
}

// Tells the scenes when the pointer has left the picture, where mouse events may no longer arrive.
// It sends the same state and motion as a left release, with coordinates beyond the picture's
// edge.
void WindowHandler::reportPointerOutside() {
    const std::uint32_t now = engine_.clock->now();
    if (now - lastOutsideCheck_ < kOutsideCheckTicks || modalOpen())
        return;
    // Stored before the position is read, so a failed read also waits out the full interval. While
    // a popup is open the time is left alone, and the check is made soon after it closes.
    lastOutsideCheck_ = now;
    int x = 0, y = 0;
    if (!engine_.platform->cursorPosition(x, y))
        return;
    // The right and lower edges are exclusive: 799, 599 is still inside, and 800, 599 is outside.
    if (x >= 0 && x < 800 && y >= 0 && y < 600)
        return;
    if (engine_.state->active)
        engine_.scenes->routeMouse(x, y, ButtonState::None, MouseMotion::Button);
}

void WindowHandler::restartCursorCountdown() {
    engine_.clock->setCountdown(Countdown::CursorHide, kCursorHideTicks);
}

// Shows the cursor while the countdown runs and hides it once that reaches 0, but only in full
// screen and without an overlay. After a mouse event restartCursorCountdown() must come first, or
// the old, expired countdown would leave the cursor hidden. cursorHidden_ limits platform calls to
// real changes.
void WindowHandler::updateCursor() {
    const bool fullScreen = engine_.platform->screenMode() == platform::ScreenMode::FullScreen;
    if (engine_.clock->countdown(Countdown::CursorHide) != 0) {
        if (cursorHidden_) {
            engine_.platform->setCursorVisible(true);
            cursorHidden_ = false;
        }
        return;
    }
    if (fullScreen && !cursorHidden_ && !engine_.scenes->overlay()) {
        engine_.platform->setCursorVisible(false);
        cursorHidden_ = true;
    }
}

} // namespace quilla
