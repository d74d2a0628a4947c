#pragma once

#include "core/Scene.h"

#include <memory>
#include <optional>

namespace quilla {

class Trace;

// Holds the current scene, the one scheduled to follow it and at most one
// modal overlay, and runs them once per main-loop pass.
class SceneManager {
public:
    explicit SceneManager(Trace* trace = nullptr) : trace_(trace) {}
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    Scene* current() const { return current_.get(); }
    Scene* next() const { return next_.get(); }
    Overlay* overlay() const { return overlay_.get(); }

    // Schedules `scene` to follow the current one; refused (false, scene
    // destroyed) while another is already scheduled.
    bool schedule(std::unique_ptr<Scene> scene);
    // Opens an overlay; refused while one is open.
    bool openOverlay(std::unique_ptr<Overlay> overlay);

    // The scene step: the current scene's update, the overlay's update (and its
    // end), then a pending switch with leave and enter given as many passes as
    // they need. False only when nothing is left to run.
    bool step();
    // Whether the last step did something the next pass may continue at once:
    // the current scene progressed, an overlay closed, or a switch of scenes
    // is under way. False when the step only polled.
    bool progressed() const { return progressed_; }
    // Whether the current scene skips ahead with nothing over it.
    bool skippingAhead() const { return !overlay_ && !next_ && current_ && current_->skippingAhead(); }
    // Ticks from now until the scenes have something to do on their own: the
    // current scene's rest, or the next tick while an overlay is open or a
    // switch of scenes is under way.
    RestTicks restTicks() const;

    // Destroys the overlay, the next scene and the current scene in that
    // order, calling the current scene's leave once (its result ignored). Safe
    // to call twice.
    void shutdown();

    // --- input routing ---
    void routeMouse(int x, int y, ButtonState state, MouseMotion motion);
    void routeWheel(int x, int y, int delta);
    void routeKeyDown(int key);
    // True when the current scene gave the pad's Alt chord a meaning.
    bool routePadChord(int key);
    void routeKeyUp(int key);
    // Typed text goes to the overlay only.
    void routeText(std::string_view text);
    void routeMiddleButton();
    // True when the scene or the overlay consumed it; otherwise the caller
    // opens the context menu.
    bool routeRightButton();
    // The screen mode changed: the current scene hears of it, then the
    // overlay (every scene passes it on to the overlay above it, so the
    // manager that holds both does it). Before the first scene is current
    // (the start-up mode) the latest mode is kept and told to that scene
    // once it becomes current.
    void routeScreenModeChanged(bool fullScreen);

private:
    void destroyOverlay();
    void tellScreenMode(bool fullScreen);

    Trace* trace_;
    std::unique_ptr<Scene> current_;
    std::unique_ptr<Scene> next_;
    std::unique_ptr<Overlay> overlay_;
    std::optional<bool> untoldScreenMode_;
    bool progressed_ = false;
};

} // namespace quilla
