/*
 * Shows two lamp pictures in turn and, unless effects are muted, starts a bell at each change.
 * update adds up elapsed ticks, derives volume_ from them and calls switchLamp when 50 have
 * gathered; the volume has to come first because switchLamp starts the bell at volume_. Each lamp
 * keeps its own sound place, so one bell can ring on while the other starts.
 */
#include "stage/CrossingEffect.h"

#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/sound/SoundSystem.h"

#include <algorithm>

namespace quilla {

namespace {
constexpr int kSwitchTicks = 50;
} // namespace

CrossingEffect::CrossingEffect(const EffectContext& context, EffectParameters parameters)
    : ScreenEffect(context, std::move(parameters)) {
    pictures_[0] = loadPicture(PictureKind::System, "crossing1.png");
    pictures_[1] = loadPicture(PictureKind::System, "crossing2.png");
}

CrossingEffect::~CrossingEffect() {
    if (!context_.sound) return;
    for (int place : places_)
        if (place >= 0) context_.sound->Stop(place, SoundSystem::Notice::Silent);
}

void CrossingEffect::requestFadeOut() {
    // Only the first request records the volume, so a repeated one does not restart the fade.
    if (!fadeOutRequested()) {
        volumeAtFade_ = volume_;
        sinceFade_ = 0;
    }
    ScreenEffect::requestFadeOut();
}

void CrossingEffect::switchLamp(Surface& dest) {
    const int next = lit_ == 0 ? 1 : 0;
    if (lit_ >= 0) {
        dest.FillRect(kLamps[lit_], 0, 0);
        invalidate(kLamps[lit_]);
    }
    if (const Surface* picture = pictures_[static_cast<std::size_t>(next)].get())
        copyClipped(dest, *picture, picture->bounds(), kLamps[next].left, kLamps[next].top);
    invalidate(kLamps[next]);
    lit_ = next;
    SoundSystem* sound = context_.sound;
    if (!sound || (context_.settings && context_.settings->muteSE())) return;
    int& place = places_[static_cast<std::size_t>(next)];
    if (place >= 0) sound->Stop(place, SoundSystem::Notice::Silent);
    place = sound->Play(static_cast<int>(ArchiveSlot::System), "crossing.wav",
                        soundRole::kEffectRate, soundRole::kEffectChannels,
                        SoundSystem::Looping::Once, volume_, 0, nullptr);
}

void CrossingEffect::update(std::uint32_t tick) {
    Surface* dest = target();
    if (!dest) return;
    const int elapsed = timer_.due(tick, drawInterval());
    if (elapsed == 0) return;
    total_ += elapsed;
    if (fadeOutRequested()) {
        sinceFade_ += elapsed;
        // Loses one step per four ticks: from 100, 200 ticks leave 50 and 400 leave 0.
        volume_ = std::max(volumeAtFade_ - sinceFade_ / 4, 0);
    } else {
        volume_ = total_ > 403 ? 100 : total_ / 4;
    }
    if (context_.sound)
        for (int place : places_)
            if (place >= 0 && context_.sound->Exists(place))
                context_.sound->SetVolume(place, volume_);
    sinceSwitch_ += elapsed;
    if (lit_ < 0 || sinceSwitch_ >= kSwitchTicks) {
        // The first lamp lights at once; later the surplus carries over, so 53 ticks leave 3
        // towards the next change. One update makes at most one change, however long the gap.
        sinceSwitch_ = lit_ < 0 ? 0 : sinceSwitch_ - kSwitchTicks;
        switchLamp(*dest);
    }
}

} // namespace quilla
