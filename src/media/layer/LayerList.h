#pragma once

#include "media/layer/DirtyRegion.h"
#include "media/layer/Layer.h"

#include <vector>

namespace quilla {

// Whether an unchanged position is applied (and invalidated) again.
enum class Force { No, Yes };
// Whether a composition includes the picture-animation layers (z 920000 and
// 940110).
enum class AnimationLayers { Skip, Include };
// Whether a composition includes layers marked snapshot-only.
enum class SnapshotLayers { Skip, Include };
// Which animation tier ComposeAnimation draws: z 920000 or z 940110.
enum class AnimationTier { Lower, Upper };

// Every drawable layer of the program, sorted by ascending z, and the dirty
// region their changes feed. Operations that name a layer not in this list do
// nothing (except Add). The region is borrowed; without one, changes only set
// the changed flag.
class LayerList {
  public:
    static constexpr int kLowerAnimationZ = 920000;
    static constexpr int kUpperAnimationZ = 940110;

    explicit LayerList(DirtyRegion* region = nullptr) : region_(region) {}
    ~LayerList();
    LayerList(const LayerList&) = delete;
    LayerList& operator=(const LayerList&) = delete;

    // False when the layer is already in a list. Otherwise inserts it by z and
    // invalidates its area when it is shown with opacity above 0.
    bool Add(Layer& layer);
    // Invalidates the area of a shown layer with a surface, then removes it.
    void Remove(Layer& layer);
    bool Contains(const Layer& layer) const { return layer.list_ == this; }

    // The layer's screen area (position and source-rectangle size); nothing
    // for a layer without a surface. Sets the changed flag.
    void Invalidate(Layer& layer);
    // A rectangle in the layer's coordinates, moved by its position.
    void Invalidate(Layer& layer, const Rect& rect);
    // A rectangle in screen coordinates.
    void Invalidate(const Rect& screenRect);
    // The whole screen.
    void Invalidate();
    // Adds `rect`, moved by the position of `layer` when one is given, without
    // touching the changed flag.
    void InvalidateRect(const Rect& rect, const Layer* layer = nullptr);

    // Moves the layer, invalidating its old and new areas.
    void SetPosition(Layer& layer, int x = 0, int y = 0, Force force = Force::No);
    // Places the drawn surface on the 800 x 600 screen. Low byte of `flags`:
    // 0 centred, 1 top, 2 bottom; second byte: 0 centred, 1 left, 2 right.
    void Align(Layer& layer, int flags, Force force = Force::No);
    void SetSourceRect(Layer& layer, const Rect& rect);
    // The whole drawn surface.
    void SetSourceRect(Layer& layer);
    // Shows `surface` whole at (0, 0) with blend on.
    void SetSurface(Layer& layer, Surface* surface);
    void SetZ(Layer& layer, int z);
    void SetBlend(Layer& layer, bool on);
    void SetShown(Layer& layer, bool shown);
    bool IsShown(const Layer& layer) const { return Contains(layer) && layer.shown_; }
    // Clamped to 0..255.
    void SetOpacity(Layer& layer, int value);
    int Opacity(const Layer& layer) const { return layer.opacity_; }
    // Zeroes the pixels of the drawn surface.
    void ClearLayerSurface(Layer& layer);

    bool NeedsRedraw() const;
    void SetChanged(bool changed) { changed_ = changed; }
    bool changed() const { return changed_; }
    DirtyRegion* Region() const { return region_; }
    void SetRegion(DirtyRegion* region) { region_ = region; }
    const std::vector<Layer*>& Layers() const { return layers_; }
    // The layers marked to float over transitions that would draw now.
    std::vector<const Layer*> OverTransitions() const;
    void MarkAllDirty();
    // Rectangles the region can still take (0 without a region).
    int FreeRectangles() const;

    // Each needs an 800 x 600 32-bit destination and does nothing otherwise.
    void ComposeAll(Surface& dest, AnimationLayers animation, SnapshotLayers snapshot) const;
    // Draws the dirty rectangles only; true when any layer overlapped one.
    bool ComposeDirty(Surface& dest, AnimationLayers animation, SnapshotLayers snapshot);
    void ComposeAnimation(Surface& dest, AnimationTier tier, SnapshotLayers snapshot) const;

  private:
    bool drawable(const Layer& layer, AnimationLayers animation, SnapshotLayers snapshot) const;
    void sortByZ();
    void addDirty(const Rect& rect);

    DirtyRegion* region_ = nullptr;
    std::vector<Layer*> layers_;
    bool changed_ = false;
};

} // namespace quilla
