#pragma once

#include "media/surface/Surface.h"
#include "util/Rect.h"

#include <memory>

namespace quilla {

class LayerList;

// One picture on the screen: (part of) a surface at a position, drawn in the
// order of its z value. Its state changes through the LayerList, which keeps
// the dirty region in step; the setters here only store.
//
// A layer draws its owned surface if it has one, else its second surface,
// else its main surface. Main and second surfaces are borrowed; the owned one
// is deleted with the layer. A destroyed layer leaves its list by itself.
class Layer {
  public:
    Layer() = default;
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Surface* drawnSurface() const;
    bool hasSurface() const { return drawnSurface() != nullptr; }

    int z() const { return z_; }
    Surface* mainSurface() const { return main_; }
    Surface* secondSurface() const { return second_; }
    Surface* ownedSurface() const { return owned_.get(); }
    bool snapshotOnly() const { return snapshotOnly_; }
    // Drawn over a running transition in what the window shows, never into
    // the transition's pictures nor the screen surface (the engine's own
    // labels, which no picture taken of the game may hold).
    bool overTransitions() const { return overTransitions_; }
    bool enabled() const { return enabled_; }
    bool shown() const { return shown_; }
    bool blend() const { return blend_; }
    bool keyed() const { return keyed_; }
    int x() const { return x_; }
    int y() const { return y_; }
    const Rect& sourceRect() const { return sourceRect_; }
    int opacity() const { return opacity_; }
    // Position and size of the source rectangle on the screen.
    Rect screenRect() const {
        return {x_, y_, x_ + sourceRect_.width(), y_ + sourceRect_.height()};
    }
    LayerList* list() const { return list_; }

    // Plain stores; a layer in a list is changed through the list instead,
    // so that the screen is invalidated.
    void setMainSurface(Surface* surface) { main_ = surface; }
    void setSecondSurface(Surface* surface) { second_ = surface; }
    void setOwnedSurface(std::unique_ptr<Surface> surface) { owned_ = std::move(surface); }
    void setSnapshotOnly(bool on) { snapshotOnly_ = on; }
    void setOverTransitions(bool on) { overTransitions_ = on; }
    void setEnabled(bool on) { enabled_ = on; }
    void setKeyed(bool on) { keyed_ = on; }

    // Draws the layer's source rectangle at its position into `dest`:
    // a byte copy without blend, else a keyed copy or an opacity blend.
    void DrawInto(Surface& dest) const;
    // Draws only `part` of the source rectangle (in source coordinates) at
    // screen position (x, y).
    void DrawPartInto(Surface& dest, const Rect& part, int x, int y) const;

  private:
    friend class LayerList;

    int z_ = 10;
    Surface* main_ = nullptr;
    Surface* second_ = nullptr;
    std::unique_ptr<Surface> owned_;
    bool snapshotOnly_ = false;
    bool overTransitions_ = false;
    bool enabled_ = true;
    bool shown_ = false;
    bool blend_ = false;
    bool keyed_ = false;
    int x_ = 0;
    int y_ = 0;
    Rect sourceRect_;
    int opacity_ = 256; // fully opaque until first set
    LayerList* list_ = nullptr;
};

} // namespace quilla
