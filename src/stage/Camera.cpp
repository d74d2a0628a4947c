/*
 * Runs one camera movement at a time over the stage. A start method stores the start, target,
 * speed and start tick and sets the mode; advance then works out the position from the ticks
 * elapsed, so a late pass skips ahead instead of slowing the movement. Scrolls, the panorama and
 * the background shake move or draw the stage's pictures. Whole-screen shakes first copy the
 * screen, hold the display in its transition state and draw altered copies, so they must give the
 * screen back through releaseScreen before end resets the mode.
 */
#include "stage/Camera.h"

#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SystemParams.h"
#include "media/display/DisplayDevice.h"
#include "media/layer/LayerList.h"
#include "script/VariableStore.h"
#include "stage/Stage.h"
#include "stage/StageHost.h"
#include "util/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace quilla {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
// Shakes beyond this would move the whole picture off the screen.
constexpr int kMaxAmplitude = 299;

// Equal values give -1, which does no harm because the distance it is multiplied by is then 0.
int sign(int from, int to) {
    return from < to ? 1 : -1;
}

// The presented screen, or the camera's own when no display exists.
Surface& screenOf(Engine& engine, Surface& own) {
    return engine.display ? engine.display->screen() : own;
}

double radians(double degrees) {
    return degrees * 2.0 * std::numbers::pi / 360.0;
}

} // namespace

Camera::Camera(Stage& stage, Engine& engine, StageHost& host)
    : stage_(stage), engine_(engine), host_(host) {}

// A shake may still hold the display in its transition state.
Camera::~Camera() {
    releaseScreen();
}

// Ticks since the running mode started. The unsigned difference stays right when the tick counter
// wraps past its top.
std::uint32_t Camera::clock() const {
    const std::uint32_t now = engine_.clock ? engine_.clock->now() : 0;
    return now - startTick_;
}

// While the "Wind" variable exists, a scroll or panorama returns before takeClick, so the click is
// left for others to take.
bool Camera::clicked(bool windIgnoresClicks) {
    if (windIgnoresClicks && engine_.systemVariables && engine_.systemVariables->Has("Wind"))
        return false;
    return host_.takeClick();
}

// True when a new step is due, and then also notes the time, so it may be asked once per step. The
// value -1 lets the first pass draw at once. With an interval of 2, a step at tick 10 is followed
// by one at tick 12, not 11.
bool Camera::intervalPassed(int interval) {
    const std::int64_t now = clock();
    if (lastDraw_ != -1 && now - lastDraw_ < interval) return false;
    lastDraw_ = now;
    return true;
}

bool Camera::shaking() const {
    switch (mode_) {
    case CameraMode::ZoomShake:
    case CameraMode::VerticalShake:
    case CameraMode::HorizontalShake:
    case CameraMode::RandomShake:
    case CameraMode::RotationShake:
    case CameraMode::Tilt:
    case CameraMode::BackgroundShake:
        return true;
    default:
        return false;
    }
}

// Resets the mode but does not release the screen; a shake that holds it must call releaseScreen
// first.
void Camera::end() {
    mode_ = CameraMode::Idle;
    endRequested_ = false;
}

void Camera::stop() {
    releaseScreen();
    end();
}

void Camera::startScroll(CameraMode mode, int x, int y, int speed) {
    releaseScreen();
    const bool foreground = mode == CameraMode::ForegroundScroll;
    startX_ = foreground ? stage_.fgX() : stage_.bgX();
    startY_ = foreground ? stage_.fgY() : stage_.bgY();
    // The axis a straight scroll does not use gets its start as its target, so the jump at the end
    // leaves that axis alone.
    targetX_ = mode == CameraMode::VerticalScroll ? startX_ : x;
    targetY_ = mode == CameraMode::HorizontalScroll ? startY_ : y;
    speed_ = speed;
    endRequested_ = false;
    lastDraw_ = -1;
    startTick_ = engine_.clock ? engine_.clock->now() : 0;
    SaveStateRecord& record = stage_.record();
    if (foreground) {
        record.fgX = targetX_;
        record.fgY = targetY_;
    } else {
        record.bgX = targetX_;
        record.bgY = targetY_;
    }
    mode_ = mode;
}

void Camera::startPanorama(int bobPeriod, int speed) {
    releaseScreen();
    const StageComposition* composition = stage_.current();
    const int height =
        composition && composition->bgPicture() ? composition->bgPicture()->height() : kHeight;
    startX_ = stage_.bgX();
    startY_ = 0;
    bobPeriod_ = bobPeriod;
    speed_ = speed;
    // Half the height that does not fit on the screen. A picture 1000 high gives 200, so the view
    // swings between 0 and 400 around 200.
    amplitudeY_ = std::abs((height - kHeight) / 2);
    endRequested_ = false;
    lastDraw_ = -1;
    startTick_ = engine_.clock ? engine_.clock->now() : 0;
    stage_.record().bgX = startX_;
    stage_.record().bgY = static_cast<int>(amplitudeY_);
    mode_ = CameraMode::Panorama;
}

void Camera::startShake(std::string_view kind, int amplitude, int duration) {
    if (engine_.settings && !engine_.settings->screenEffect()) return;
    releaseScreen();
    const char first = kind.empty() ? '\0' : kind[0];
    switch (first) {
    case 'H':
    case 'h':
        mode_ = CameraMode::HorizontalShake;
        break;
    case 'V':
    case 'v':
        mode_ = CameraMode::VerticalShake;
        break;
    case 'Z':
    case 'z':
        mode_ = CameraMode::ZoomShake;
        break;
    case 'O':
    case 'o':
        mode_ = CameraMode::RotationShake;
        break;
    case 'T':
    case 't':
        mode_ = CameraMode::Tilt;
        break;
    default:
        // The sign of the duration picks the kind of shake here: 30 shakes the whole screen at
        // random, -30 shakes just the background, both for 30 ticks. Zero also picks the
        // background.
        mode_ = duration >= 1 ? CameraMode::RandomShake : CameraMode::BackgroundShake;
        break;
    }
    speed_ = std::clamp(amplitude, 0, kMaxAmplitude);
    duration_ = std::abs(duration);
    endRequested_ = false;
    lastDraw_ = -1;
    steps_ = 0;
    startTick_ = engine_.clock ? engine_.clock->now() : 0;
    host_.closeGameMenu();
    if (mode_ == CameraMode::BackgroundShake) return;

    // Whole-screen shakes draw into the presented screen themselves; the
    // layers are not composed over them meanwhile.
    DisplayDevice* display = engine_.display;
    Surface* screen = &ownScreen_;
    if (display) {
        // Any transition is completed and the layers are drawn before the copy is taken, so the
        // snapshot shows the current stage.
        display->finishTransition();
        display->render(false, false);
        screen = &display->screen();
    } else if (ownScreen_.Create(kWidth, kHeight, 32)) {
        stage_.layers().ComposeAll(ownScreen_, AnimationLayers::Include, SnapshotLayers::Skip);
    }
    // On failure the screen is not held yet, so resetting the mode is enough.
    if (!screen->valid() || !snapshot_.CopyFrom(*screen) || !work_.Create(kWidth, kHeight, 32)) {
        end();
        return;
    }
    holdsScreen_ = true;
    // The display can end the shake through this callback, which is why finish must cope with any
    // mode, Idle included.
    if (display) display->setTransitionRunning(true, [this] { finish(); });
}

void Camera::releaseScreen() {
    if (!holdsScreen_) return;
    // Cleared before the display is called, so a nested call returns at once.
    holdsScreen_ = false;
    if (engine_.display) engine_.display->setTransitionRunning(false);
    // The layers are composed again over the whole screen: the snapshot may
    // be older than what they hold now.
    stage_.layers().Invalidate();
}

void Camera::finish() {
    switch (mode_) {
    case CameraMode::Idle:
        return;
    case CameraMode::Panorama:
        end();
        return;
    case CameraMode::BackgroundShake:
        // The window goes to the place the stage already reports, so the redraw is forced to
        // replace the last shaken picture.
        stage_.moveBackground(stage_.bgX(), stage_.bgY(), BackgroundRedraw::Always);
        end();
        return;
    default:
        if (shaking()) {
            releaseScreen();
            end();
            return;
        }
        endScrollAtTarget();
        return;
    }
}

void Camera::endScrollAtTarget() {
    // moveTo looks at the mode to choose foreground or background, so the move must come before
    // end.
    moveTo(targetX_, targetY_);
    end();
}

void Camera::moveTo(int x, int y) {
    if (mode_ == CameraMode::ForegroundScroll)
        stage_.moveForeground(x, y);
    else
        stage_.moveBackground(x, y, BackgroundRedraw::WhenMoved);
}

void Camera::advance() {
    switch (mode_) {
    case CameraMode::Idle:
        return;
    case CameraMode::Panorama:
        advancePanorama();
        return;
    case CameraMode::BackgroundShake:
        advanceBackgroundShake();
        return;
    default:
        if (shaking())
            advanceScreenShake();
        else
            advanceScroll();
        return;
    }
}

void Camera::advanceScroll() {
    // Clicks and end requests are looked at after this check, so they take effect on the next pass
    // that draws.
    if (!intervalPassed(engine_.settings ? engine_.settings->scrollDrawInterval() : 2)) return;
    if (host_.skipping() || endRequested_ || clicked(true)) {
        endScrollAtTarget();
        return;
    }
    const std::int64_t t = clock();
    switch (mode_) {
    case CameraMode::VerticalScroll:
    case CameraMode::HorizontalScroll: {
        const bool vertical = mode_ == CameraMode::VerticalScroll;
        const int start = vertical ? startY_ : startX_;
        const int target = vertical ? targetY_ : targetX_;
        // The sign of the speed sets the direction, whatever the target. A
        // scroll that does not move, or moves away from its target, ends
        // there at once.
        const std::int64_t value = start + t * speed_ / 10;
        // Speed counts tenths of a pixel per tick. From 0 to 600 at speed 40, tick 25 gives 100
        // and tick 150 reaches the target. At speed -40 the first value, 0, is already below 600,
        // so the scroll jumps there at once.
        if (speed_ == 0 || (speed_ > 0 ? value >= target : value <= target)) {
            endScrollAtTarget();
            return;
        }
        if (vertical)
            moveTo(startX_, static_cast<int>(value));
        else
            moveTo(static_cast<int>(value), startY_);
        return;
    }
    case CameraMode::ScrollTo:
    case CameraMode::ForegroundScroll: {
        // The distance covered along the longer axis; the other axis follows in proportion. From
        // (0, 0) to (400, 200) at speed 20, tick 100 gives d = 200, half the way, so the view is
        // at (200, 100).
        const std::int64_t d = t * speed_ / 10;
        // Two ints can lie further apart than an int holds.
        const std::int64_t dx = std::abs(std::int64_t{targetX_} - startX_);
        const std::int64_t dy = std::abs(std::int64_t{targetY_} - startY_);
        const int sx = sign(startX_, targetX_), sy = sign(startY_, targetY_);
        // No distance or no forward speed: there is nothing to move through.
        if ((dx == 0 && dy == 0) || speed_ <= 0) {
            endScrollAtTarget();
            return;
        }
        double along = 0.0;
        std::int64_t x = 0, y = 0;
        // The divisor is never 0: dx is above dy here, and in the other branch dy is at least dx
        // while both being 0 was ruled out above.
        if (dx > dy) {
            along = static_cast<double>(d) / static_cast<double>(dx);
            x = startX_ + sx * d;
            y = static_cast<std::int64_t>(static_cast<double>(dy) * along * sy + startY_);
        } else {
            along = static_cast<double>(d) / static_cast<double>(dy);
            y = startY_ + sy * d;
            x = static_cast<std::int64_t>(static_cast<double>(dx) * along * sx + startX_);
        }
        // Below 1 the point lies between start and target, so it fits an int when narrowed.
        if (along >= 1.0) {
            endScrollAtTarget();
            return;
        }
        moveTo(static_cast<int>(x), static_cast<int>(y));
        return;
    }
    case CameraMode::EasedScroll: {
        const std::int64_t total = std::abs(static_cast<std::int64_t>(speed_));
        // A duration of 0 ends here, before the division.
        if (t >= total) {
            endScrollAtTarget();
            return;
        }
        // Halfway through, a positive duration has covered a quarter of the distance and a
        // negative one three quarters: from 0 to 400, that is 100 or 300.
        const double along = static_cast<double>(t) / static_cast<double>(total);
        // A positive duration starts slowly, a negative one fast.
        const double f = speed_ > 0 ? along * along : 1.0 - (1.0 - along) * (1.0 - along);
        // The point f of the way, worked in 64 bits: the distance between
        // two ints need not fit in one, the point between them does.
        const auto between = [f](int from, int to) {
            return static_cast<int>(from + static_cast<std::int64_t>(f * (double(to) - from)));
        };
        moveTo(between(startX_, targetX_), between(startY_, targetY_));
        return;
    }
    default:
        end();
        return;
    }
}

void Camera::advancePanorama() {
    if (!intervalPassed(engine_.settings ? engine_.settings->scrollDrawInterval() : 2)) return;
    if (host_.skipping() || endRequested_ || clicked(true)) {
        end();
        return;
    }
    const StageComposition* composition = stage_.current();
    const int width =
        composition && composition->bgPicture() ? composition->bgPicture()->width() : kWidth;
    // Ticks to travel one picture width. At 1600 wide and speed 20 this is 800: x runs up to 1598
    // past the start, then begins again. A speed above ten times the width also gives 0 and ends
    // the panorama.
    const std::int64_t period = speed_ == 0 ? 0 : std::abs(std::int64_t{width} * 10 / speed_);
    // No speed means no movement: the panorama ends where it is.
    if (period == 0) {
        end();
        return;
    }
    const std::int64_t t = clock();
    const std::int64_t x = startX_ + speed_ * (t % period) / 10;
    // Without a bob period the view stays at the middle height. With amplitude 200 and period 400,
    // y is 200 at tick 0, 400 at tick 100 and 0 at tick 300.
    double y = amplitudeY_;
    if (bobPeriod_ > 0)
        y += std::sin(2.0 * std::numbers::pi * static_cast<double>(t % bobPeriod_) / bobPeriod_) *
             amplitudeY_;
    stage_.movePanorama(static_cast<int>(x), static_cast<int>(y));
}

void Camera::advanceBackgroundShake() {
    // The end is tested before the draw interval, so the shake stops on the first pass after its
    // duration. Clicks do not end this one.
    const bool over = clock() >= static_cast<std::uint32_t>(duration_);
    if (host_.skipping() || endRequested_ || over) {
        stage_.moveBackground(stage_.bgX(), stage_.bgY(), BackgroundRedraw::Always);
        end();
        return;
    }
    if (!intervalPassed(engine_.settings ? engine_.settings->shakeDrawInterval() : 3)) return;
    static constexpr int kOffsets[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                           {0, 0}, {1, 0},   {-1, 1}, {0, 1}};
    // Two of the nine offsets are the rest position; without a random source the background stays
    // there.
    const int pick = engine_.random ? engine_.random->next() % 9 : 0;
    const int a = speed_;
    StageComposition* composition = stage_.current();
    if (!composition) return;
    // The picture is drawn at the negated window position: a window at 100 with offset -1 and
    // amplitude 5 puts it at -105.
    composition->drawBackgroundAt(-composition->bgWindowX() + kOffsets[pick][0] * a,
                                  -composition->bgWindowY() + kOffsets[pick][1] * a);
    stage_.mainLayerChanged();
    ++steps_;
}

void Camera::advanceScreenShake() {
    const bool over = clock() >= static_cast<std::uint32_t>(duration_);
    // The click is asked for last, so a shake ending for another reason does not use it up. This
    // holds even while "Wind" is set.
    if (host_.skipping() || endRequested_ || over || clicked(false)) {
        releaseScreen();
        end();
        return;
    }
    if (mode_ == CameraMode::Tilt) {
        if (!intervalPassed(engine_.settings ? engine_.settings->scrollDrawInterval() : 2)) return;
    } else if (!intervalPassed(engine_.settings ? engine_.settings->shakeDrawInterval() : 3)) {
        return;
    }
    // Steps are counted after drawing, because step 0 prepares the work picture.
    drawScreenStep();
    ++steps_;
    present();
}

void Camera::shiftSnapshot(int dx, int dy) {
    Surface& screen = screenOf(engine_, ownScreen_);
    // Clearing first keeps the previous step out of the uncovered strip. With dx = -10, columns 10
    // to 799 move to the left edge and the last ten stay black.
    screen.FillRect(0, 255); // opaque black
    // The part of the snapshot that stays on screen after the move.
    const Rect from{std::max(0, -dx), std::max(0, -dy), kWidth - std::max(0, dx),
                    kHeight - std::max(0, dy)};
    (void)screen.Copy(snapshot_, from, std::max(0, dx), std::max(0, dy));
}

void Camera::rotateSnapshot(int centreX, int centreY, double degrees) {
    Surface& screen = screenOf(engine_, ownScreen_);
    screen.Rotate(snapshot_, centreX, centreY, centreX, centreY, radians(degrees), kOpaqueBlack);
}

// Shifts, rotations and the zoom start from the untouched snapshot, so errors do not build up from
// step to step.
void Camera::drawScreenStep() {
    Surface& screen = screenOf(engine_, ownScreen_);
    const int a = speed_;
    const bool even = steps_ % 2 == 0;
    switch (mode_) {
    case CameraMode::ZoomShake:
        // The enlarged picture is made once and then alternates with the snapshot. The largest
        // amplitude, 299, still leaves a source area 202 wide and 2 high.
        if (steps_ == 0)
            work_.Stretch(snapshot_, Rect{a, a, kWidth - a, kHeight - a}, work_.bounds());
        (void)screen.Copy(even ? work_ : snapshot_, 0, 0);
        return;
    case CameraMode::VerticalShake:
        shiftSnapshot(0, even ? -a : a);
        return;
    case CameraMode::HorizontalShake:
        shiftSnapshot(even ? -a : a, 0);
        return;
    case CameraMode::RandomShake: {
        static constexpr int kMoves[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        // Eight values fold in pairs onto the four directions; without a random source each step
        // shifts left.
        const int pick = (engine_.random ? engine_.random->next() % 8 : 0) / 2;
        shiftSnapshot(kMoves[pick][0] * a, kMoves[pick][1] * a);
        return;
    }
    case CameraMode::RotationShake: {
        // The work picture carries the blend on: each step averages the newly rotated snapshot
        // into it, so earlier angles linger.
        if (steps_ == 0) (void)work_.Copy(snapshot_, 0, 0);
        // No amplitude: the picture stays still.
        const int r = engine_.random ? engine_.random->next() : 0;
        // With amplitude 10 and r = 27 this is 7 - 10, or -3 degrees.
        const double degrees = a > 0 ? std::fmod(r % (2 * a) - a, 180.0) : 0.0;
        rotateSnapshot(kWidth / 2, kHeight / 2, degrees);
        work_.AverageWith(screen);
        (void)screen.Copy(work_, 0, 0);
        return;
    }
    case CameraMode::Tilt: {
        // The angle grows by 1.25 degrees per tick and then holds at the amplitude: 30 is reached
        // after 24 ticks. An amplitude of 200 wraps at 180 and settles at 20. The top right corner
        // is the pivot.
        const double degrees =
            std::fmod(std::min(static_cast<double>(clock()) * 1.25, double(a)), 180.0);
        rotateSnapshot(kWidth - 1, 0, degrees);
        return;
    }
    default:
        return;
    }
}

void Camera::present() {
    if (engine_.display) engine_.display->repaint();
}

} // namespace quilla
