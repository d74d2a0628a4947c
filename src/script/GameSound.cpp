/*
 * Keeps two things apart: the place each sound occupies in the sound system, and the record of
 * what should be playing. Play calls let go of the old place, start the new sound unless its role
 * is muted, and record music and looping effects even when nothing starts. Stop calls empty the
 * place but leave the record, so settingsChanged can start those sounds again after a mute. A
 * place of -1 means idle; soundFinished puts a role back to it when a sound ends by itself. Voices
 * and one-shot effects are not recorded.
 */
#include "script/GameSound.h"

#include "core/GameClock.h"
#include "core/SystemParams.h"
#include "media/sound/SoundName.h"
#include "media/sound/SoundSystem.h"
#include "util/Numbers.h"
#include "util/ShiftJis.h"

#include <algorithm>

namespace quilla {

namespace {

using namespace soundRole;
// Fade-ins step every 2 ticks; the command's argument is the step.
constexpr int kFadeInInterval = 2;

// The fade arguments a saved record is started with: the commands' own
// defaults for a missing argument.
constexpr int kRestoreMusicFadeIn = 1, kRestoreMusicFadeOut = 1;
// The two numbers work in opposite ways. A fade-in value is the step taken every 2 ticks, so a
// larger one is faster; a fade-out value is the number of ticks between steps of 1, so a larger
// one is slower.
constexpr int kRestoreEffectFadeIn = 2, kRestoreEffectFadeOut = 2;

SoundSystem::Looping systemLooping(GameSound::Looping looping) {
    return looping == GameSound::Looping::Repeat ? SoundSystem::Looping::Repeat
                                                 : SoundSystem::Looping::Once;
}

} // namespace

// Nothing here is owned: the sound system (which may be null), the settings and the clock must
// outlive this object, as the destructor still calls the sound system.
GameSound::GameSound(SoundSystem* sound, SystemParams& settings, GameClock& clock)
    : sound_(sound), settings_(settings), clock_(clock) {}

GameSound::~GameSound() {
    if (!sound_) return;
    // Uses release and not stopVoice, so the voice listener is not called while the object is
    // being torn down.
    release(musicPlace_, 0);
    for (int place : effectPlaces_)
        release(place, 0);
    release(voicePlace_, 0);
    // A stopped voice may wait to be reaped with the meter still attached.
    sound_->DetachMeter(&meter_);
}

// ---- Music -------------------------------------------------------------------

void GameSound::playMusic(std::string_view text, int fadeIn, int fadeOut, int volumePercent,
                          MusicClock clock) {
    const std::string name(text); // the text may live in the record about to change
    const int base = settings_.volumeBGM();
    const SoundName old = SoundName::split(record_.music, base);
    const SoundName next = SoundName::split(name, base);
    const int volume = percentOf(base, volumePercent);

    // After soundFinished or stopMusic the place is -1, so the same name then takes the other
    // branch and starts afresh.
    if (musicPlace_ >= 0 && !record_.music.empty() && old.entry == next.entry) {
        // The same music keeps playing; only its percentage and pan follow.
        if (sound_ && sound_->Exists(musicPlace_)) {
            if (volumePercent != musicVolume_) {
                musicVolume_ = volumePercent;
                // A fade still under way is ended first, so that it does not go on moving the
                // volume set here.
                if (fadeIn <= 0) {
                    sound_->FinishFade(musicPlace_);
                    sound_->SetVolume(musicPlace_, volume);
                } else {
                    sound_->FadeTo(musicPlace_, volume, fadeIn);
                }
            }
            if (next.pan != old.pan) sound_->SetPan(musicPlace_, next.pan);
        }
    } else {
        release(musicPlace_, fadeOut);
        musicPlace_ = -1;
        if (!settings_.muteBGM() && !next.entry.empty() && sound_) {
            musicPlace_ =
                fadeIn > 0 ? sound_->PlayFadeIn(kMusicSlot, next.entry, kMusicRate, kMusicChannels,
                                                SoundSystem::Looping::Repeat, volume, next.pan,
                                                nullptr, kFadeInInterval, fadeIn)
                           : sound_->Play(kMusicSlot, next.entry, kMusicRate, kMusicChannels,
                                          SoundSystem::Looping::Repeat, volume, next.pan, nullptr);
        }
        musicVolume_ = volumePercent;
    }
    // Written even when muted or without a sound system. Playing an empty name clears the record,
    // which stopMusic does not.
    record_.music = name;
    record_.musicVolume = volumePercent;
    if (clock == MusicClock::Reset) clock_.resetStopwatch(Stopwatch::Music);
}

void GameSound::stopMusic() {
    release(musicPlace_, 0);
    musicPlace_ = -1;
}

// ---- Sound effects -------------------------------------------------------------

void GameSound::playEffect(Effect role, std::string_view text, Looping looping, int fadeIn,
                           int fadeOut) {
    const std::string name(text); // the text may live in the record about to change
    const std::size_t i = index(role);
    const int base = settings_.volumeSE();
    // Copied because the record is overwritten before the comparison below needs the old value.
    const std::string recorded = record_.effects[i];
    const SoundName old = SoundName::split(recorded, base);
    const SoundName next = SoundName::split(name, base);
    // Only looping effects are worth starting again after a load.
    record_.effects[i] = looping == Looping::Repeat ? name : std::string();

    int& place = effectPlaces_[i];
    // Only a loop following a recorded loop is retuned. A one-shot leaves an empty record, so a
    // loop of the same name after it starts anew. Both volumes are split with the present base
    // setting, so they differ only through the name's suffix.
    if (!recorded.empty() && old.entry == next.entry && looping == Looping::Repeat && sound_ &&
        place >= 0 && sound_->Exists(place)) {
        // The same loop goes on; only its volume and pan follow.
        if (next.volume != old.volume) sound_->SetVolume(place, next.volume);
        if (next.pan != old.pan) sound_->SetPan(place, next.pan);
        effectNames_[i] = name;
        return;
    }

    release(place, fadeOut);
    place = -1;
    effectNames_[i].clear();
    if (settings_.muteSE() || next.entry.empty() || !sound_) return;
    const int slot = kEffectSlots[i];
    place = fadeIn > 0 ? sound_->PlayFadeIn(slot, next.entry, kEffectRate, kEffectChannels,
                                            systemLooping(looping), next.volume, next.pan, nullptr,
                                            kFadeInInterval, fadeIn)
                       : sound_->Play(slot, next.entry, kEffectRate, kEffectChannels,
                                      systemLooping(looping), next.volume, next.pan, nullptr);
    // A negative place means that nothing started, so the name stays cleared.
    if (place >= 0) effectNames_[i] = name;
}

void GameSound::stopEffects() {
    for (std::size_t i = 0; i < effectPlaces_.size(); ++i) {
        release(effectPlaces_[i], 0);
        effectPlaces_[i] = -1;
        effectNames_[i].clear();
    }
}

// ---- Voice ---------------------------------------------------------------------

std::string_view GameSound::baseName(std::string_view voiceName) {
    // For "voice\abc-01.ogg" the backslash is at index 5, so start becomes 6 and the result is
    // "abc-01.ogg". The result is a view into the caller's text.
    std::size_t start = 0;
    for (std::size_t i = 0; i < voiceName.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(voiceName[i]);
        if (sjis::isLeadByte(b)) {
            ++i; // a trail byte may be 0x5C without being a backslash
            continue;
        }
        if (b == '\\') start = i + 1;
    }
    return voiceName.substr(std::min(start, voiceName.size()));
}

std::string_view GameSound::speakerPrefix(std::string_view voiceName) {
    // "abc-01.ogg" has "-" as its fourth character and gives "abc"; "ab01.ogg" gives "ab"; "a" is
    // shorter than 2 and gives an empty prefix.
    const std::size_t length = voiceName.size() >= 4 && voiceName[3] == '-' ? 3 : 2;
    // A name too short to carry a speaker is not switched.
    return voiceName.size() >= length ? voiceName.substr(0, length) : std::string_view();
}

void GameSound::playVoiceCommand(std::string_view text) {
    const std::string name(text); // stopping clears the name a replay may pass
    // Stops the old voice even if no new one follows. When one does, playVoice stops again, so the
    // listener is called twice.
    stopVoice();
    if (settings_.muteVoice() || name.empty()) return;
    (void)playVoice(name);
}

bool GameSound::playVoice(std::string_view text) {
    const std::string name(text); // stopping clears the name a replay may pass
    stopVoice();
    // Both views point into the local copy, which must live as long as they are used.
    const std::string_view file = baseName(name);
    const std::string_view speaker = speakerPrefix(file);
    // Tested before the mute setting, so a switched-off speaker gives false even while voices are
    // muted. True does not promise sound: it is also returned when muted, without a sound system
    // or when Play fails.
    if (!speaker.empty() && !settings_.voiceEnabled(speaker)) return false;
    if (settings_.muteVoice() || !sound_) return true;
    const SoundName split = SoundName::split(file, settings_.volumeVoice());
    voicePlace_ = sound_->Play(kVoiceSlot, split.entry, kVoiceRate, kVoiceChannels,
                               SoundSystem::Looping::Once, split.volume, split.pan, &meter_);
    if (voicePlace_ >= 0) voiceName_ = std::string(file);
    return true;
}

void GameSound::stopVoice() {
    release(voicePlace_, 0);
    voicePlace_ = -1;
    voiceName_.clear();
    // Called even if no voice was playing, so the listener must bear repeated calls. A voice that
    // ends by itself goes through soundFinished, which does not call it.
    if (voiceStopped_) voiceStopped_();
}

bool GameSound::voicePlaying() const {
    if (voicePlace_ < 0 || !sound_) return false;
    const SoundChannel* channel = sound_->Channel(voicePlace_);
    // A finished channel counts as silent at once, even before soundFinished has cleared the
    // place.
    return channel != nullptr && !channel->Finished();
}

VoiceSample GameSound::voiceSample() const {
    VoiceSample sample;
    // A negative level is raised to 0 first, since converting it to unsigned would make it a huge
    // number.
    sample.level = static_cast<unsigned>(std::max(meter_.Level(), 0));
    sample.sample = static_cast<int>(meter_.Count());
    sample.active = voicePlaying();
    return sample;
}

// ---- Notifications ---------------------------------------------------------------

void GameSound::soundFinished(int place) {
    // Idle roles hold -1, so a negative place would match them.
    if (place < 0) return;
    if (musicPlace_ == place) musicPlace_ = -1;
    for (std::size_t i = 0; i < effectPlaces_.size(); ++i)
        if (effectPlaces_[i] == place) {
            effectPlaces_[i] = -1;
            effectNames_[i].clear();
        }
    if (voicePlace_ == place) {
        voicePlace_ = -1;
        voiceName_.clear();
    }
}

void GameSound::settingsChanged() {
    if (settings_.muteBGM()) {
        stopMusic();
    } else if (musicPlace_ >= 0 && sound_) {
        sound_->FinishFade(musicPlace_);
        sound_->SetVolume(musicPlace_, percentOf(settings_.volumeBGM(), musicVolume_));
    } else if (!record_.music.empty()) {
        // Fades of 0 start the music at once, and Keep leaves the stopwatch that `.waitBGM` reads
        // untouched by a change of settings.
        playMusic(record_.music, 0, 0, record_.musicVolume, MusicClock::Keep);
    }

    if (settings_.muteSE()) {
        stopEffects();
    } else {
        for (std::size_t i = 0; i < effectPlaces_.size(); ++i) {
            const auto role = static_cast<Effect>(i);
            // The volume comes from effectNames_ because it covers one-shot effects too, which the
            // record leaves out.
            if (effectPlaces_[i] >= 0 && sound_)
                sound_->SetVolume(effectPlaces_[i],
                                  SoundName::split(effectNames_[i], settings_.volumeSE()).volume);
            else if (!record_.effects[i].empty())
                playEffect(role, record_.effects[i], Looping::Repeat, 0, 0);
        }
    }

    if (settings_.muteVoice())
        stopVoice();
    else if (voicePlace_ >= 0 && sound_)
        sound_->SetVolume(voicePlace_,
                          SoundName::split(voiceName_, settings_.volumeVoice()).volume);
}

void GameSound::apply(const SoundRecord& saved, MusicClock clock) {
    // Going through the play methods lets music or a loop already playing under the same entry go
    // on unbroken, while an empty saved effect ends whatever its role is playing.
    playMusic(saved.music, kRestoreMusicFadeIn, kRestoreMusicFadeOut, saved.musicVolume, clock);
    playEffect(Effect::First, saved.effects[0], Looping::Repeat, kRestoreEffectFadeIn,
               kRestoreEffectFadeOut);
    playEffect(Effect::Second, saved.effects[1], Looping::Repeat, kRestoreEffectFadeIn,
               kRestoreEffectFadeOut);
}

// ---- Helpers -----------------------------------------------------------------------

void GameSound::release(int place, int fadeOutInterval) {
    if (place < 0 || !sound_) return;
    // The game lets go of the place now: its end is no news to the scene.
    sound_->SetNotify(place, false);
    // If no fade is asked for or FadeOut returns false, the sound is stopped at once. The caller's
    // own place variable is not changed here, so callers that live on must set it to -1
    // themselves.
    if (fadeOutInterval > 0 && sound_->FadeOut(place, fadeOutInterval, 1)) return;
    sound_->Stop(place, SoundSystem::Notice::Silent);
}

} // namespace quilla
