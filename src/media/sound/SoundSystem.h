#pragma once

#include "media/sound/LoopInfo.h"
#include "media/sound/SoundChannel.h"
#include "media/sound/SoundMixer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

// The formats each sound role asks for when it starts a sound; the file's
// own header has the last word.
namespace soundRole {
inline constexpr int kMusicRate = 44100, kMusicChannels = 2;
inline constexpr int kEffectRate = 22050, kEffectChannels = 2;
inline constexpr int kVoiceRate = 44100, kVoiceChannels = 1;
} // namespace soundRole

namespace platform {
class AudioOutput;
}
class ArchiveSlots;
class TickSource;
class KeyTable;
class LevelMeter;
class MemoryEntry;
class ResourceSource;
class Trace;
class WavSound;

// Where sounds come from: the archive reader of a slot number, and the
// content phrase that sound entries carry (none: entries are read as
// stored).
struct SoundSources {
    std::function<ResourceSource*(int slot)> slot;
    std::optional<std::string> phrase;

    // The program's archives with the sound phrase of the key table.
    static SoundSources fromArchives(ArchiveSlots& archives, const KeyTable& keys);
};

// The program's sound: the device, the mixer, the master volume and ten
// channel places handed out in turn. Every operation is for the main thread;
// the device's thread only pulls Mix.
class SoundSystem {
  public:
    static constexpr int kPlaces = 10;
    // One game tick of output at 44.1 kHz: what the headless runner
    // pulls per tick.
    static constexpr int kFramesPerTick = 441;

    enum class Looping { Once, Repeat };
    enum class Notice { Keep, Silent }; // Stop: whether the scene still hears of the end

    SoundSystem(TickSource& clock, Decoding decoding, Trace* trace = nullptr);
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    void SetSources(SoundSources sources) { sources_ = std::move(sources); }

    // --- the device ---------------------------------------------------------
    // Opens the output and lets it pull the mixer. False (the program then
    // runs silently and every Play returns -1) when no device can be opened.
    [[nodiscard]] bool OpenDevice(platform::AudioOutput& output);
    // A device with no output of its own: the caller pulls Mix (the headless
    // runner, kFramesPerTick frames per tick).
    void OpenVirtualDevice();
    // Stops every sound (silently) and closes the output.
    void CloseDevice();
    bool HasDevice() const { return device_; }
    // The device's pull: fills `frames` stereo 16-bit frames.
    void Mix(std::int16_t* samples, int frames) { mixer_.Mix(samples, frames); }
    SoundMixer& Mixer() { return mixer_; }

    // --- master volume (hundredths of a decibel) ----------------------------
    void RememberVolume() { rememberedVolume_ = device_ ? mixer_.MasterVolume() : 0; }
    void SetMasterVolume(int centibels);
    int RememberedVolume() const { return rememberedVolume_; }
    int MasterVolume() const { return mixer_.MasterVolume(); }
    // Silencing remembers the master volume and sets the minimum; restoring
    // sets the remembered one again. Each does nothing when already so.
    void Silence();
    void Restore();
    bool Silenced() const { return silenced_; }

    // --- channel places -------------------------------------------------------
    // Picks a free place and loads `names` ("name", or "intro:loop" for an intro followed by a
    // loop) from `slot` with the loop information of "name.saf". -1 when no device, no free place
    // or the main entry is missing.
    [[nodiscard]] int Prepare(int slot, std::string_view names, LoopInfo& loopInfo);
    // Prepare, then start a channel there. `rate` and `channels` are the
    // role's defaults; the file's own header decides. Returns the place or -1.
    [[nodiscard]] int Play(int slot, std::string_view names, int rate, int channels,
                           Looping looping, int volume, int pan, LevelMeter* meter);
    // Play at volume 0, then fade in by `step` every `interval` ticks.
    [[nodiscard]] int PlayFadeIn(int slot, std::string_view names, int rate, int channels,
                                 Looping looping, int volume, int pan, LevelMeter* meter,
                                 int interval, int step);

    bool FadeIn(int place, int interval, int step, int target = -1);
    // Fades to silence by `step` every `interval` ticks, then stops.
    bool FadeOut(int place, int interval, int step);
    // Every channel: interval 2, step 1.
    void FadeOutAll();
    // Fades by 1 every `interval` ticks towards `target` (music retuning).
    void FadeTo(int place, int target, int interval);
    void FinishFade(int place);
    void SetVolume(int place, int percent);
    void SetPan(int place, int q);

    void Stop(int place, Notice notice);
    void StopAll(Notice notice);
    void SetNotify(int place, bool on);

    // Whether a channel holds the place (playing or finished but not reaped).
    bool Exists(int place) const { return channel(place) != nullptr; }
    // The channel's decoder position in samples, -1 without a channel.
    std::int64_t Position(int place) const;
    // The channel at a place, or none.
    const SoundChannel* Channel(int place) const { return channel(place); }
    int BusyPlaces() const;

    // Frees every finished channel. For each that still notifies, `ended`
    // is told its place first (the current scene's sound-finished
    // notification). Called once per main-loop pass.
    using EndedCallback = std::function<void(int place)>;
    void Reap(const EndedCallback& ended = {});

    // --- meters and static sounds -------------------------------------------
    // The one lock under which level meters are written, read (their sample
    // rings), attached, detached and freed.
    std::mutex& MeterLock() { return meterLock_; }
    // Takes `meter` away from every channel, so that its owner may free it.
    void DetachMeter(const LevelMeter* meter);
    // Loads a WAV entry of `slot` (with the sound phrase) into `sound`.
    [[nodiscard]] bool LoadWav(WavSound& sound, int slot, std::string_view name);

    // The ".saf" name of a sound entry: its extension replaced.
    static std::string LoopFileName(std::string_view name);

  private:
    struct Place {
        std::unique_ptr<SoundChannel> channel;
        std::shared_ptr<MemoryEntry> main;
        std::shared_ptr<MemoryEntry> second;
        LoopInfo secondLoop;
        bool reserved = false;
        bool stopped = false; // ended through Stop, not by itself
    };

    SoundChannel* channel(int place) const;
    int choosePlace();
    void freePlace(int place);
    std::shared_ptr<MemoryEntry> loadEntry(int slot, std::string_view name) const;
    LoopInfo loadLoopInfo(int slot, std::string_view name) const;
    void trace(std::string_view action, int place, std::string_view name) const;
    SoundContext context();

    TickSource& clock_;
    Decoding decoding_;
    Trace* trace_;
    SoundSources sources_;
    SoundMixer mixer_;
    std::mutex meterLock_;
    platform::AudioOutput* output_ = nullptr;
    bool device_ = false;
    int rememberedVolume_ = 0;
    bool silenced_ = false;

    std::array<Place, kPlaces> places_;
    // Stopped channels whose decoding thread has not ended yet: kept (out
    // of the places and of the mixer) until it has.
    std::vector<std::unique_ptr<SoundChannel>> lingering_;
    int lastPlace_ = kPlaces - 1; // so the first search starts at place 0
};

} // namespace quilla
