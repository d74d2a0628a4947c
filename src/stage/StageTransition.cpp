#include "stage/StageTransition.h"

#include "media/display/DisplayDevice.h"
#include "media/layer/LayerList.h"
#include "stage/Animation.h"
#include "stage/StageAnimations.h"
#include "stage/StageBuffers.h"

#include <vector>

namespace quilla {

namespace {
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Keeps layers out of a capture for its lifetime: those that float over
// transitions (the display shows them over each frame instead) and, for
// the old picture, the animation layers of the second foreground part. A
// plain store: the screen is not marked changed.
class HeldBack {
  public:
    enum class SecondForeground { Kept, Held };
    HeldBack(const LayerList& layers, SecondForeground foregroundB) {
        for (Layer* layer : layers.Layers())
            if (layer->enabled() &&
                (layer->overTransitions() || (foregroundB == SecondForeground::Held &&
                                              layer->z() == animationDepth::kForegroundB))) {
                layer->setEnabled(false);
                held_.push_back(layer);
            }
    }
    ~HeldBack() {
        for (Layer* layer : held_)
            layer->setEnabled(true);
    }
    HeldBack(const HeldBack&) = delete;
    HeldBack& operator=(const HeldBack&) = delete;

  private:
    std::vector<Layer*> held_;
};
} // namespace

StageTransition::StageTransition(LayerList& layers, StageBuffers& buffers, Layer& currentFrame,
                                 Layer& nextFrame, DisplayDevice* display)
    : layers_(layers), buffers_(buffers), currentFrame_(currentFrame), nextFrame_(nextFrame),
      display_(display), output_(display ? &display->screen() : &ownOutput_) {
    (void)old_.Create(kWidth, kHeight, 32);
    (void)new_.Create(kWidth, kHeight, 32);
    if (!display_) (void)ownOutput_.Create(kWidth, kHeight, 32);
}

StageTransition::~StageTransition() {
    if (runner_.running()) runner_.finish();
    ended();
}

void StageTransition::showNewPicture(bool shown) {
    // Flipping twice restores the buffers; the frame layers swap roles the
    // same way.
    buffers_.flip();
    layers_.SetShown(currentFrame_, !shown);
    layers_.SetShown(nextFrame_, shown);
    if (!hidden_) return;
    // A plain store: the layer leaves the capture without marking the
    // screen changed.
    if (shown) {
        hiddenWasEnabled_ = hidden_->enabled();
        hidden_->setEnabled(false);
    } else {
        hidden_->setEnabled(hiddenWasEnabled_);
    }
}

void StageTransition::composeOldPicture(CaptureArea area) {
    // The composition leaves out the animation layers of the background,
    // the stands and the first foreground part, but not those of the second
    // part: here they are held back too. The old stage's were painted into
    // its buffer, the new stage's belong to the new picture.
    const HeldBack held(layers_, HeldBack::SecondForeground::Held);
    compose(old_, area, AnimationLayers::Skip, SnapshotLayers::Skip);
}

void StageTransition::composeNewPicture(CaptureArea area) {
    const HeldBack held(layers_, HeldBack::SecondForeground::Kept);
    compose(new_, area, AnimationLayers::Include, SnapshotLayers::Include);
}

void StageTransition::compose(Surface& picture, CaptureArea area, AnimationLayers animation,
                              SnapshotLayers snapshot) {
    if (area == CaptureArea::Changed)
        (void)layers_.ComposeDirty(picture, animation, snapshot);
    else
        layers_.ComposeAll(picture, animation, snapshot);
}

bool StageTransition::begin(const StageAnimations* old, int method, int speed, int drawInterval,
                            Random* random, std::function<void()> interrupt) {
    using Pair = StageBuffers::Pair;
    if (old) {
        old->paintInto(buffers_.frontSurface(Pair::Main), animationDepth::kStage);
        for (Pair pair : {Pair::ForegroundA, Pair::ForegroundB}) {
            const Layer& layer = buffers_.frontLayer(pair);
            old->paintInto(buffers_.frontSurface(pair),
                           pair == Pair::ForegroundA ? animationDepth::kForegroundA
                                                     : animationDepth::kForegroundB,
                           layer.x(), layer.y());
        }
    }
    composeOldPicture(CaptureArea::Whole);
    showNewPicture(true);
    composeNewPicture(CaptureArea::Whole);
    showNewPicture(false);
    if (DirtyRegion* region = layers_.Region()) region->Clear();
    layers_.SetChanged(false);

    if (!runner_.start(method, speed, &old_, &new_, output_, drawInterval, random)) return false;
    if (display_) {
        // The screen still holds the picture composed before, floating
        // layers and all, and a method that draws only part of it at each
        // step would keep them there: their areas are the old picture's now.
        for (const Layer* layer : layers_.OverTransitions()) {
            const Rect area = layer->screenRect().intersect(old_.bounds());
            if (!area.empty()) (void)output_->Copy(old_, area, area.left, area.top);
        }
        display_->setTransitionRunning(true, std::move(interrupt));
        holdsDisplay_ = true;
    }
    return true;
}

bool StageTransition::pass(std::uint32_t clock, std::uint32_t now, bool finishNow) {
    if (!finishNow) {
        // Whatever drew since the last pass (the message window, notices) is
        // captured again in both pictures, only where it changed.
        if (DirtyRegion* region = layers_.Region(); region && layers_.NeedsRedraw()) {
            const DirtyRegion changed = *region;
            composeOldPicture(CaptureArea::Changed);
            showNewPicture(true);
            *region = changed;
            composeNewPicture(CaptureArea::Changed);
            showNewPicture(false);
            region->Clear();
            layers_.SetChanged(false);
        }
    }
    switch (runner_.step(clock, now, finishNow)) {
    case TransitionStep::Waiting:
        return true;
    case TransitionStep::Drew:
        if (display_) display_->repaint();
        return true;
    case TransitionStep::Idle:
    case TransitionStep::Ended:
        break;
    }
    ended();
    return false;
}

void StageTransition::finish() {
    runner_.finish();
    ended();
}

void StageTransition::ended() {
    if (!holdsDisplay_) return;
    holdsDisplay_ = false;
    display_->setTransitionRunning(false);
    // The output holds the new picture; the next render shows the whole
    // screen as the layers now compose it.
    layers_.Invalidate();
}

} // namespace quilla
