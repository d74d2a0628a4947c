/*
 * Holds a current scene, at most one scheduled successor and at most one overlay. step() updates
 * the scene, then the overlay, and only afterwards carries out a scheduled switch, so a scene may
 * call schedule() from its own update without being destroyed there. Between two scenes there can
 * be passes with no current scene: input meant for it is then dropped, but a screen mode change is
 * kept until the next one has entered.
 */
#include "core/SceneManager.h"

#include "util/Trace.h"

#include <algorithm>

namespace quilla {

SceneManager::~SceneManager() { shutdown(); }

bool SceneManager::schedule(std::unique_ptr<Scene> scene) {
    // The first request wins: a later one is refused, and its scene is destroyed with the
    // parameter.
    if (next_ || !scene)
        return false;
    next_ = std::move(scene);
    return true;
}

bool SceneManager::openOverlay(std::unique_ptr<Overlay> overlay) {
    if (overlay_ || !overlay)
        return false;
    overlay_ = std::move(overlay);
    if (trace_)
        trace_->event("overlay", {"open", overlay_->typeName()});
    return true;
}

void SceneManager::destroyOverlay() {
    auto closing = std::move(overlay_); // cleared before it is destroyed
    if (trace_)
        trace_->event("overlay", {"closed", closing->typeName()});
    // Taken while the overlay still exists, but run after it is gone. Since overlay_ is already
    // empty by then, the scene or the action can open another overlay.
    auto action = closing->takeCloseAction();
    closing.reset();
    if (current_) {
        current_->onOverlayClosed();
        if (action)
            action(*current_);
    }
}

RestTicks SceneManager::restTicks() const {
    if (next_ || !current_) return 1;
    // The scene under an overlay still runs its passes.
    if (overlay_) return std::min(overlay_->restTicks(), current_->restTicks());
    return current_->restTicks();
}

bool SceneManager::step() {
    bool result = false;
    progressed_ = false;
    if (current_) {
        result = current_->update();
        progressed_ = current_ && current_->progressed();
    }
    if (overlay_) {
        overlay_->update();
        if (overlay_->finished()) {
            destroyOverlay();
            progressed_ = true;
        }
    }
    if (!next_)
        return result;
    // Leaving and entering take as many passes as they need.
    progressed_ = true;
    if (current_) {
        // True keeps the main loop going. The leaving scene still gets update() on each pass
        // before leave() is tried again.
        if (!current_->leave())
            return true;
        auto old = std::move(current_);
        old.reset();
    }
    if (next_->enter()) {
        current_ = std::move(next_);
        if (trace_)
            trace_->event("scene", {current_->typeName()});
        // Only the latest mode is kept: full screen and then window during the gap reach the new
        // scene as one call with false.
        if (untoldScreenMode_) {
            const bool fullScreen = *untoldScreenMode_;
            untoldScreenMode_.reset();
            tellScreenMode(fullScreen);
        }
    }
    return true;
}

void SceneManager::shutdown() {
    if (overlay_) {
        auto closing = std::move(overlay_);
        closing.reset();
    }
    if (next_) {
        auto pending = std::move(next_);
        pending.reset();
    }
    if (current_) {
        // Moved out first, so calls coming back during leave() find no scene. leave() runs once,
        // without waiting for a fade to end.
        auto ending = std::move(current_);
        (void)ending->leave();
        ending.reset();
    }
}

void SceneManager::routeMouse(int x, int y, ButtonState state, MouseMotion motion) {
    if (overlay_ && overlay_->onMouse(x, y, state, motion))
        return;
    if (current_)
        current_->onMouse(x, y, state, motion);
}

void SceneManager::routeWheel(int x, int y, int delta) {
    if (current_)
        current_->onWheel(x, y, delta);
}

void SceneManager::routeKeyDown(int key) {
    if (current_)
        current_->onKeyDown(key);
}

bool SceneManager::routePadChord(int key) {
    return current_ && current_->onPadChord(key);
}

void SceneManager::routeText(std::string_view text) {
    if (overlay_)
        (void)overlay_->onText(text);
}

void SceneManager::routeKeyUp(int key) {
    if (overlay_ && overlay_->onKeyUp(key))
        return;
    if (current_)
        current_->onKeyUp(key);
}

void SceneManager::routeMiddleButton() {
    if (current_)
        current_->onMiddleButton();
}

bool SceneManager::routeRightButton() {
    // The scene is asked before the overlay here, the reverse of routeMouse and routeKeyUp.
    if (current_ && current_->onRightButton())
        return true;
    return overlay_ && overlay_->onRightButton();
}

void SceneManager::routeScreenModeChanged(bool fullScreen) {
    if (!current_) {
        untoldScreenMode_ = fullScreen;
        return;
    }
    tellScreenMode(fullScreen);
}

// Needs a current scene; both callers make sure of one.
void SceneManager::tellScreenMode(bool fullScreen) {
    const char* mode = fullScreen ? "full" : "window";
    if (trace_)
        trace_->event("screenModeHeard", {current_->typeName(), mode});
    current_->onScreenModeChanged(fullScreen);
    if (overlay_) {
        if (trace_)
            trace_->event("screenModeHeard", {overlay_->typeName(), mode});
        overlay_->onScreenModeChanged(fullScreen);
    }
}

} // namespace quilla
