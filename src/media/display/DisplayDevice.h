#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <functional>

namespace quilla {

class LayerList;
class Surface;

// Moves the changed parts of the composed 800 x 600 screen surface to the
// window. Every frame the layer list composes its dirty rectangles into the
// screen surface; the device hands exactly those rectangles (or the whole
// picture when the region overflowed) to the platform.
class DisplayDevice {
public:
    DisplayDevice(platform::Platform& platform, LayerList& layers, Surface& screen)
        : platform_(platform), layers_(layers), screen_(screen) {}

    // Composes and, when `present`, shows the dirty parts; `forceFull` marks
    // the whole screen first. Nothing happens while a transition draws the
    // screen itself.
    void render(bool forceFull, bool present);
    // Shows the whole of `source` (the screen surface when none). While a
    // transition runs, the layers that float over it are shown on the
    // screen surface too, though the surface itself never keeps them.
    void repaint(const Surface* source = nullptr);
    // Shows one area of the screen surface as it stands, composing nothing
    // (a movie draws its pictures straight into the screen).
    void presentArea(const Rect& area);

    // A running transition presents by itself; rendering waits meanwhile.
    // `finish` completes it at once, for whatever must draw over the game
    // (a menu, a dialog, an overlay) before it would end.
    void setTransitionRunning(bool running, std::function<void()> finish = {}) {
        transitionRunning_ = running;
        finishTransition_ = running ? std::move(finish) : std::function<void()>();
    }
    bool transitionRunning() const { return transitionRunning_; }
    void finishTransition() {
        // A copy: finishing ends the transition, which replaces the function.
        if (auto finish = finishTransition_) finish();
        transitionRunning_ = false;
        finishTransition_ = {};
    }

    Surface& screen() { return screen_; }
    // Tick of the last whole-screen presentation (set by the owner's clock).
    void setTickSource(std::function<std::uint32_t()> ticks) { ticks_ = std::move(ticks); }
    std::uint32_t lastFullRepaint() const { return lastFullRepaint_; }

private:
    void presentWhole(const Surface& source);
    void presentOverTransition();

    platform::Platform& platform_;
    LayerList& layers_;
    Surface& screen_;
    bool transitionRunning_ = false;
    std::function<void()> finishTransition_;
    std::function<std::uint32_t()> ticks_;
    std::uint32_t lastFullRepaint_ = 0;
};

} // namespace quilla
