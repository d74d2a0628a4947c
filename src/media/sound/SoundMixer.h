#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace quilla {

// Anything the mixer plays: streamed channels and static WAV sounds.
class MixSource {
  public:
    // Adds `frames` frames of 44.1 kHz stereo into `stereo` (2 x frames
    // 32-bit sums), scaled by the master attenuation in hundredths of a
    // decibel. Called with the mixer lock held; must not wait.
    virtual void MixInto(std::int32_t* stereo, int frames, int masterCentibels) = 0;

  protected:
    ~MixSource() = default;
};

// Sums every registered source into 16-bit stereo with saturation. The
// device (or the headless runner) pulls Mix; the main thread registers and
// removes sources. The lock is held by Mix for one pull and by the main
// thread only to change the list, never by a decoding thread, and Mix does no
// allocation.
class SoundMixer {
  public:
    static constexpr int kMaxSources = 64;
    static constexpr int kBlockFrames = 512;

    SoundMixer() = default;
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // Fills `frames` interleaved stereo frames.
    void Mix(std::int16_t* samples, int frames);

    // False when the list is full.
    [[nodiscard]] bool Add(MixSource* source);
    // After Remove returns, Mix no longer touches the source.
    void Remove(MixSource* source);

    // The master attenuation in hundredths of a decibel (0 full, -10000
    // silence), applied to everything at the next pull.
    void SetMasterVolume(int centibels);
    int MasterVolume() const { return master_.load(std::memory_order_acquire); }

    // The lock the mixer holds while it pulls, for changes that must not
    // interleave with a pull (static sounds rewinding, synchronous stops).
    std::mutex& Lock() { return lock_; }

  private:
    std::mutex lock_;
    std::array<MixSource*, kMaxSources> sources_{};
    int count_ = 0;
    std::atomic<int> master_{0};
    std::array<std::int32_t, 2 * kBlockFrames> accumulator_{};
};

} // namespace quilla
