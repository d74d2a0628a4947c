/*
 * Keeps named pictures in a map and shows at most one of them through a single layer. The layer is
 * given a plain pointer to a surface the map owns, so a picture has to be hidden before it is
 * erased; release, releaseAll and the destructor keep to that order.
 */
#include "stage/Cutins.h"

#include "media/layer/LayerList.h"
#include "stage/PictureSource.h"

namespace quilla {

Cutins::Cutins(LayerList& layers, PictureSource* source) : layers_(layers), source_(source) {
    layer_.setEnabled(false);
    (void)layers_.Add(layer_);
    layers_.SetZ(layer_, kDepth);
}

Cutins::~Cutins() {
    hide();
    layers_.Remove(layer_);
}

bool Cutins::load(std::string_view name) {
    auto picture = std::make_unique<Surface>();
    if (name.empty() || !source_ ||
        !source_->loadPicture(PictureKind::Background, name, AlphaMode::Keep, *picture) ||
        !picture->valid())
        return false;
    // emplace would not replace an existing entry, so the old one goes first. If it was on screen
    // it is hidden, and present must be called to show the new one.
    release(name);
    pictures_.emplace(std::string(name), std::move(picture));
    return true;
}

void Cutins::present(std::string_view name) {
    if (name.empty()) {
        hide();
        return;
    }
    auto it = pictures_.find(name);
    if (it == pictures_.end()) {
        if (!load(name)) return;
        it = pictures_.find(name);
    }
    // hide leaves the map alone, so the iterator stays valid.
    hide();
    layers_.SetSurface(layer_, it->second.get());
    layer_.setEnabled(true);
    layers_.SetShown(layer_, true);
    layers_.Invalidate(layer_);
    shown_ = std::string(name);
}

void Cutins::hide() {
    if (shown_.empty() && !layer_.hasSurface()) return;
    layers_.Invalidate(layer_);
    layers_.SetSurface(layer_, nullptr);
    layer_.setEnabled(false);
    shown_.clear();
}

void Cutins::release(std::string_view name) {
    auto it = pictures_.find(name);
    if (it == pictures_.end()) return;
    if (shown_ == name) hide();
    pictures_.erase(it);
}

void Cutins::releaseAll() {
    hide();
    pictures_.clear();
}

} // namespace quilla
