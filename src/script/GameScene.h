#pragma once

#include "core/Scene.h"
#include "script/CommandRegistry.h"

#include <functional>
#include <memory>
#include <string_view>

namespace quilla {

struct Engine;
class GameHooks;
class GameRuntime;
class MessageHooks;
class ScriptSource;
class VariableTracer;

// What the program's assembly of a play plugs into a game: the subsystems'
// command classes in place of the placeholders, the hooks the interpreter
// calls into (required), and (tests, tools) another source of scripts than
// the script archive.
struct GameSetup {
    std::function<void(CommandSet&)> commands;
    std::function<std::unique_ptr<GameHooks>(GameRuntime&)> hooks;
    std::unique_ptr<ScriptSource> scripts;
};

// The scene in which the story is played: entering it builds the game runtime
// and starts the start script, every pass runs one interpreter step, and when
// the script ends it schedules the event list (when a replayed event asked
// for it through "exitFromEvent") or the title menu.
class GameScene : public Scene {
  public:
    GameScene(Engine& engine, GameSetup setup);
    ~GameScene() override;

    bool enter() override;
    bool update() override;
    // A command ran or the interpreter's state moved in the last update.
    bool progressed() const override { return progressed_; }
    bool skippingAhead() const override { return skippingAhead_; }
    RestTicks restTicks() const override;
    void onMouse(int x, int y, ButtonState state, MouseMotion motion) override;
    bool onKeyDown(int key) override;
    // The pad's X in the backlog view asks to go back, as R does (its Alt+H
    // hides nothing there).
    bool onPadChord(int key) override;
    // The player's input as the game reads it: widgets first, then the
    // interpreter's click, key and wheel rules.
    bool onKeyUp(int key) override;
    void onWheel(int x, int y, int delta) override;
    bool onMiddleButton() override;
    bool onRightButton() override;
    void onHiddenToTray() override;
    void systemCommand(std::string_view name) override;
    void addMenuItems(ContextMenu& menu) override;
    void onTextSettingsChanged() override;
    // Input given while the overlay was open is dropped with it.
    void onOverlayClosed() override;
    // The save screen's choices, carried out by the game's hooks.
    bool saveToFile(const SaveRequest& request) override;
    bool loadFromFile(const std::string& file) override;
    WidgetGroup* widgets() override;
    bool automationPoint(std::string_view what, std::string_view text, int& x, int& y) override;
    std::string_view typeName() const override { return "game"; }
    // The game's sounds hear of a sound that ended and of new sound settings.
    void onSoundSettingsChanged() override;
    void onSoundFinished(int place) override;
    // Schedules what follows the game: the event list of a replayed event's
    // route ("exitFromEvent" 0 to 4, which is deleted), or the title menu.
    // Nothing happens while another scene is already scheduled. Used when the
    // script ends and by the window's return-to-menu command.
    void leaveGame() override;

    // The game state; none before entering.
    GameRuntime* runtime() const { return runtime_.get(); }

  private:
    bool takesInput() const;
    MessageHooks* window() const;

    Engine& engine_;
    GameSetup setup_;
    bool progressed_ = false;
    bool skippingAhead_ = false;
    std::unique_ptr<ScriptSource> scripts_;
    std::unique_ptr<VariableTracer> systemTracer_;
    std::unique_ptr<VariableTracer> gameTracer_;
    std::unique_ptr<GameRuntime> runtime_;
    bool entered_ = false;
    bool startFailed_ = false;
    bool left_ = false;
};

} // namespace quilla
