#include "script/GameScene.h"

#include "core/Engine.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SceneManager.h"
#include "platform/Events.h"
#include "script/BacklogHooks.h"
#include "script/Command.h"
#include "script/GameRuntime.h"
#include "script/GameSound.h"
#include "script/ScriptSource.h"
#include "script/SeenPictureRegistry.h"
#include "script/VariableStore.h"
#include "script/VariableTracer.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

#include <cstdio>

namespace quilla {

namespace {

// The script archive, read with the script content phrase of the game's keys.
std::unique_ptr<ScriptSource> archiveScripts(Engine& engine) {
    if (!engine.archives) return std::make_unique<MemoryScriptSource>();
    return ArchiveScriptSource::ofGame(*engine.archives, engine.keys);
}

} // namespace

GameScene::GameScene(Engine& engine, GameSetup setup) : engine_(engine), setup_(std::move(setup)) {
    scripts_ = setup_.scripts ? std::move(setup_.scripts) : archiveScripts(engine_);
}

GameScene::~GameScene() {
    // The pool writes its read flags as the runtime goes; the installation's
    // data is written back with the game state.
    runtime_.reset();
    if (entered_) {
        if (engine_.systemVariables) (void)engine_.systemVariables->Save();
        if (engine_.seenPictures) (void)engine_.seenPictures->Save();
    }
}

bool GameScene::enter() {
    if (entered_) return true;
    if (!engine_.clock || !engine_.settings || !engine_.gameVariables || !engine_.systemVariables)
        return false; // the program builds these before any scene
    runtime_.reset();
    if (engine_.trace && !systemTracer_) {
        systemTracer_ = std::make_unique<VariableTracer>(*engine_.systemVariables, *engine_.trace);
        gameTracer_ = std::make_unique<VariableTracer>(*engine_.gameVariables, *engine_.trace);
    }
    CommandSet commands = CommandSet::standard();
    if (setup_.commands) setup_.commands(commands);
    runtime_ = std::make_unique<GameRuntime>(engine_, *scripts_, std::move(commands), setup_.hooks);

    std::string name = engine_.startScript.empty() ? std::string("test.sc") : engine_.startScript;
    if (!engine_.startLabel.empty()) name += "#" + engine_.startLabel;
    if (!runtime_->StartScript(name)) {
        // Retrying would only fail again every pass: give up and leave the
        // game as though the script had ended.
        const std::string what = "cannot start script " + sjis::toUtf8(name);
        std::fprintf(stderr, "quilla: %s\n", what.c_str());
        if (engine_.trace && engine_.trace->enabled()) engine_.trace->error(what);
        startFailed_ = true;
    }
    entered_ = true;
    return true;
}

bool GameScene::update() {
    progressed_ = false;
    skippingAhead_ = false;
    if (!runtime_) return false;
    if (!startFailed_ && !left_) runtime_->hooks().eachPass();
    const std::uint64_t commands = runtime_->commandsExecuted();
    const RunState state = runtime_->state();
    const bool goesOn = !startFailed_ && !left_ && runtime_->Step();
    progressed_ = runtime_->commandsExecuted() != commands || runtime_->state() != state;
    skippingAhead_ = progressed_ && runtime_->IsSkipping();
    if (goesOn) return true;
    leaveGame();
    return false;
}

RestTicks GameScene::restTicks() const {
    if (!runtime_ || startFailed_ || left_) return 1;
    return runtime_->restTicks();
}

bool GameScene::saveToFile(const SaveRequest& request) {
    return runtime_ && runtime_->hooks().saveGame(request);
}

bool GameScene::loadFromFile(const std::string& file) {
    return runtime_ && runtime_->hooks().loadGame(file);
}

void GameScene::leaveGame() {
    if (left_ || !engine_.gameVariables) return;
    SceneManager* scenes = engine_.scenes;
    if (scenes && scenes->next()) return; // something else already decided what follows
    left_ = true;
    if (engine_.trace) engine_.trace->event("end");
    VariableStore& game = *engine_.gameVariables;
    const auto exit = game.Get("exitFromEvent");
    game.Erase("exitFromEvent", Notify::Yes);
    const int route = exit && args::isNumber(*exit) ? args::toInt(*exit, -1) : -1;
    const bool toEvents = route >= 0 && route <= 4;
    if (!scenes || !engine_.scenesFactory) return;
    std::unique_ptr<Scene> next;
    if (toEvents) next = engine_.scenesFactory->makeEventList(route);
    // Without an event list to go back to, the title takes the player in.
    if (!next) next = engine_.scenesFactory->makeTitleMenu();
    (void)scenes->schedule(std::move(next));
}

bool GameScene::takesInput() const {
    return runtime_ && !left_ && !(engine_.scenes && engine_.scenes->overlay());
}

MessageHooks* GameScene::window() const {
    return runtime_ ? runtime_->hooks().messages() : nullptr;
}

void GameScene::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    if (!takesInput()) return;
    const bool press = motion == MouseMotion::Button &&
                       (state == ButtonState::Pressed || state == ButtonState::DoubleClick);
    MessageHooks* messages = window();
    // A press on a hidden panel only shows it again.
    if (press && messages && messages->panelHidden() && !runtime_->controlDisabled()) {
        messages->showPanel();
        return;
    }
    GameHooks& hooks = runtime_->hooks();
    BacklogHooks* backlog = hooks.backlog();
    const bool backlogShown = runtime_->backlogShown();
    // Moves reach the corner menu with the button up, even if it is held.
    const bool menuPressed = motion == MouseMotion::Move ? false : press;
    // From the moment the corner menu starts to open it lies over the
    // window's button strip: inside its area it sees the pointer first, and
    // a strip button under one of its items neither lights nor clicks.
    bool menuSaw = false;
    if (!runtime_->controlDisabled() && !backlogShown && hooks.menuCovers(x, y)) {
        menuSaw = true;
        if (hooks.menuPointer(x, y, menuPressed)) {
            if (messages) (void)messages->offerMouse(-1, -1, ButtonState::None);
            return;
        }
    }
    // While the backlog is shown the window's buttons are off and the
    // choices hidden: their widgets take nothing.
    if (messages && !backlogShown &&
        messages->offerMouse(x, y, motion == MouseMotion::Move ? ButtonState::None : state))
        return;
    if (motion == MouseMotion::Move) {
        // A held knob of the backlog's gauge follows the pointer; otherwise
        // the corner menu sees the move.
        if (backlog && backlogShown && backlog->pointerMoved(x, y)) return;
        if (!menuSaw && !runtime_->controlDisabled() && !backlogShown)
            (void)hooks.menuPointer(x, y, false);
        return;
    }
    if (!menuSaw && !runtime_->controlDisabled() && hooks.menuPointer(x, y, press)) return;
    if (backlog && runtime_->state() == RunState::Backlog) {
        if (press)
            backlog->press(x, y);
        else
            backlog->release();
        return;
    }
    if (press) runtime_->Click();
}

bool GameScene::onKeyDown(int key) {
    if (!takesInput()) return false;
    return runtime_->KeyDown(key);
}

bool GameScene::onPadChord(int key) {
    if (!takesInput() || key != 'H' || runtime_->state() != RunState::Backlog) return false;
    return runtime_->KeyDown(platform::vk::letter('R'));
}

bool GameScene::onKeyUp(int key) {
    if (!takesInput()) return false;
    MessageHooks* messages = window();
    return messages && messages->offerKeyUp(key);
}

void GameScene::onWheel(int x, int y, int delta) {
    if (takesInput()) runtime_->Wheel(delta);
}

bool GameScene::onMiddleButton() {
    return takesInput() && runtime_->KeyDown(platform::vk::Space);
}

bool GameScene::onRightButton() {
    // As Esc: consumed (no context menu) when it showed the panel or stopped
    // auto or skip.
    return takesInput() && runtime_->KeyDown(platform::vk::Escape);
}

void GameScene::onHiddenToTray() {
    if (runtime_) (void)runtime_->StopPlayMode();
}

void GameScene::systemCommand(std::string_view name) {
    if (!runtime_ || left_) return;
    const auto command = GameRuntime::SystemCommandNamed(name);
    if (!command) return;
    // A command from the menus first shows the stage being built at once
    // and ends a running scroll on its target.
    GameHooks& hooks = runtime_->hooks();
    (void)hooks.transitionPass(true);
    (void)hooks.cameraPass(true);
    runtime_->RunSystemCommand(*command);
}

void GameScene::addMenuItems(ContextMenu& menu) {
    if (runtime_) runtime_->hooks().addMenuItems(menu);
}

void GameScene::onTextSettingsChanged() {
    if (MessageHooks* messages = window()) messages->settingsChanged();
}

void GameScene::onOverlayClosed() {
    if (!runtime_) return;
    runtime_->setAdvanceRequested(false);
    runtime_->setBacklogRequested(false);
    runtime_->hooks().overlayClosed();
}

WidgetGroup* GameScene::widgets() {
    MessageHooks* messages = window();
    return messages ? messages->widgets() : nullptr;
}

bool GameScene::automationPoint(std::string_view what, std::string_view text, int& x, int& y) {
    MessageHooks* messages = window();
    return messages && messages->automationPoint(what, text, x, y);
}

namespace {
GameSound* soundOf(GameRuntime* runtime) {
    auto* host = runtime ? dynamic_cast<SoundHost*>(&runtime->hooks()) : nullptr;
    return host ? &host->gameSound() : nullptr;
}
} // namespace

void GameScene::onSoundSettingsChanged() {
    if (GameSound* sound = soundOf(runtime_.get())) sound->settingsChanged();
}

void GameScene::onSoundFinished(int place) {
    if (GameSound* sound = soundOf(runtime_.get())) sound->soundFinished(place);
}

} // namespace quilla
