#pragma once

#include "media/surface/Surface.h"

#include <cstdint>
#include <string_view>

namespace quilla {

struct Engine;
class Stage;
class StageHost;

// What the camera is doing; the numbers are those saved games and traces use.
enum class CameraMode {
    Idle = 0,
    VerticalScroll = 1,
    HorizontalScroll = 2,
    ScrollTo = 3,
    Panorama = 4,
    ZoomShake = 5,
    VerticalShake = 6,
    HorizontalShake = 7,
    RandomShake = 8,
    RotationShake = 9,
    Tilt = 10,
    ForegroundScroll = 11,
    EasedScroll = 12,
    BackgroundShake = 13,
};

// Moves the view over the stage without rebuilding it: scrolls of the
// background window (in a line, to a point, eased, or as an endless
// panorama), scrolls of the foreground, and shakes of the background or of
// the whole screen. One mode runs at a time; `advance` moves it once per
// pass. Every timing reads the game clock, never loop passes.
class Camera {
  public:
    Camera(Stage& stage, Engine& engine, StageHost& host);
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Starts a scroll, replacing whatever mode runs. Vertical scrolls use
    // only `y`, horizontal ones only `x`; `speed` is the eased scroll's
    // duration in ticks (its sign picks the easing). The record keeps the
    // target, so a save during the scroll stores where it is going.
    void startScroll(CameraMode mode, int x, int y, int speed);
    // The endless panorama: `bobPeriod` ticks for one vertical swing.
    void startPanorama(int bobPeriod, int speed);
    // A shake chosen by the first letter of `kind`; nothing while the
    // "screenEffect" setting is off.
    void startShake(std::string_view kind, int amplitude, int duration);
    // Asks the running mode to end at its next pass (scrolls jump to their
    // target, shakes restore the screen).
    void requestEnd() {
        if (mode_ != CameraMode::Idle) endRequested_ = true;
    }
    // Ends the running mode now: a scroll jumps to its target, the panorama
    // stays where it is, a shake restores the screen.
    void finish();
    // Drops the running mode where it is, without a jump or a redraw (a new
    // stage is being built).
    void stop();
    // One pass of the running mode.
    void advance();

    CameraMode mode() const { return mode_; }
    bool running() const { return mode_ != CameraMode::Idle; }
    bool shaking() const;

  private:
    std::uint32_t clock() const;
    bool clicked(bool windIgnoresClicks);
    bool intervalPassed(int interval);
    void end();
    void endScrollAtTarget();
    void moveTo(int x, int y);
    void advanceScroll();
    void advancePanorama();
    void advanceBackgroundShake();
    void advanceScreenShake();
    void drawScreenStep();
    void shiftSnapshot(int dx, int dy);
    void rotateSnapshot(int centreX, int centreY, double degrees);
    void present();
    void releaseScreen();

    Stage& stage_;
    Engine& engine_;
    StageHost& host_;

    CameraMode mode_ = CameraMode::Idle;
    int startX_ = 0, startY_ = 0, targetX_ = 0, targetY_ = 0;
    int speed_ = 0;
    int bobPeriod_ = 0;
    double amplitudeY_ = 0.0;
    int duration_ = 0;
    int steps_ = 0;
    std::uint32_t startTick_ = 0;
    std::int64_t lastDraw_ = -1;
    bool endRequested_ = false;

    // Whole-screen shakes: the screen as it was, a work picture, and the
    // screen drawn into when no display device exists.
    bool holdsScreen_ = false;
    Surface snapshot_;
    Surface work_;
    Surface ownScreen_;
};

} // namespace quilla
