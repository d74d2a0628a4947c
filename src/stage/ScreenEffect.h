#pragma once

#include "core/RestTicks.h"
#include "media/picture/PngCodec.h"
#include "media/surface/Surface.h"
#include "stage/EffectContext.h"
#include "stage/PictureSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quilla {

class Layer;

// The five values of `.effect` that made an effect.
struct EffectParameters {
    std::string name;
    std::string file;
    int count = -1;
    int speed = -1;
    int param = -1;
};

// Paces an effect: an update is due once at least `interval` ticks have
// passed since the last due one. The first update counts one tick.
class EffectTimer {
  public:
    // Ticks elapsed since the last due update, or 0 when this one is not due.
    int due(std::uint32_t tick, int interval);
    // Ticks from `tick` until an update is due.
    RestTicks rest(std::uint32_t tick, int interval) const;

  private:
    bool started_ = false;
    std::uint32_t last_ = 0;
};

// An animation over the stage, drawn into the effect layer (or, for a few,
// into the stage itself). The stage owns the one running effect, attaches it
// to its effect layer, calls update() once per pass and deletes it when it
// reports finished.
class ScreenEffect {
  public:
    ScreenEffect(const EffectContext& context, EffectParameters parameters);
    // Empties the layer and releases the surface put on it at attach time.
    virtual ~ScreenEffect();
    ScreenEffect(const ScreenEffect&) = delete;
    ScreenEffect& operator=(const ScreenEffect&) = delete;

    // Once per pass with the game clock's global tick count.
    virtual void update(std::uint32_t tick) { (void)tick; }
    // Ticks from `tick` until an update can change anything; the next tick
    // unless the effect keeps a pace of its own.
    virtual RestTicks restTicks(std::uint32_t tick) const {
        (void)tick;
        return 1;
    }
    Layer* layer() const { return layer_; }
    Layer* secondLayer() const { return second_; }
    // Particles fade and finish by themselves, a cut-in leaves early, the
    // crossing signal grows quiet.
    virtual void requestFadeOut() { fadeOutRequested_ = true; }
    bool fadeOutRequested() const { return fadeOutRequested_; }
    bool isFinished() const { return finished_; }
    bool hasContent() const { return content_; }
    void setContent(bool on);
    bool isVisible() const { return visible_; }
    void setVisible(bool on);

    // Whether `.stage` must leave the foreground where the effect put it.
    virtual bool keepsForegroundPosition() const { return false; }
    // Whether the effect positions the first standing picture, and where.
    virtual bool overridesFirstStand() const { return false; }
    virtual int firstStandPosition() const { return 0; }
    // True when a transition to a new stage starts, false after the swap.
    virtual void stageChanged(bool transitionStarted) { stageChanging_ = transitionStarted; }
    // Whether an `.effect` line repeating the running one starts it afresh,
    // and, when it would, whether the effect still asks to be kept.
    virtual bool recreateOnRepeat() const { return false; }
    virtual bool keepsOnRepeat() const { return false; }
    virtual std::string_view name() const { return "ScreenEffect"; }
    // Changes the number of particles without starting over; false for
    // effects that cannot.
    virtual bool setTargetCount(int count) {
        (void)count;
        return false;
    }

    const EffectParameters& parameters() const { return parameters_; }
    // Removal at the next stage swap (`.effect end`).
    void setEndsAtSwap() { endsAtSwap_ = true; }
    bool endsAtSwap() const { return endsAtSwap_; }

    // Remembers the layers; puts an own 800 x 600 surface on `layer` unless
    // it already has one.
    void attach(Layer& layer, Layer* second = nullptr);
    bool attached() const { return attached_; }

  protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // The surface the effect draws into: the effect layer's.
    Surface* target() const;
    // Marks `rect` of the effect layer changed (cut to the screen).
    void invalidate(const Rect& rect);
    void invalidateAll();
    int rand();
    int drawInterval() const;
    // A picture of the given archive, or none.
    std::unique_ptr<Surface> loadPicture(PictureKind kind, std::string_view name,
                                         AlphaMode alpha = AlphaMode::Keep) const;
    void setFinished() { finished_ = true; }
    bool stageChanging() const { return stageChanging_; }

    EffectContext context_;
    EffectParameters parameters_;

  private:
    Layer* layer_ = nullptr;
    Layer* second_ = nullptr;
    std::unique_ptr<Surface> own_;
    std::unique_ptr<Random> ownRandom_;
    bool content_ = true;
    bool visible_ = true;
    bool attached_ = false;
    bool fadeOutRequested_ = false;
    bool finished_ = false;
    bool stageChanging_ = false;
    bool endsAtSwap_ = false;
};

// Copies `rect` of `source` to (x, y) of `dest`, cutting both to their
// surfaces (Surface::Copy wants a destination point inside).
void copyClipped(Surface& dest, const Surface& source, Rect rect, int x, int y);

} // namespace quilla
