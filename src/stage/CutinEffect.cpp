/*
 * Slides a picture across a vertically centred band of the effect layer, faster with each update,
 * stops it at x 0 with a sound, and later slides it off the far side. The constructor sets the
 * start position and pace; each due update() then works through the phases in order, and draw()
 * repaints the columns touched by a move. When the picture cannot be loaded, the effect begins in
 * its last phase and draws nothing.
 */
#include "stage/CutinEffect.h"

#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/sound/SoundSystem.h"
#include "script/SeenPictureRegistry.h"

#include <algorithm>
#include <cmath>

namespace quilla {

namespace {
constexpr int kUpdateTicks = 4;
} // namespace

CutinEffect::CutinEffect(const EffectContext& context, EffectParameters parameters)
    : ScreenEffect(context, std::move(parameters)), hold_(parameters_.count) {
    picture_ = loadPicture(PictureKind::Background, parameters_.file);
    if (!picture_) {
        phase_ = Phase::Done;
        return;
    }
    if (context_.seenPictures) context_.seenPictures->Add(parameters_.file);
    const std::string& file = parameters_.file;
    const auto dot = file.rfind('.');
    soundName_ = (dot == std::string::npos ? file : file.substr(0, dot)) + ".wav";
    y0_ = std::max((kHeight - picture_->height()) / 2, 0);
    // SPEED 120 multiplies the step by 1.2 at each update. A magnitude of 100 or less would not
    // accelerate, so it gets 1.5 instead.
    factor_ = std::abs(parameters_.speed * 0.01);
    if (factor_ <= 1.0) factor_ = 1.5;
    fromLeft_ = parameters_.speed >= 0;
    x_ = fromLeft_ ? -picture_->width() : kWidth;
    step_ = fromLeft_ ? 2.0 : -2.0;
}

CutinEffect::~CutinEffect() = default;

void CutinEffect::playSound() {
    const SystemParams* settings = context_.settings;
    if (!context_.sound || (settings && settings->muteSE())) return;
    const int volume = settings ? settings->volumeSE() : 100;
    soundPlace_ = context_.sound->Play(static_cast<int>(ArchiveSlot::Effects), soundName_,
                                       soundRole::kEffectRate, soundRole::kEffectChannels,
                                       SoundSystem::Looping::Once, volume, 0, nullptr);
}

void CutinEffect::draw(Surface& dest, int oldX) {
    const int w = picture_->width(), h = std::min(picture_->height(), kHeight - y0_);
    // The strip the picture left is cleared; the picture is copied where it is now.
    const int left = std::min(oldX, x_), right = std::max(oldX, x_) + w;
    const Rect changed = Rect{left, y0_, right, y0_ + h}.intersect(dest.bounds());
    if (changed.empty()) return;
    dest.FillRect(changed, 0, 0);
    copyClipped(dest, *picture_, {0, 0, w, h}, x_, y0_);
    invalidate(changed);
}

void CutinEffect::update(std::uint32_t tick) {
    if (phase_ == Phase::Done || !picture_) return;
    Surface* dest = target();
    if (!dest) return;
    const int elapsed = timer_.due(tick, kUpdateTicks);
    if (elapsed == 0) return;
    const int oldX = x_;
    switch (phase_) {
    case Phase::SlidingIn:
        // Only the move is truncated, step_ keeps its fraction: with factor 1.5 the steps 2, 3,
        // 4.5 and 6.75 move the picture by 2, 3, 4 and 6 pixels.
        x_ += static_cast<int>(step_);
        step_ *= factor_;
        // The growing step can overshoot 0, so passing it counts as arriving and x_ is set back.
        if (fromLeft_ ? x_ >= 0 : x_ <= 0) {
            x_ = 0;
            phase_ = Phase::Holding;
            playSound();
        }
        draw(*dest, oldX);
        break;
    case Phase::Holding:
        // A negative hold time lasts until fade-out is requested.
        if (parameters_.count >= 0) hold_ -= elapsed;
        // With updates 4 ticks apart, COUNT 10 runs 10, 6, 2, -2 and ends at the third. A fade-out
        // requested during the slide-in takes effect here.
        if (fadeOutRequested() || (parameters_.count >= 0 && hold_ <= 0)) {
            phase_ = Phase::SlidingOut;
            // The slide-in left step_ large; without this reset the picture would leave at full
            // speed.
            step_ = fromLeft_ ? 2.0 : -2.0;
        }
        break;
    case Phase::SlidingOut:
        x_ += static_cast<int>(step_);
        step_ *= factor_;
        draw(*dest, oldX);
        // This check follows draw(), so the last strip is cleared before drawing stops.
        if (x_ >= kWidth || x_ <= -picture_->width()) phase_ = Phase::Done;
        break;
    case Phase::Done:
        break;
    }
}

RestTicks CutinEffect::restTicks(std::uint32_t tick) const {
    if (phase_ == Phase::Done || !picture_) return kRestUntilInput;
    // Held without an end, the picture stays until a fade-out is asked for,
    // which a script command does in a pass of its own.
    if (phase_ == Phase::Holding && parameters_.count < 0 && !fadeOutRequested())
        return kRestUntilInput;
    return timer_.rest(tick, kUpdateTicks);
}

} // namespace quilla
