/*
 * Keeps a z-sorted list of layers it does not own and turns changes to them into dirty rectangles
 * for a borrowed region. A setter first checks that the layer belongs here, then edits its fields
 * and invalidates the screen area affected, before the edit too where the old area would otherwise
 * be lost. Invalidation feeds two separate signals, the region and the changed flag, and
 * NeedsRedraw answers yes to either. The compose methods walk the list from lowest to highest z,
 * so later layers paint over earlier ones, and ask drawable() about each candidate. ComposeDirty
 * is the one that reads the region back.
 */
#include "media/layer/LayerList.h"

#include <algorithm>

namespace quilla {

namespace {

constexpr int kScreenWidth = DirtyRegion::kScreenWidth;
constexpr int kScreenHeight = DirtyRegion::kScreenHeight;

Rect moved(const Rect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool isScreen(const Surface& s) {
    return s.is32() && s.width() == kScreenWidth && s.height() == kScreenHeight;
}

} // namespace

// The layers outlive this call and are not deleted; clearing their back pointer keeps them from
// naming a dead list and lets Add on another list accept them.
LayerList::~LayerList() {
    for (Layer* layer : layers_)
        layer->list_ = nullptr;
}

void LayerList::addDirty(const Rect& rect) {
    if (region_) (void)region_->Add(rect);
}

void LayerList::sortByZ() {
    // Stable, so that layers of equal z keep a repeatable order.
    std::stable_sort(layers_.begin(), layers_.end(),
                     [](const Layer* a, const Layer* b) { return a->z_ < b->z_; });
}

// The back pointer is both the membership test and the guard against duplicates, so a layer sits
// in at most one list, once. It has to be set before Invalidate, which ignores layers that are not
// members.
bool LayerList::Add(Layer& layer) {
    if (layer.list_) return false;
    layer.list_ = this;
    layers_.push_back(&layer);
    sortByZ();
    if (layer.shown_ && layer.opacity_ > 0) Invalidate(layer);
    return true;
}

void LayerList::Remove(Layer& layer) {
    if (!Contains(layer)) return;
    // Must come before the back pointer is cleared, because Invalidate does nothing for a layer
    // that Contains rejects.
    if (layer.hasSurface() && layer.shown_) Invalidate(layer);
    layers_.erase(std::remove(layers_.begin(), layers_.end(), &layer), layers_.end());
    layer.list_ = nullptr;
}

void LayerList::Invalidate(Layer& layer) {
    if (!Contains(layer) || !layer.hasSurface()) return;
    addDirty(layer.screenRect());
    changed_ = true;
}

void LayerList::Invalidate(Layer& layer, const Rect& rect) {
    if (!Contains(layer) || !layer.hasSurface()) return;
    addDirty(moved(rect, layer.x_, layer.y_));
    changed_ = true;
}

void LayerList::Invalidate(const Rect& screenRect) {
    addDirty(screenRect);
    changed_ = true;
}

void LayerList::Invalidate() {
    MarkAllDirty();
    changed_ = true;
}

// Makes no membership check, so the layer serves only as an offset: a rectangle starting at (5, 5)
// with a layer at (100, 50) is marked from (105, 55).
void LayerList::InvalidateRect(const Rect& rect, const Layer* layer) {
    addDirty(layer ? moved(rect, layer->x_, layer->y_) : rect);
}

void LayerList::SetPosition(Layer& layer, int x, int y, Force force) {
    if (!Contains(layer)) return;
    if (force == Force::No && layer.x_ == x && layer.y_ == y) return;
    // Marks the area being left, while x_ and y_ still hold the old position; the second call
    // marks the new one.
    Invalidate(layer);
    layer.x_ = x;
    layer.y_ = y;
    Invalidate(layer);
}

// Example: a 200 x 100 surface with flags 0x0102 has low byte 2, so y = 600 - 100 = 500, and
// second byte 1, so x = 0. Byte values other than 1 and 2 keep the centred coordinate, which goes
// negative for a surface larger than the screen. A hidden layer is moved without marking anything.
void LayerList::Align(Layer& layer, int flags, Force force) {
    if (!Contains(layer)) return;
    const Surface* surface = layer.drawnSurface();
    if (!surface) return;
    int y = (kScreenHeight - surface->height()) / 2;
    switch (flags & 0xFF) {
    case 1:
        y = 0;
        break;
    case 2:
        y = kScreenHeight - surface->height();
        break;
    default:
        break;
    }
    int x = (kScreenWidth - surface->width()) / 2;
    switch ((flags >> 8) & 0xFF) {
    case 1:
        x = 0;
        break;
    case 2:
        x = kScreenWidth - surface->width();
        break;
    default:
        break;
    }
    if (force == Force::No && layer.x_ == x && layer.y_ == y) return;
    if (layer.shown_) Invalidate(layer);
    layer.x_ = x;
    layer.y_ = y;
    if (layer.shown_) Invalidate(layer);
}

void LayerList::SetSourceRect(Layer& layer, const Rect& rect) {
    if (!Contains(layer) || layer.sourceRect_ == rect) return;
    // The old area is invalidated as well, so that a shrinking rectangle does
    // not leave its former picture on the screen.
    Invalidate(layer);
    layer.sourceRect_ = rect;
    Invalidate(layer, rect);
    Invalidate(layer);
    changed_ = true;
}

void LayerList::SetSourceRect(Layer& layer) {
    if (const Surface* surface = layer.drawnSurface()) SetSourceRect(layer, surface->bounds());
}

void LayerList::SetSurface(Layer& layer, Surface* surface) {
    if (!Contains(layer)) return;
    // The old area depends on the position and source rectangle that the next lines overwrite, so
    // it is marked first.
    if (layer.hasSurface()) Invalidate(layer);
    layer.main_ = surface;
    layer.x_ = 0;
    layer.y_ = 0;
    layer.sourceRect_ = surface ? surface->bounds() : Rect{};
    layer.shown_ = true;
    layer.blend_ = true;
    if (surface) Invalidate(layer);
    changed_ = true;
}

void LayerList::SetZ(Layer& layer, int z) {
    if (!Contains(layer) || layer.z_ == z) return;
    layer.z_ = z;
    // Moving in z leaves the layer's screen area as it was, so after sorting one invalidation is
    // enough.
    sortByZ();
    Invalidate(layer);
}

void LayerList::SetBlend(Layer& layer, bool on) {
    if (Contains(layer)) layer.blend_ = on;
}

void LayerList::SetShown(Layer& layer, bool shown) {
    if (!Contains(layer) || layer.shown_ == shown) return;
    layer.shown_ = shown;
    // Works for hiding as well as showing, since Invalidate does not look at shown_; the area of a
    // layer just hidden is still marked so that what lies beneath gets redrawn.
    Invalidate(layer);
    changed_ = true;
}

void LayerList::SetOpacity(Layer& layer, int value) {
    if (!Contains(layer)) return;
    // Clamped before the comparison, so asking for 300 on a layer already at 255 changes nothing
    // and marks nothing.
    value = std::clamp(value, 0, 255);
    if (layer.opacity_ == value) return;
    layer.opacity_ = value;
    Invalidate(layer);
}

void LayerList::ClearLayerSurface(Layer& layer) {
    if (!Contains(layer)) return;
    if (Surface* surface = layer.drawnSurface()) surface->Clear();
}

bool LayerList::NeedsRedraw() const {
    // The region is asked as well because InvalidateRect adds rectangles without setting the flag.
    return changed_ || (region_ && (region_->full() || region_->count() > 0));
}

void LayerList::MarkAllDirty() {
    if (region_) region_->MarkAll();
}

int LayerList::FreeRectangles() const {
    return region_ ? DirtyRegion::kMaxRectangles - region_->count() : 0;
}

// Opacity is not considered here: a shown layer at opacity 0 still passes.
bool LayerList::drawable(const Layer& layer, AnimationLayers animation,
                         SnapshotLayers snapshot) const {
    if (!layer.enabled_ || !layer.shown_ || !layer.hasSurface()) return false;
    if (layer.snapshotOnly_ && snapshot == SnapshotLayers::Skip) return false;
    if (animation == AnimationLayers::Skip &&
        (layer.z_ == kLowerAnimationZ || layer.z_ == kUpperAnimationZ))
        return false;
    return true;
}

std::vector<const Layer*> LayerList::OverTransitions() const {
    std::vector<const Layer*> shown;
    for (const Layer* layer : layers_)
        if (layer->overTransitions_ &&
            drawable(*layer, AnimationLayers::Include, SnapshotLayers::Include))
            shown.push_back(layer);
    return shown;
}

void LayerList::ComposeAll(Surface& dest, AnimationLayers animation,
                           SnapshotLayers snapshot) const {
    if (!isScreen(dest)) return;
    for (const Layer* layer : layers_)
        if (drawable(*layer, animation, snapshot)) layer->DrawInto(dest);
}

void LayerList::ComposeAnimation(Surface& dest, AnimationTier tier, SnapshotLayers snapshot) const {
    if (!isScreen(dest)) return;
    const int z = tier == AnimationTier::Upper ? kUpperAnimationZ : kLowerAnimationZ;
    // Passes Include because Skip would reject exactly the two z values this method looks for.
    for (const Layer* layer : layers_)
        if (layer->z_ == z && drawable(*layer, AnimationLayers::Include, snapshot))
            layer->DrawInto(dest);
}

bool LayerList::ComposeDirty(Surface& dest, AnimationLayers animation, SnapshotLayers snapshot) {
    if (!isScreen(dest) || !region_) return false;
    // Done before the loop because it alters the stored rectangles, and the clipping below must
    // use the final ones. Neither the region nor the changed flag is reset here.
    region_->AlignEven();
    bool drawn = false;
    for (int i = 0; i < region_->count(); ++i) {
        if (!region_->isValid(i)) continue;
        const Rect& dirty = region_->rect(i);
        for (const Layer* layer : layers_) {
            if (!drawable(*layer, animation, snapshot)) continue;
            const Rect screen = layer->screenRect();
            const Rect common = screen.intersect(dirty);
            if (common.empty()) continue;
            drawn = true;
            if (common == screen) {
                layer->DrawInto(dest);
                continue;
            }
            // Only the part inside the dirty rectangle: the source rectangle's
            // edges move by the same amounts as the screen rectangle's.
            const Rect& source = layer->sourceRect();
            // Example: a layer covering x 100 to 300 with source 0 to 200 meets a dirty rectangle
            // from 250 to 400. The common part is 250 to 300, so the source part runs from 0 + 150
            // to 200 - 0, that is 150 to 200, drawn at x 250.
            const Rect part{source.left + (common.left - screen.left),
                            source.top + (common.top - screen.top),
                            source.right - (screen.right - common.right),
                            source.bottom - (screen.bottom - common.bottom)};
            if (!part.empty()) layer->DrawPartInto(dest, part, common.left, common.top);
        }
    }
    return drawn;
}

} // namespace quilla
