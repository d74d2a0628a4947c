/*
 * Chooses the surface a layer shows and passes it to the copy, keyed or opacity drawing of the
 * destination.
 */
#include "media/layer/Layer.h"

#include "media/layer/LayerList.h"

namespace quilla {

Layer::~Layer() {
    // The members still exist here, so Remove can find the owned surface and invalidate its area.
    if (list_) list_->Remove(*this);
}

Surface* Layer::drawnSurface() const {
    if (owned_) return owned_.get();
    if (second_) return second_;
    return main_;
}

void Layer::DrawInto(Surface& dest) const {
    DrawPartInto(dest, sourceRect_, x_, y_);
}

void Layer::DrawPartInto(Surface& dest, const Rect& part, int x, int y) const {
    const Surface* surface = drawnSurface();
    if (!surface) return;
    if (!blend_)
        (void)dest.Copy(*surface, part, x, y);
    else if (keyed_)
        dest.KeyedCopy(*surface, part, x, y, opacity_);
    else
        dest.BlendWithOpacity(*surface, part, x, y, opacity_);
}

} // namespace quilla
