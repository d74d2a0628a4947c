#include "stage/Animation.h"

#include "media/layer/LayerList.h"

#include <algorithm>

namespace quilla {

namespace {

// A frame's place comes from an animation file's script as any int, and the
// stand's place and the window's offset are added to it. The sum is taken
// wide and held far off the screen: out there every place shows the same
// nothing, and the layer's edges and origins stay well inside the int range.
int farOffSum(int frame, int base, int offset) {
    constexpr long long kFarOff = 1 << 24;
    const long long sum = static_cast<long long>(frame) + base - offset;
    return static_cast<int>(std::clamp(sum, -kFarOff, kFarOff));
}

} // namespace

Animation::Animation(std::string part, LayerList* layers, int depth)
    : part_(std::move(part)), layers_(layers) {
    layer_.setMainSurface(nullptr);
    if (layers_) {
        (void)layers_->Add(layer_);
        layers_->SetZ(layer_, depth);
    }
}

// The layer leaves its list by itself.
Animation::~Animation() = default;

void Animation::showFrame(AnimationFrame* frame) {
    current_ = frame;
    if (!layers_) return;
    if (!frame || !frame->picture) {
        layers_->SetShown(layer_, false);
        return;
    }
    const bool fg = onForegroundLayer();
    const int x = farOffSum(frame->x, baseX_, fg ? fgOffsetX_ : bgOffsetX_);
    const int y = farOffSum(frame->y, baseY_, fg ? fgOffsetY_ : bgOffsetY_);
    if (layer_.mainSurface() != frame->picture.get())
        layers_->SetSurface(layer_, frame->picture.get());
    layers_->SetShown(layer_, true);
    layers_->SetPosition(layer_, x, y);
}

void Animation::hide() {
    current_ = nullptr;
    if (layers_) layers_->SetShown(layer_, false);
}

void Animation::replace() {
    if (current_) showFrame(current_);
}

void Animation::setBasePosition(int x, int y) {
    baseX_ = x;
    baseY_ = y;
}

void Animation::setBgOffset(int x, int y) {
    bgOffsetX_ = x;
    bgOffsetY_ = y;
    replace();
}

void Animation::setFgOffset(int x, int y) {
    fgOffsetX_ = x;
    fgOffsetY_ = y;
    replace();
}

void Animation::paintInto(Surface& dest, int originX, int originY) const {
    if (!layerShown() || !current_ || !current_->picture) return;
    dest.AlphaBlit(*current_->picture, layer_.x() - originX, layer_.y() - originY);
}

bool Animation::onForegroundLayer() const {
    const int depth = layerDepth();
    return depth == animationDepth::kForegroundA || depth == animationDepth::kForegroundB;
}

int Animation::layerDepth() const {
    return layers_ && layers_->Contains(layer_) ? layer_.z() : animationDepth::kNoLayer;
}

bool Animation::layerShown() const {
    return layers_ && layers_->IsShown(layer_);
}

} // namespace quilla
