#pragma once

#include <cstdint>
#include <string>

namespace quilla {

// What the entry code, the main loop and the window handling share.
struct AppState {
    std::string title;            // string 103 (UTF-8 for the window)
    bool quitRequested = false;   // every pass posts a close request while set
    bool visible = true;          // false while minimised
    bool windowedUnavailable = false;
    bool hiddenInTray = false;    // hidden behind Backspace
    bool exiting = false;         // the player confirmed the exit
    bool active = true;           // the window is the active window
    bool controlHeld = false;     // Ctrl was down when the window was activated
    bool moviePlaying = false;
    bool fullScreenUnavailable = false; // "fullScreenMode" names an unusable mode
    std::uint32_t lastFullRefresh = 0;
};

} // namespace quilla
