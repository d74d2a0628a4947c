/*
 * Fades a list of pictures into one another, running forward to the last and then back to the
 * first. The constructor turns the colon-separated names into opaque screen-sized copies. After
 * that a due update either mixes the current and next pictures by alpha_ or, once alpha_ has
 * reached 255, copies the next one whole and calls advance. One form draws straight into the
 * effect layer; the other paints mixed_ and hands it to the newest composition as its background.
 */
#include "stage/CrossFadeEffect.h"

#include "media/layer/LayerList.h"
#include "stage/StageComposition.h"
#include "stage/TransitionMethods.h"

#include <string_view>

namespace quilla {

CrossFadeEffect::CrossFadeEffect(const EffectContext& context, EffectParameters parameters,
                                 Target target)
    : ScreenEffect(context, std::move(parameters)), target_(target) {
    std::string_view names = parameters_.file;
    // Empty names, as in "a::b", and pictures that fail to load or are not 32-bit are left out, so
    // pictureCount can be lower than the number of names.
    while (!names.empty()) {
        const auto colon = names.find(':');
        const std::string_view name = names.substr(0, colon);
        names = colon == std::string_view::npos ? std::string_view() : names.substr(colon + 1);
        if (name.empty()) continue;
        SharedPicture cached;
        std::unique_ptr<Surface> loaded;
        const Surface* source = nullptr;
        if (context_.bgCache) {
            cached = context_.bgCache->getOrLoad(name, AlphaMode::Strip);
            source = cached.get();
        } else {
            loaded = loadPicture(PictureKind::Background, name, AlphaMode::Strip);
            source = loaded.get();
        }
        if (!source || !source->is32()) continue;
        // Every picture of the cycle is an opaque 800 x 600 picture of its own.
        auto picture = std::make_unique<Surface>();
        if (!picture->Create(kWidth, kHeight, 32)) continue;
        picture->FillRect(0, 255);
        copyClipped(*picture, *source, source->bounds(), 0, 0);
        picture->setName(std::string(name));
        pictures_.push_back(std::move(picture));
    }
}

void CrossFadeEffect::advance() {
    current_ = next_;
    const int last = pictureCount() - 1;
    // Turns round at either end: with three pictures next_ runs 1, 2, 1, 0, 1. With fewer than two
    // it would leave the list, which is why update returns early then.
    if (next_ + direction_ < 0 || next_ + direction_ > last) direction_ = -direction_;
    next_ += direction_;
}

void CrossFadeEffect::mixInto(Surface& dest) const {
    const Surface& from = *pictures_[static_cast<std::size_t>(current_)];
    const Surface& to = *pictures_[static_cast<std::size_t>(next_)];
    const int weight = alpha_ < 0 ? 0 : alpha_;
    for (int y = 0; y < kHeight && y < dest.height(); ++y)
        transition::crossFadeRow(blend::bestIsa(), dest.row32(y), from.row32(y), to.row32(y),
                                 std::min(kWidth, dest.width()), weight);
}

void CrossFadeEffect::update(std::uint32_t tick) {
    if (pictureCount() < 2) return;
    Surface* layerSurface = target();
    if (!layerSurface) return;
    if (timer_.due(tick, parameters_.speed) == 0) return;

    Surface* dest = layerSurface;
    StageComposition* composition = nullptr;
    if (target_ == Target::Background) {
        composition = context_.newestComposition ? context_.newestComposition() : nullptr;
        if (!composition) return;
        if (!mixed_) {
            mixed_ = std::make_shared<Surface>();
            if (!mixed_->Create(kWidth, kHeight, 32)) {
                mixed_.reset();
                return;
            }
        }
        dest = mixed_.get();
    }
    if (alpha_ < 255) {
        mixInto(*dest);
    } else {
        (void)dest->Copy(*pictures_[static_cast<std::size_t>(next_)], 0, 0);
        // With COUNT 64 the weights run 0, 64, 128, 192; at 256 the next picture is copied whole,
        // and the following fade starts at 64 because the step is added below.
        alpha_ = 0;
        advance();
    }
    alpha_ += parameters_.count;

    if (target_ == Target::EffectLayer) {
        invalidateAll();
        return;
    }
    // The background takes the name of the picture it is turning into.
    mixed_->setName(pictures_[static_cast<std::size_t>(next_)]->name());
    composition->replaceBackground(mixed_);
    if (context_.layers) context_.layers->Invalidate();
}

} // namespace quilla
