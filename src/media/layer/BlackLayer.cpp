/*
 * Keeps one black surface, filled on first use, and lends it to a layer that show puts into a
 * list.
 */
#include "media/layer/BlackLayer.h"

#include "media/layer/LayerList.h"

namespace quilla {

namespace {
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
} // namespace

bool BlackLayer::show(LayerList* layers, int z) {
    if (!layers) return false;
    if (!black_.valid()) {
        if (!black_.Create(kScreenWidth, kScreenHeight, 32)) return false;
        black_.FillRect(0x000000, 255);
    }
    layer_.setMainSurface(&black_);
    // A layer already in this list skips Add, so a repeated call can just move it to another z.
    if (!layers->Contains(layer_) && !layers->Add(layer_)) return false;
    layers->SetZ(layer_, z);
    layers->SetSurface(layer_, &black_);
    // Opaque: a plain copy, no blend.
    layers->SetBlend(layer_, false);
    return true;
}

bool BlackLayer::shown() const {
    // Tells list membership only; the layer's enabled flag is not consulted.
    return layer_.list() != nullptr;
}

} // namespace quilla
