#pragma once

#include "media/layer/LayerList.h"
#include "media/surface/Surface.h"
#include "stage/TransitionRunner.h"

#include <cstdint>
#include <functional>

namespace quilla {

class DisplayDevice;
class Layer;
class Random;
class StageAnimations;
class StageBuffers;

// Shows a stage change through a transition: captures the screen as it is
// (the front stage buffers) and as it will be (the back buffers with the
// next frame), runs the transition into the display's screen surface and
// presents each drawn step. While it runs the display composes nothing, so
// the transition owns the screen until it ends.
class StageTransition {
  public:
    // `display` may be missing (tests, tools): the transition then draws
    // into a surface of its own.
    StageTransition(LayerList& layers, StageBuffers& buffers, Layer& currentFrame,
                    Layer& nextFrame, DisplayDevice* display);
    // A transition still running ends here, so that the display draws again.
    ~StageTransition();
    StageTransition(const StageTransition&) = delete;
    StageTransition& operator=(const StageTransition&) = delete;

    TransitionRunner& runner() { return runner_; }
    // A layer left out of the new picture (an effect that ends at this stage
    // change); none to leave out nothing.
    void setHiddenInNewPicture(Layer* layer) { hidden_ = layer; }
    bool running() const { return runner_.running(); }

    // Paints the old stage's animations into the front buffers (they belong
    // to the old picture; `old` is then released by the caller), captures
    // both pictures and starts the transition. False when it cannot start
    // (the stage is then swapped at once).
    // `interrupt` is what the display calls to complete the transition when
    // something must draw over it.
    [[nodiscard]] bool begin(const StageAnimations* old, int method, int speed, int drawInterval,
                             Random* random, std::function<void()> interrupt = {});
    // One pass while it runs: re-captures what changed on the screen, then
    // steps. True while it still runs.
    bool pass(std::uint32_t clock, std::uint32_t now, bool finishNow);
    // Ends it now with the whole new picture.
    void finish();

    const Surface& oldCapture() const { return old_; }
    const Surface& newCapture() const { return new_; }
    const Surface& output() const { return *output_; }

  private:
    // Renders the old picture from the front buffers without any animation
    // layer, over the whole screen or only in the display's changed
    // rectangles.
    enum class CaptureArea { Whole, Changed };
    void composeOldPicture(CaptureArea area);
    // Renders the new picture (the back buffers are shown meanwhile), over
    // the whole screen or only in the changed rectangles.
    void composeNewPicture(CaptureArea area);
    void compose(Surface& picture, CaptureArea area, AnimationLayers animation,
                 SnapshotLayers snapshot);
    void showNewPicture(bool shown);
    void ended();

    LayerList& layers_;
    StageBuffers& buffers_;
    Layer& currentFrame_;
    Layer& nextFrame_;
    DisplayDevice* display_;
    Surface old_;
    Surface new_;
    Surface ownOutput_;
    Surface* output_;
    TransitionRunner runner_;
    // Whether the display waits for this transition (it is then told when
    // the transition ends).
    bool holdsDisplay_ = false;
    Layer* hidden_ = nullptr;
    bool hiddenWasEnabled_ = false;
};

} // namespace quilla
