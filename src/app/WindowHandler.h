#pragma once

#include "app/QuestionBoxes.h"
#include "core/RestTicks.h"
#include "platform/Events.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quilla {

struct Engine;
class PopupMenu;
class ProgramNotice;
class VersionDialog;

// What the program's window does with the platform's events: routes pointer,
// wheel and keys to the overlay and the scenes, keeps the activation state,
// asks before closing and hides the cursor in full screen after a pause.
class WindowHandler {
public:
    explicit WindowHandler(Engine& engine);
    ~WindowHandler();

    // Handles one event. False when the program must end now (the window was
    // closed or the platform quit).
    bool handle(const platform::InputEvent& event);
    // Called when a pump of the event queue starts: an activation and the
    // click that caused it arrive in the same pump.
    // A scripted answer waiting on the platform (headless runs) answers the
    // open question box here, once the box has been on the screen for a pass.
    void beginPump();

    // The close request (close box, Alt+F4, the exit command, or the main
    // loop while quit is requested). Asks string 114 unless quit is already
    // requested; the window closes when the answer is Yes. True when the
    // window was closed now.
    bool requestClose();
    bool closed() const { return closed_; }

    // The context menu at a point of the picture (right button or Apps key).
    void openContextMenu(int x, int y);
    // A popup (context menu or version dialog) is open: it takes every event
    // and the scenes stand still, as under the platform's modal menu loop.
    bool modalOpen() const { return popup_ != nullptr || dialog_ != nullptr || questions_.open(); }

    // The program's message boxes (drawn over the picture, modal like the
    // popups).
    QuestionBoxes& questions() { return questions_; }
    // The open context menu, or none.
    const PopupMenu* popup() const { return popup_.get(); }
    // Closes the window without asking (a start-up question answered No).
    void closeNow();

    // Carries out a window command (menu item or accelerator).
    void runCommand(int id, bool fromMenu = false);

    // Backspace: hide the program (minimised and silent) until it is restored.
    void hideToTray();
    void restoreFromTray();

    // How sound is silenced (true) and restored (false) when the window is
    // hidden or minimised; the program connects it to the sound system.
    void setSilencer(std::function<void(bool)> silencer) { onSilence_ = std::move(silencer); }
    // What the V key does (reading the game aloud on or off); the program
    // connects it.
    void setReadAloudToggle(std::function<void()> toggle) { onReadAloudToggle_ = std::move(toggle); }

    // About every 100 ms (200 ms at most while the loop rests): while the
    // pointer is outside the picture, the scenes get a plain mouse event
    // there so they can drop hover effects.
    void reportPointerOutside();

    // Shows or hides the cursor: hidden in full screen once the countdown ran
    // out, unless an overlay is open.
    void updateCursor();

    // The program's notice (a screenshot was saved) fades with the clock;
    // called every pass.
    void advanceNotice();
    // Shows the notice with these lines (UTF-8), replacing one shown.
    void showNotice(const std::vector<std::string>& lines);
    // Takes the notice off the screen for good (the layers are going away).
    void dropNotice();
    const ProgramNotice* notice() const { return notice_.get(); }

    // Ticks from now until the window has something to do on its own: the
    // notice's fade, the cursor's countdown, the pointer check, or any tick
    // while a menu or dialog is open.
    RestTicks restTicks() const;

private:
    void restartCursorCountdown();
    void handleKeyUp(int key);
    void toggleScreenMode();
    // F12: the composed picture into the save directory's screenshots folder.
    void takeScreenshot();
    // F1: the game's help file, else its HTML help, else a notice.
    void openHelp();
    // Gives the event to an open popup. True when the popup took it.
    bool handleModal(const platform::InputEvent& event);
    void routeMouse(const platform::InputEvent& event);

    // The pointer is checked for being outside the picture at the first
    // pass this long after the last check, and a resting loop wakes for it
    // at the latest after twice that: a rest that ends for anything else
    // (the wait mark's next frame) does the check on the way.
    static constexpr std::uint32_t kOutsideCheckTicks = 10;
    static constexpr std::uint32_t kOutsideCheckLatestTicks = 2 * kOutsideCheckTicks;

    Engine& engine_;
    bool closed_ = false;
    bool cursorHidden_ = false;
    bool activatedThisPump_ = false;
    bool swallowingClick_ = false; // the click that activated the window
    std::bitset<256> windowKeys_;   // pressed for a window command, not yet released
    std::function<void(bool)> onSilence_;
    std::function<void()> onReadAloudToggle_;
    std::uint32_t lastOutsideCheck_ = 0;
    std::unique_ptr<PopupMenu> popup_;
    std::unique_ptr<VersionDialog> dialog_;
    // Made at the first screenshot: the layers exist only after start-up.
    std::unique_ptr<ProgramNotice> notice_;
    QuestionBoxes questions_;
};

} // namespace quilla
