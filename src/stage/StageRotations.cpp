/*
 * Turns the background or the first foreground picture, at once or over time. start() only stores
 * an animation; advance() derives the angle from the elapsed ticks and hands it to set(), which
 * records and draws it. finish() does not draw either: it moves the start tick back so that the
 * next advance() reaches the end.
 */
#include "stage/StageRotations.h"

#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "stage/Stage.h"
#include "stage/StageHost.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quilla {

StageRotations::StageRotations(Stage& stage, Engine& engine, StageHost& host)
    : stage_(stage), engine_(engine), host_(host) {}

std::uint32_t StageRotations::now() const {
    return engine_.clock ? engine_.clock->now() : 0;
}

void StageRotations::set(RotationTarget which, const Points& points, double angle) {
    const StageRotation stored{angle, points.destX, points.destY, points.sourceX, points.sourceY};
    SaveStateRecord& record = stage_.record();
    StageComposition* composition = stage_.current();
    if (which == RotationTarget::Background) {
        // Recorded even when there is no composition to draw on.
        record.setBgRotation(stored);
        if (composition)
            composition->rotateBackground(points.destX, points.destY, points.sourceX,
                                          points.sourceY, angle);
    } else {
        record.setFgRotation(stored);
        if (composition)
            composition->rotateForeground(points.destX, points.destY, points.sourceX,
                                          points.sourceY, angle);
    }
}

void StageRotations::start(RotationTarget which, const Points& points, double from, double to,
                           int direction, int duration) {
    Animation& a = at(which);
    a.points = points;
    a.from = from;
    a.to = to;
    a.duration = std::max(duration, 0);
    // The signed distance in the chosen direction: going the other way from
    // 0 to 90 degrees turns through -270 and still ends on 90.
    constexpr double kTurn = 2.0 * std::numbers::pi;
    double distance = to - from;
    if (direction >= 0 && distance < 0.0) distance += kTurn;
    if (direction < 0 && distance > 0.0) distance -= kTurn;
    // From 0 to pi/2 backwards over 300 ticks the distance is -3*pi/2 and the step -pi/200. With
    // duration 0 the step is unused: the first advance() draws the end angle.
    a.step = a.duration > 0 ? distance / a.duration : 0.0;
    a.startTick = now();
    a.running = true;
}

void StageRotations::finish(RotationTarget which) {
    Animation& a = at(which);
    // The subtraction may wrap below zero; the unsigned difference in advance() still gives at
    // least the duration.
    if (a.running) a.startTick = now() - static_cast<std::uint32_t>(a.duration);
}

void StageRotations::stop() {
    for (Animation& a : animations_)
        a.running = false;
}

void StageRotations::advance() {
    for (RotationTarget which : {RotationTarget::Background, RotationTarget::Foreground}) {
        Animation& a = at(which);
        if (!a.running) continue;
        if (host_.skipping()) finish(which);
        const std::uint32_t elapsed = now() - a.startTick;
        double angle = a.from + a.step * elapsed;
        if (elapsed >= static_cast<std::uint32_t>(a.duration)) {
            // Taken from `to` rather than the step, so a late pass cannot overshoot and rounding
            // leaves no error.
            angle = a.to;
            a.running = false;
        }
        set(which, a.points, angle);
    }
}

} // namespace quilla
