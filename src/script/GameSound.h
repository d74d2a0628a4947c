#pragma once

#include "media/sound/LevelMeter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quilla {

class GameClock;
class SoundSystem;
class SystemParams;

// The sounds a play keeps so that a loaded game, or a settings change, can
// start them again: the music with its percentage and the looping effects.
struct SoundRecord {
    std::string music;                  // as the script wrote it, with any "[volume,pan]" suffix
    int musicVolume = 100;              // the percentage last given to `.playBGM`
    std::array<std::string, 2> effects; // looping effects only; empty otherwise

    bool operator==(const SoundRecord&) const = default;
};

// One sample of the voice's loudness for the moving lips: the level of the
// last segment played, a number that changes with every new level, and
// whether a voice plays at all.
struct VoiceSample {
    unsigned level = 0;
    int sample = -1;
    bool active = false;
};

// The game's sound state: which place of the SoundSystem holds the music,
// each of the two sound effects and the voice, the record of what should be
// playing, and the level meter that voices carry for lip-sync. The script's
// sound commands and the message window's voices all go through here, so the
// mute settings and the per-speaker voice switches are applied in one place.
//
// Without a sound system (tests of other parts, a silent program) every
// operation still keeps the record; nothing plays.
class GameSound {
  public:
    enum class Effect { First = 0, Second = 1 };
    enum class Looping { Once, Repeat };
    // Whether `.playBGM` restarts the music stopwatch that `.waitBGM` reads;
    // the game scene keeps it while it puts a saved state back.
    enum class MusicClock { Reset, Keep };

    // The archive slots and default formats of the four roles.
    static constexpr int kMusicSlot = 5;
    static constexpr int kVoiceSlot = 6;
    static constexpr int kEffectSlots[2] = {7, 8};

    GameSound(SoundSystem* sound, SystemParams& settings, GameClock& clock);
    // Stops every sound of the game silently and takes the meter back.
    ~GameSound();
    GameSound(const GameSound&) = delete;
    GameSound& operator=(const GameSound&) = delete;

    // `.playBGM`: the same music (by entry name) is retuned in place; another
    // one replaces it, the old music fading out over `fadeOut` ticks per
    // percent (or stopping at once when 0 or less) and the new one fading in
    // by `fadeIn` percent every 2 ticks (or starting at full volume). An
    // empty name just ends the music.
    void playMusic(std::string_view name, int fadeIn, int fadeOut, int volumePercent,
                   MusicClock clock = MusicClock::Reset);
    // `.playSE` and `.playSE2`.
    void playEffect(Effect role, std::string_view name, Looping looping, int fadeIn, int fadeOut);
    // `.playVoice`: nothing but stopping when voices are muted or the name is
    // empty.
    void playVoiceCommand(std::string_view name);
    // Starts a voice (a message's, a replayed one): false when the speaker's
    // voices are switched off in the settings. The name may carry a folder
    // ("voice\name.ogg"); only the part after the last backslash counts.
    bool playVoice(std::string_view name);

    void stopVoice();
    void stopMusic();
    void stopEffects();

    bool voicePlaying() const;
    // What the moving lips read each pass.
    VoiceSample voiceSample() const;
    // Told whenever the voice is stopped, so that the stage can close the
    // mouths at once.
    void setVoiceStoppedListener(std::function<void()> listener) {
        voiceStopped_ = std::move(listener);
    }

    // A sound at `place` ended by itself (the SoundSystem's reap): the role
    // that held it forgets it.
    void soundFinished(int place);
    // The sound settings changed: volumes are applied again, muted roles
    // stop, and recorded sounds of a role no longer muted start again.
    void settingsChanged();
    // Starts the sounds of a saved record (a loaded game, the state of a
    // backlog entry): its music with its percentage, its effects looping.
    void apply(const SoundRecord& saved, MusicClock clock = MusicClock::Keep);

    const SoundRecord& record() const { return record_; }
    int musicPlace() const { return musicPlace_; }
    int effectPlace(Effect role) const { return effectPlaces_[index(role)]; }
    int voicePlace() const { return voicePlace_; }
    int musicVolume() const { return musicVolume_; }
    const LevelMeter& meter() const { return meter_; }

    // The speaker part of a voice name that the settings switch: three
    // characters when the fourth is "-", else two.
    static std::string_view speakerPrefix(std::string_view voiceName);
    // The part after the last backslash (outside two-byte characters).
    static std::string_view baseName(std::string_view voiceName);

  private:
    static std::size_t index(Effect role) { return static_cast<std::size_t>(role); }
    // Lets go of a place: no end notice, then a fade-out of `interval` ticks
    // per percent, or a stop at once when `interval` is 0 or less.
    void release(int place, int fadeOutInterval);

    SoundSystem* sound_;
    SystemParams& settings_;
    GameClock& clock_;
    LevelMeter meter_;
    std::function<void()> voiceStopped_;

    SoundRecord record_;
    int musicPlace_ = -1;
    int musicVolume_ = 100;
    std::array<int, 2> effectPlaces_{-1, -1};
    std::array<std::string, 2> effectNames_; // what each effect place plays
    int voicePlace_ = -1;
    std::string voiceName_;
};

// How the script's sound commands find the game's sounds: the game's hooks
// implement this when a sound state is built.
class SoundHost {
  public:
    virtual ~SoundHost() = default;
    virtual GameSound& gameSound() = 0;
};

} // namespace quilla
