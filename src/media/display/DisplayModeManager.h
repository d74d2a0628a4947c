#pragma once

#include "platform/Platform.h"

#include <functional>
#include <string>

namespace quilla {

class Trace;

// Switches between window and full screen. Full screen is the desktop's own
// mode unless the settings name a display mode by index; when that mode is
// unusable, full screen is unavailable for the whole run.
class DisplayModeManager {
public:
    explicit DisplayModeManager(platform::Platform& platform, Trace* trace = nullptr)
        : platform_(platform), trace_(trace) {}

    // Uses display mode `index` for full screen instead of the desktop mode;
    // full screen becomes impossible when the platform cannot use it.
    void selectModeByIndex(int index);
    bool fullScreenPossible() const { return fullScreenPossible_; }
    bool fullScreen() const { return platform_.screenMode() == platform::ScreenMode::FullScreen; }

    // Switches the mode. Asking for full screen when it is impossible shows
    // the warning and returns false; a switch the platform refused returns
    // false and changes nothing.
    [[nodiscard]] bool setScreenMode(bool fullScreen);
    // Switches to the other mode; true once the switch succeeded (the caller
    // then stores the new mode in the settings).
    [[nodiscard]] bool toggle();
    // Back to a window at exit, so the desktop is left as it was.
    void shutdown();

    // Who shows the no-full-screen warning (title, text; UTF-8) once the
    // program draws its own boxes; without one the platform's box shows it.
    void setWarning(std::function<void(const std::string&, const std::string&)> warning) {
        warning_ = std::move(warning);
    }
    // Told after every switch that succeeded (whoever asked for it), with
    // the mode now in effect: the program passes it on to the scenes.
    void setListener(std::function<void(bool fullScreen)> listener) { listener_ = std::move(listener); }

private:
    std::function<void(const std::string&, const std::string&)> warning_;
    platform::Platform& platform_;
    Trace* trace_;
    int modeIndex_ = -1;
    bool fullScreenPossible_ = true;
    std::function<void(bool)> listener_;
};

} // namespace quilla
