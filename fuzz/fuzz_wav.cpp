// The WAV loader: the input is the entry's bytes. A load must either fail or
// hold exactly the frames its header promises, and play without reading
// past them.
#include "media/archive/MemoryBlock.h"
#include "media/archive/ResourceSource.h"
#include "media/sound/SoundMixer.h"
#include "media/sound/WavSound.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One entry over the fuzzer's bytes.
class BytesSource final : public quilla::ResourceSource {
  public:
    BytesSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Open(const std::string&) override { return true; }
    bool OpenPart(const std::string&, int) override { return true; }
    bool Close() override { return true; }
    // The position is rewound before the name is compared, so even a refused name leaves reading
    // at the start.
    bool OpenEntry(std::string_view name) override {
        position_ = 0;
        return name == name_;
    }
    std::int64_t Read(void* buffer, std::size_t count) override {
        // position_ never exceeds size_, so the subtraction cannot wrap. With 10 bytes of input
        // and position 8, a request for 4 copies 2, and the next one returns 0.
        const std::size_t n = std::min(count, size_ - position_);
        std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        return static_cast<std::int64_t>(n);
    }
    bool Seek(std::uint64_t position) override {
        // A seek to the very end is refused and leaves the position as it was: with 10 bytes, 9 is
        // the last position accepted, and an empty input refuses even 0.
        if (position >= size_) return false;
        position_ = static_cast<std::size_t>(position);
        return true;
    }
    void CloseEntry() override {}
    bool Reset() override { return true; }
    std::uint32_t Size() const override { return static_cast<std::uint32_t>(size_); }
    std::unique_ptr<ResourceSource> Clone() const override { return nullptr; }
    const std::string& EntryName() const override { return name_; }
    bool EntryIsLoose() const override { return false; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    std::string name_ = "x.wav";
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quilla;
    // Size() reports 32 bits, so a longer input would be announced with a truncated length.
    if (size > 0xFFFFFFFFu) return 0;
    BytesSource source(data, size);
    SoundMixer mixer;
    WavSound wav(mixer);
    if (!wav.Load(source, "x.wav")) return 0;
    const WavFormat& f = wav.Format();
    // For example, 400 bytes of data with a block of 4 must give exactly 100 frames.
    if (f.dataSize > size - WavFormat::kHeaderSize ||
        wav.Frames() != f.dataSize / static_cast<std::uint32_t>(f.blockAlign))
        std::abort();
    wav.Play(WavSound::Looping::Repeat, 100);
    // Two samples for each of the 700 frames mixed below.
    std::int16_t out[2 * 700];
    mixer.Mix(out, 700);
    wav.Play(WavSound::Looping::Once, 50);
    mixer.Mix(out, 700);
    return 0;
}
