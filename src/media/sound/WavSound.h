#pragma once

#include "media/archive/MemoryBlock.h"
#include "media/sound/SoundMixer.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quilla {

class ResourceSource;

// The format fields of a canonical 44-byte PCM WAV header.
struct WavFormat {
    static constexpr std::size_t kHeaderSize = 44;

    int channels = 0;
    long rate = 0;
    long bytesPerSecond = 0;
    int blockAlign = 0;
    int bits = 0;
    std::uint32_t dataSize = 0;

    // Checks "RIFF" at 0, "WAVE" at 8, "fmt " at 12, a format size of 16,
    // format tag 1 (PCM) and "data" at 36, and that the format is one the
    // mixer plays: 1 or 2 channels of 8 or 16 bits, a block of one frame.
    static std::optional<WavFormat> parse(const std::uint8_t* header, std::size_t size);
};

// A short uncompressed sound played from one buffer (menus and screen
// effects): loaded whole, then played once or looping at a volume. 8-bit
// data is widened to 16 bits when loaded.
class WavSound final : public MixSource {
  public:
    explicit WavSound(SoundMixer& mixer);
    ~WavSound();
    WavSound(const WavSound&) = delete;
    WavSound& operator=(const WavSound&) = delete;

    // Selects `name` on `source` (the sound's MemoryEntry), checks the
    // header and reads the data. A data size larger than the bytes that
    // follow the header rejects the file. The entry is released either way.
    [[nodiscard]] bool Load(ResourceSource& source, std::string_view name);
    bool Loaded() const { return loaded_; }
    const WavFormat& Format() const { return format_; }
    // Frames of sound held.
    std::uint32_t Frames() const { return frames_; }

    enum class Looping { Once, Repeat };
    // Stops, sets the volume, rewinds and plays.
    void Play(Looping looping, int volume);
    void Stop();
    void SetVolume(int percent);
    int Volume() const { return volume_.load(std::memory_order_acquire); }
    bool Playing() const { return playing_.load(std::memory_order_acquire); }

    void MixInto(std::int32_t* stereo, int frames, int masterCentibels) override;

  private:
    void unload();

    SoundMixer& mixer_;
    bool registered_ = false;
    bool loaded_ = false;
    WavFormat format_;
    MemoryBlock samples_; // 16-bit, interleaved
    std::uint32_t frames_ = 0;

    std::atomic<bool> playing_{false};
    std::atomic<bool> looping_{false};
    std::atomic<int> volume_{100};

    // Mixer only (changed by the main thread under the mixer lock).
    std::uint32_t position_ = 0;
    long phase_ = 0;
};

} // namespace quilla
