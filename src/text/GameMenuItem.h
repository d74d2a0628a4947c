#pragma once

#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "util/Rect.h"

#include <string_view>

namespace quilla {

class LayerList;
class TextPictures;

// One item of the corner game menu: its picture on a blended layer, an
// enlarged copy shown while the pointer is over it, and an opacity that
// fades towards 165 at rest and 255 under the pointer.
class GameMenuItem {
  public:
    static constexpr int kZ = 967100;
    static constexpr int kHoveredZ = 967110;
    static constexpr int kRestAlpha = 165;

    GameMenuItem() = default;
    ~GameMenuItem();
    GameMenuItem(const GameMenuItem&) = delete;
    GameMenuItem& operator=(const GameMenuItem&) = delete;

    // Loads `name` and puts its (hidden) layer at (x, y). Without the
    // picture the item has no layer and is never hit.
    void build(TextPictures& pictures, LayerList* layers, std::string_view name, int x, int y);
    void release();

    // Alpha 0, not hovered, at its place.
    void reset();
    void setShown(bool shown);
    // A disabled item never counts as hovered.
    void hover(bool on);
    // `ticks` of fading towards the rest or hover opacity.
    void fade(int ticks);
    bool hit(int x, int y) const { return hasLayer_ && rect_.contains(x, y); }
    // Whether fading has reached the rest or hover opacity.
    bool settled() const { return hovered_ ? alpha_ >= 255 : alpha_ == kRestAlpha; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool hovered() const { return hovered_; }
    int alpha() const { return alpha_; }
    bool hasLayer() const { return hasLayer_; }
    const Rect& rect() const { return rect_; }
    const Layer& layer() const { return layer_; }
    const Surface& picture() const { return picture_; }
    const Surface& large() const { return large_; }

  private:
    void place(bool large);

    LayerList* layers_ = nullptr;
    Surface picture_;
    Surface large_;
    Layer layer_;
    bool hasLayer_ = false;
    int x_ = 0, y_ = 0;
    int largeX_ = 0, largeY_ = 0;
    Rect rect_;
    bool hovered_ = false;
    int alpha_ = 0;
    bool enabled_ = true;
};

} // namespace quilla
