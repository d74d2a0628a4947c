#pragma once

#include "core/RestTicks.h"
#include "media/layer/Layer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quilla {

class LayerList;
class Surface;

// A frame picture of an animated part and its place inside the picture it
// belongs to. The composition owns frames; animations point at them.
struct AnimationFrame {
    std::unique_ptr<Surface> picture;
    int x = 0;
    int y = 0;
};

// Layer depths of the animated parts of stage pictures.
namespace animationDepth {
constexpr int kStage = 920000;       // background and standing pictures
constexpr int kForegroundB = 940010; // the second foreground part
constexpr int kForegroundA = 940110; // the first foreground part
constexpr int kNoLayer = 999000;
} // namespace animationDepth

// One animated part of a stage picture, drawn on a layer of its own above the
// picture. The layer shows the current frame at the frame's place plus the
// picture's screen position, less the scroll offset of the background or the
// foreground the part moves with.
class Animation {
  public:
    Animation(std::string part, LayerList* layers, int depth);
    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Takes a frame of kind `kind` (the frame may be null: a kind without
    // usable pixels).
    virtual void addFrame(std::string_view kind, AnimationFrame* frame) = 0;
    void resetStart() { started_ = false; }
    // Shows the first picture of the animation; `now` is the global tick.
    virtual void start(std::uint32_t now) = 0;
    // Advances to `tick`.
    virtual void update(std::uint32_t tick) = 0;
    // Called once a script was added.
    virtual void finalise() {}
    // Ticks from `now` until an update can show another frame; the next
    // tick unless the animation keeps a clock of its own.
    virtual RestTicks restTicks(std::uint32_t now) const {
        (void)now;
        return 1;
    }

    // Places the layer on `frame` (hidden when there is none).
    void showFrame(AnimationFrame* frame);
    // Places the current frame again (after a move).
    void replace();
    void setBasePosition(int x, int y);
    void setBgOffset(int x, int y);
    void setFgOffset(int x, int y);
    // Paints the current frame, when shown, into `dest` where it appears on
    // the screen; `dest` itself lies on the screen at (originX, originY).
    void paintInto(Surface& dest, int originX = 0, int originY = 0) const;
    bool onForegroundLayer() const;
    int layerDepth() const;

    const std::string& part() const { return part_; }
    bool started() const { return started_; }
    bool layerShown() const;
    const Layer& layer() const { return layer_; }
    AnimationFrame* currentFrame() const { return current_; }

  protected:
    void hide();
    void markStarted() { started_ = true; }

  private:
    std::string part_;
    LayerList* layers_;
    Layer layer_;
    AnimationFrame* current_ = nullptr;
    int baseX_ = 0, baseY_ = 0;
    int bgOffsetX_ = 0, bgOffsetY_ = 0;
    int fgOffsetX_ = 0, fgOffsetY_ = 0;
    bool started_ = false;
};

} // namespace quilla
