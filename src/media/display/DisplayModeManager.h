#pragma once

#include "platform/Platform.h"

namespace quilla {

class SystemParams;
class Trace;

// Switches between window and full screen. Full screen is the desktop's own
// mode unless the settings name a display mode by index; when that mode is
// unusable, full screen is unavailable for the whole run.
class DisplayModeManager {
public:
    DisplayModeManager(platform::Platform& platform, SystemParams& settings, Trace* trace = nullptr)
        : platform_(platform), settings_(settings), trace_(trace) {}

    // Uses display mode `index` for full screen instead of the desktop mode;
    // full screen becomes impossible when the platform cannot use it.
    void selectModeByIndex(int index);
    bool fullScreenPossible() const { return fullScreenPossible_; }
    bool fullScreen() const { return platform_.screenMode() == platform::ScreenMode::FullScreen; }

    // Switches the mode. Asking for full screen when it is impossible shows
    // the warning and returns false; a switch the platform refused returns
    // false and changes nothing.
    [[nodiscard]] bool setScreenMode(bool fullScreen);
    // Switches to the other mode and stores it in the settings once the
    // switch succeeded.
    bool toggle();
    // Back to a window at exit, so the desktop is left as it was.
    void shutdown();

private:
    platform::Platform& platform_;
    SystemParams& settings_;
    Trace* trace_;
    int modeIndex_ = -1;
    bool fullScreenPossible_ = true;
};

} // namespace quilla
