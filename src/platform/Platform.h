#pragma once

#include "platform/Events.h"
#include "util/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quilla::platform {

enum class MessageBoxStyle {
    Error,          // stop icon, OK
    Warning,        // exclamation icon, OK
    YesNo,          // question, Yes default
    YesNoDefaultNo, // question, No default
};

enum class MessageBoxAnswer { Ok, Yes, No };

enum class InstanceCheck {
    First,            // this copy is the only one
    OtherRaised,      // another copy runs and was asked to show its window
    OtherUser,        // another user's copy runs
    OtherUnreachable, // another copy runs but could not be reached
};

enum class ScreenMode { Window, FullScreen };

// How the picture is enlarged or shrunk to the window or screen: smooth
// (linear filtering, any factor) or sharp (nearest pixel, whole factors
// only where the output is at least the picture's size).
enum class Scaling { Smooth, Sharp };

struct DesktopInfo {
    int screenWidth = 0;
    int screenHeight = 0;
    int workAreaWidth = 0;  // usable area for a framed window
    int workAreaHeight = 0;
    int frameWidth = 0;     // border of a framed window on each side
    int captionHeight = 0;  // title bar height
};

// Everything the engine asks of the operating system and its window. The SDL
// backend serves the program; the headless backend serves tests and the
// runner. Text parameters are UTF-8.
class Platform {
public:
    virtual ~Platform() = default;

    // --- process ---
    // Checks that only one copy runs under `name`; a second copy asks the first
    // to show its window.
    virtual InstanceCheck claimSingleInstance(const std::string& name) = 0;
    // Shows a modal message box; without a window it has no owner.
    virtual MessageBoxAnswer showMessageBox(const std::string& title, const std::string& text,
                                            MessageBoxStyle style) = 0;
    // An answer decided in advance for the program's own message boxes (a
    // headless run's script). False when there is none: a player answers.
    virtual bool scriptedAnswer(MessageBoxAnswer& answer) = 0;
    // Opens a web address or a file with the desktop's handler. False when
    // there is none.
    virtual bool openUrl(const std::string& url) = 0;
    virtual DesktopInfo desktop() = 0;
    // The drawing and sound devices with their drivers, for the environment
    // report: (description, driver) pairs, UTF-8.
    virtual std::vector<std::pair<std::string, std::string>> videoDevices() = 0;
    virtual std::vector<std::pair<std::string, std::string>> soundDevices() = 0;
    // Sleeps the main thread (the headless backend does not sleep).
    virtual void sleepMilliseconds(int ms) = 0;
    // Blocks the main thread until an event is waiting or `timeoutMs` has
    // passed; a picture held back for the display's next refresh is shown
    // meanwhile. A rest of a tick or two may run its whole length, since
    // input is only acted on at the next pass. The headless backend returns
    // at once.
    virtual void waitForEvent(int timeoutMs) = 0;

    // --- window ---
    // Creates the window showing a width x height picture. False on failure.
    [[nodiscard]] virtual bool createWindow(const std::string& title, int width, int height) = 0;
    virtual void destroyWindow() = 0;
    virtual bool hasWindow() const = 0;
    // Switches between window and full screen. `displayMode` is -1 for the
    // desktop's own mode, else an index of the display's mode list. False when
    // the switch failed (nothing changed).
    [[nodiscard]] virtual bool setScreenMode(ScreenMode mode, int displayMode) = 0;
    virtual ScreenMode screenMode() const = 0;
    // True when `displayMode` names a usable full-screen mode.
    virtual bool displayModeUsable(int displayMode) = 0;
    // How the picture is scaled to the window from now on.
    virtual void setScaling(Scaling scaling) = 0;
    virtual void minimiseWindow() = 0;
    virtual void restoreWindow() = 0;
    virtual void raiseWindow() = 0;

    // Presents the 32-bit 0xAARRGGBB picture: only `rects` when `full` is
    // false, the whole picture otherwise. `pitch` counts pixels per row.
    virtual void present(const std::uint32_t* pixels, int width, int height, int pitch,
                         const std::vector<Rect>& rects, bool full) = 0;

    // --- input ---
    // Takes the next waiting event. False when none is waiting.
    virtual bool pollEvent(InputEvent& event) = 0;
    // Whether a key (virtual-key code) is held now.
    virtual bool keyHeld(int key) = 0;
    virtual void setCursorVisible(bool visible) = 0;
    // Pointer position in picture coordinates. False when unknown.
    virtual bool cursorPosition(int& x, int& y) = 0;
    // Moves the pointer to a point of the picture (keyboard navigation).
    virtual void warpCursor(int x, int y) = 0;
    // Text entry for dialogs (input method on).
    virtual void setTextInput(bool on) = 0;
    // Game controllers: when on, pads plugged in now or later give the
    // events of GamepadMapping; when off, pads are not even opened.
    virtual void setGamepadEnabled(bool on) = 0;

    // --- clipboard ---
    // Replaces the desktop clipboard's text (UTF-8).
    virtual void setClipboardText(const std::string& text) = 0;
};

} // namespace quilla::platform
