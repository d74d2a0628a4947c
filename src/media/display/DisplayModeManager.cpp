/*
 * Refuses full screen while the selected display mode is unusable, otherwise switches the platform
 * if its mode differs and then tells the listener. toggle and shutdown both go through
 * setScreenMode, so its warning, trace and listener apply to them too. The current mode is read
 * from the platform each time, not stored here.
 */
#include "media/display/DisplayModeManager.h"

#include "util/Trace.h"

namespace quilla {

namespace {
constexpr const char* kNoModeText =
    "サポートするグラフィックモードが存在しないため、フルスクリーンモードに変更することはできません";
constexpr const char* kNoModeTitle = "brelin";
} // namespace

void DisplayModeManager::selectModeByIndex(int index) {
    modeIndex_ = index;
    fullScreenPossible_ = platform_.displayModeUsable(index);
}

bool DisplayModeManager::setScreenMode(bool fullScreen) {
    if (fullScreen && !fullScreenPossible_) {
        if (warning_) {
            warning_(kNoModeTitle, kNoModeText);
        } else {
            platform_.showMessageBox(kNoModeTitle, kNoModeText, platform::MessageBoxStyle::Warning);
            if (trace_)
                trace_->event("box", {"nofullscreen", "ok"});
        }
        return false;
    }
    const auto mode = fullScreen ? platform::ScreenMode::FullScreen : platform::ScreenMode::Window;
    if (platform_.screenMode() != mode) {
        if (!platform_.setScreenMode(mode, fullScreen ? modeIndex_ : -1)) {
            if (trace_)
                trace_->error(fullScreen ? "full screen could not be entered" : "window mode could not be restored");
            return false;
        }
        if (trace_)
            trace_->event("screenMode", {fullScreen ? "full" : "window"});
    }
    // Also reached when the platform was already in the requested mode, so the listener may be
    // told the same mode twice.
    if (listener_)
        listener_(fullScreen);
    return true;
}

bool DisplayModeManager::toggle() {
    return setScreenMode(!fullScreen());
}

void DisplayModeManager::shutdown() {
    if (fullScreen())
        (void)setScreenMode(false);
}

} // namespace quilla
