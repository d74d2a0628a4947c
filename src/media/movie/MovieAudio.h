#pragma once

#include "media/sound/SoundMixer.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace quilla {

// A movie's sound as one source of the program's mixer: a ring of 44.1 kHz
// 16-bit stereo frames that the main thread fills as it decodes and the
// mixer drains. How far the mixer has drained it is the movie's clock.
// Writer and mixer share only atomics; a muted movie is drained at the same
// pace, silently, so its clock runs all the same.
class MovieAudio final : public MixSource {
  public:
    static constexpr int kCapacityFrames = 1 << 16; // about 1.5 s

    MovieAudio();

    // Writer side: copies as many of `frames` stereo frames as fit; returns
    // how many were taken.
    int Write(const std::int16_t* stereo, int frames);
    int BufferedFrames() const;
    int FreeFrames() const { return kCapacityFrames - BufferedFrames(); }
    // No more frames will come.
    void SetEnded() { ended_.store(true, std::memory_order_release); }
    bool Ended() const { return ended_.load(std::memory_order_acquire); }
    // Every frame written has been played.
    bool Drained() const { return Ended() && BufferedFrames() == 0; }
    // Attenuation in hundredths of a decibel; -10000 is silence.
    void SetVolume(int centibels) { volume_.store(centibels, std::memory_order_release); }
    std::uint64_t ConsumedFrames() const { return read_.load(std::memory_order_acquire); }

    void MixInto(std::int32_t* stereo, int frames, int masterCentibels) override;

  private:
    std::vector<std::int16_t> ring_;
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<int> volume_{0};
    std::atomic<bool> ended_{false};
};

} // namespace quilla
