#pragma once

#include "platform/Events.h"

#include <functional>

namespace quilla {

struct Engine;

// What the program's window does with the platform's events: routes pointer,
// wheel and keys to the overlay and the scenes, keeps the activation state,
// asks before closing and hides the cursor in full screen after a pause.
class WindowHandler {
public:
    explicit WindowHandler(Engine& engine) : engine_(engine) {}

    // Handles one event. False when the program must end now (the window was
    // closed or the platform quit).
    bool handle(const platform::InputEvent& event);
    // Called when a pump of the event queue starts: an activation and the
    // click that caused it arrive in the same pump.
    void beginPump() { activatedThisPump_ = false; }

    // The close request (close box, Alt+F4, the exit command, or the main
    // loop while quit is requested). Asks string 114 unless quit is already
    // requested. True when the window was closed.
    bool requestClose();
    bool closed() const { return closed_; }

    // Carries out a window command (menu item or accelerator).
    void runCommand(int id, bool fromMenu = false);

    // Backspace: hide the program (minimised and silent) until it is restored.
    void hideToTray();
    void restoreFromTray();

    // How sound is silenced (true) and restored (false) when the window is
    // hidden or minimised; the program connects it to the sound system.
    void setSilencer(std::function<void(bool)> silencer) { onSilence_ = std::move(silencer); }

    // Shows or hides the cursor: hidden in full screen once the countdown ran
    // out, unless an overlay is open.
    void updateCursor();

private:
    void restartCursorCountdown();
    void handleKeyUp(int key);
    void toggleScreenMode();
    void routeMouse(const platform::InputEvent& event);

    Engine& engine_;
    bool closed_ = false;
    bool cursorHidden_ = false;
    bool activatedThisPump_ = false;
    bool swallowingClick_ = false; // the click that activated the window
    std::function<void(bool)> onSilence_;
};

} // namespace quilla
