/*
 * Composes dirty layers into the screen surface and hands pixels to the platform, either as
 * clipped rectangles or as a whole picture. The dirty region belongs to the layer list, and only a
 * presenting render clears it, so changes composed without presenting stay marked for a later
 * call. The other ways of showing pixels leave that region untouched.
 */
#include "media/display/DisplayDevice.h"

#include "media/layer/LayerList.h"
#include "media/surface/Surface.h"

#include <vector>

namespace quilla {

namespace {
constexpr Rect kScreenRect{0, 0, 800, 600};
}

void DisplayDevice::render(bool forceFull, bool present) {
    if (transitionRunning_)
        return;
    DirtyRegion* region = layers_.Region();
    if (!region || !screen_.is32())
        return;
    if (forceFull)
        region->MarkAll();
    if (layers_.NeedsRedraw())
        layers_.ComposeDirty(screen_, AnimationLayers::Include, SnapshotLayers::Skip);
    // The region is presented even when nothing needed composing just now, since an earlier call
    // with `present` false may have left it marked.
    if (present) {
        if (region->full()) {
            presentWhole(screen_);
        } else {
            std::vector<Rect> rects;
            for (int i = 0; i < region->count(); ++i) {
                if (!region->isValid(i))
                    continue;
                // Clipping keeps the platform within the surface: a rectangle spanning x 700 to
                // 900 is cut to 700 to 800.
                Rect r = region->rect(i).intersect(kScreenRect);
                if (!r.empty())
                    rects.push_back(r);
            }
            if (!rects.empty())
                platform_.present(reinterpret_cast<const std::uint32_t*>(screen_.data()), screen_.width(),
                                  screen_.height(), screen_.pitch() / 4, rects, false);
        }
    }
    if (!present)
        return;
    region->Clear();
    layers_.SetChanged(false);
    if (forceFull && ticks_)
        lastFullRepaint_ = ticks_();
}

void DisplayDevice::repaint(const Surface* source) {
    const Surface& picture = source ? *source : screen_;
    if (!picture.is32())
        return;
    // Another surface passed as `source` is shown as it is, without the floating layers, even
    // during a transition.
    if (transitionRunning_ && &picture == &screen_)
        presentOverTransition();
    else
        presentWhole(picture);
    if (ticks_)
        lastFullRepaint_ = ticks_();
}

void DisplayDevice::presentArea(const Rect& area) {
    const Rect r = area.intersect(kScreenRect);
    if (r.empty() || !screen_.is32())
        return;
    platform_.present(reinterpret_cast<const std::uint32_t*>(screen_.data()), screen_.width(), screen_.height(),
                      screen_.pitch() / 4, {r}, false);
}

void DisplayDevice::presentOverTransition() {
    // The floating layers are drawn into the screen surface for this
    // presentation only and the pixels under them put back after it: the
    // surface is what screenshots and thumbnails are taken of, and the
    // transition draws on from it.
    struct Under {
        Rect area;
        Surface pixels;
    };
    std::vector<Under> under;
    for (const Layer* layer : layers_.OverTransitions()) {
        // Each save comes just before its own layer is drawn, so where two layers overlap the
        // second save already holds the first layer's pixels. A layer whose pixels cannot be saved
        // is not drawn, as it could not be removed again.
        Under saved{layer->screenRect().intersect(kScreenRect), Surface()};
        if (saved.area.empty() || !saved.pixels.Create(saved.area.width(), saved.area.height(), 32))
            continue;
        (void)saved.pixels.Copy(screen_, saved.area, 0, 0);
        layer->DrawInto(screen_);
        under.push_back(std::move(saved));
    }
    presentWhole(screen_);
    // Newest first, so that overlapping layers leave the oldest pixels.
    for (auto it = under.rbegin(); it != under.rend(); ++it)
        (void)screen_.Copy(it->pixels, it->area.left, it->area.top);
}

// Callers must have checked for 32-bit pixels: the data is read as whole words, and the pitch is
// divided by 4 to turn bytes into pixels (3200 becomes 800).
void DisplayDevice::presentWhole(const Surface& source) {
    platform_.present(reinterpret_cast<const std::uint32_t*>(source.data()), source.width(), source.height(),
                      source.pitch() / 4, {}, true);
}

} // namespace quilla
