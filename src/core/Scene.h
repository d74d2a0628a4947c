#pragma once

#include "core/RestTicks.h"

#include <functional>
#include <string>
#include <string_view>

namespace quilla {

class WidgetGroup;
class Surface;
class ContextMenu;
enum class VariableScope;

// Mouse button state as scenes receive it.
enum class ButtonState { None = 0, Pressed = 1, DoubleClick = 2 };
// Whether a mouse event is a move or a button event.
enum class MouseMotion { Button = 0, Move = 1 };

// A full-screen scene: the title menu, the game, the extras. The scene manager
// owns it and calls these operations; every one has a harmless default so a
// scene implements only what it uses.
class Scene {
public:
    virtual ~Scene() = default;

    // --- per pass ---
    // Once per main-loop pass while current. False ends the main loop unless
    // a next scene is scheduled.
    virtual bool update() { return false; }
    // Once per pass until it returns true (fade in, loading).
    virtual bool enter() { return true; }
    // Once per pass until it returns true (fade out).
    virtual bool leave() { return true; }
    // Whether the last update moved on in a way the next pass may continue
    // at once (a script command ran). A scene that only polls the clock and
    // waits for input says false, and the main loop then rests until the
    // next tick or event.
    virtual bool progressed() const { return false; }
    // Whether the last update moved on while the player skips: the loop
    // then runs the next pass at once instead of pausing between passes.
    virtual bool skippingAhead() const { return false; }
    // Ticks from now until the scene has something to do on its own (see
    // RestTicks). The default wakes the loop at every tick.
    virtual RestTicks restTicks() const { return 1; }

    // --- input (coordinates in the 800 x 600 picture) ---
    virtual void onButtonClicked(std::string_view name) {}
    virtual void onWheel(int x, int y, int delta) {}
    virtual void onMouse(int x, int y, ButtonState state, MouseMotion motion) {}
    virtual bool onMiddleButton() { return false; }
    // True when the scene handled it and no context menu opens.
    virtual bool onRightButton() { return false; }
    virtual bool onKeyDown(int key) { return true; }
    virtual bool onKeyUp(int key) { return true; }
    // A game controller's button that stands for an Alt chord (X is Alt+H),
    // offered before the window's accelerator takes it. True when the scene
    // gives the button a meaning of its own at this moment.
    virtual bool onPadChord(int key) { return false; }
    virtual void onHiddenToTray() {}
    virtual void onActivated(bool active) {}
    virtual void onWindowMoved(int x, int y) {}
    virtual void onScreenModeChanged(bool fullScreen) {}

    // --- notifications ---
    virtual void onTextSettingsChanged() {}
    virtual void onSoundSettingsChanged() {}
    virtual void onOtherSettingsChanged() {}
    virtual void onVariableSet(VariableScope scope, std::string_view name, std::string_view value) {}
    virtual void onVariableErased(VariableScope scope, std::string_view name) {}
    virtual void onSoundFinished(int place) {}
    virtual void onOverlayClosed() {}
    virtual void onOverlayRequest(int request) {}
    virtual void onBacklogOpened() {}
    virtual void onBacklogClosed() {}
    virtual void onScriptExec(std::string_view name, std::string_view arguments) {}
    virtual void onScreenFilled() {}

    // --- saving and loading ---
    // What the save screen hands the scene when the player saved: the save
    // file, its thumbnail file, the comment (Shift-JIS) and the thumbnail
    // picture (none when the screen could not give one).
    struct SaveRequest {
        std::string file;
        std::string thumbnailFile;
        std::string comment;
        const Surface* thumbnail = nullptr;
        // The newest backlog entries written; -1 writes them all.
        int backlogLimit = -1;
    };
    virtual bool saveToFile(const SaveRequest& request) { return true; }
    // Loads a game, or (in launchers) takes the chosen file name.
    virtual bool loadFromFile(const std::string& file) { return true; }

    // --- commands and menus ---
    // A system command by name: "auto", "skip", "qsave", "save", "load",
    // "config", "hideMessage".
    virtual void systemCommand(std::string_view name) {}
    // Adds the scene's own items to the context menu.
    virtual void addMenuItems(ContextMenu& menu) {}
    // Runs a context-menu command id the scene added.
    virtual void menuCommand(int id) {}
    // Leaves the game for the title menu or the event list (the window's
    // return-to-menu command, after the player confirmed it).
    virtual void leaveGame() {}

    // The scene's widgets, or none.
    virtual WidgetGroup* widgets() { return nullptr; }
    // Where a click does `what`, for automation (the headless runner):
    // "advance" (a neutral point of the message text) or "choice" (the
    // choice labelled `text`, UTF-8). False when there is no such place.
    virtual bool automationPoint(std::string_view what, std::string_view text, int& x, int& y) {
        return false;
    }
    // The type name, as the trace shows scene switches.
    virtual std::string_view typeName() const { return "scene"; }
};

// A modal overlay (save/load or configuration screen) above the current
// scene, taking its input first.
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual bool onMouse(int x, int y, ButtonState state, MouseMotion motion) = 0;
    virtual bool onRightButton() = 0;
    virtual bool onKeyUp(int key) = 0;
    virtual void update() = 0;
    virtual bool finished() const = 0;
    virtual void onScreenModeChanged(bool fullScreen) = 0;
    virtual std::string_view typeName() const = 0;
    // Text typed while the overlay is open (UTF-8, from the keyboard or the
    // input method); true when it took it.
    virtual bool onText(std::string_view text) { return false; }
    // What the player chose (a save, a load), carried out on the current
    // scene once the overlay is gone and the scene has heard of it. None by
    // default.
    virtual std::function<void(Scene&)> takeCloseAction() { return {}; }
    // Ticks from now until the overlay moves on its own; the next tick
    // unless it knows better.
    virtual RestTicks restTicks() const { return 1; }
};

} // namespace quilla
