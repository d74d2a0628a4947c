/*
 * Carries what running effects share: pacing by ticks, a surface on a stage layer, marking of
 * changed areas, random numbers and picture loading. attach() must come before drawing, since
 * target() is null and invalidate() does nothing until a layer is known. The content and visible
 * flags may be set earlier; attach() applies them when it puts its own surface on the layer.
 */
#include "stage/ScreenEffect.h"

#include "core/SystemParams.h"
#include "media/layer/LayerList.h"
#include "util/Random.h"

#include <algorithm>

namespace quilla {

int EffectTimer::due(std::uint32_t tick, int interval) {
    if (!started_) {
        started_ = true;
        last_ = tick;
        return 1;
    }
    // Unsigned subtraction survives the tick counter wrapping: from 0xFFFFFFFB to 5 gives 10.
    const int elapsed = static_cast<int>(tick - last_);
    // Zero means not due, so a repeated or earlier tick is refused even with an interval of 0.
    if (elapsed <= 0 || elapsed < interval) return 0;
    last_ = tick;
    return elapsed;
}

// With interval 10 and the last update at 100, tick 104 gives 6. An unstarted, overdue or backward
// clock gives 1.
RestTicks EffectTimer::rest(std::uint32_t tick, int interval) const {
    const int elapsed = static_cast<int>(tick - last_);
    if (!started_ || elapsed < 0 || elapsed >= interval) return 1;
    return static_cast<RestTicks>(interval - elapsed);
}

ScreenEffect::ScreenEffect(const EffectContext& context, EffectParameters parameters)
    : context_(context), parameters_(std::move(parameters)) {
    if (!context_.random) ownRandom_ = std::make_unique<Random>(1);
}

ScreenEffect::~ScreenEffect() {
    if (!layer_ || !context_.layers) return;
    LayerList& layers = *context_.layers;
    layers.Invalidate(*layer_);
    layer_->setEnabled(false);
    // own_ is freed right after this body, so the layer must let go of it first; a different
    // surface put there since is left alone.
    if (own_ && layer_->mainSurface() == own_.get()) layers.SetSurface(*layer_, nullptr);
    if (second_) second_->setEnabled(false);
}

void ScreenEffect::setContent(bool on) {
    content_ = on;
    for (Layer* l : {layer_, second_})
        if (l) {
            l->setEnabled(on);
            if (context_.layers) context_.layers->Invalidate(*l);
        }
}

void ScreenEffect::setVisible(bool on) {
    visible_ = on;
    for (Layer* l : {layer_, second_})
        if (l && context_.layers) context_.layers->SetShown(*l, on);
}

void ScreenEffect::attach(Layer& layer, Layer* second) {
    layer_ = &layer;
    second_ = second;
    // A layer that already has a surface keeps it, along with its enabled and shown state, and
    // attached_ is not set.
    if (layer.hasSurface() || !context_.layers) return;
    own_ = std::make_unique<Surface>();
    if (!own_->Create(kWidth, kHeight, 32)) {
        own_.reset();
        return;
    }
    LayerList& layers = *context_.layers;
    layers.SetSurface(layer, own_.get());
    layer.setEnabled(content_);
    layers.SetShown(layer, visible_);
    layers.Invalidate(layer);
    attached_ = true;
}

Surface* ScreenEffect::target() const {
    if (!layer_ || !context_.layers) return nullptr;
    Surface* s = layer_->drawnSurface();
    return s && s->is32() ? s : nullptr;
}

void ScreenEffect::invalidate(const Rect& rect) {
    const Rect cut = rect.intersect({0, 0, kWidth, kHeight});
    if (cut.empty() || !layer_ || !context_.layers) return;
    context_.layers->Invalidate(*layer_, cut);
}

void ScreenEffect::invalidateAll() {
    if (layer_ && context_.layers) context_.layers->Invalidate(*layer_);
}

int ScreenEffect::rand() {
    return context_.random ? context_.random->next() : ownRandom_->next();
}

int ScreenEffect::drawInterval() const {
    return context_.settings ? context_.settings->effectDrawInterval() : 10;
}

std::unique_ptr<Surface> ScreenEffect::loadPicture(PictureKind kind, std::string_view name,
                                                   AlphaMode alpha) const {
    if (!context_.pictures || name.empty()) return nullptr;
    auto picture = std::make_unique<Surface>();
    if (!context_.pictures->loadPicture(kind, name, alpha, *picture) || !picture->is32())
        return nullptr;
    return picture;
}

void copyClipped(Surface& dest, const Surface& source, Rect rect, int x, int y) {
    rect = rect.intersect(source.bounds());
    // A negative x skips that many source columns: x -30 starts 30 further in and lands at 0.
    if (x < 0) {
        rect.left -= x;
        x = 0;
    }
    if (y < 0) {
        rect.top -= y;
        y = 0;
    }
    // At x 790 on an 800-wide destination 10 columns remain; an x at or past the edge leaves none.
    rect.right = std::min(rect.right, rect.left + dest.width() - x);
    rect.bottom = std::min(rect.bottom, rect.top + dest.height() - y);
    if (rect.empty()) return;
    (void)dest.Copy(source, rect, x, y);
}

} // namespace quilla
