#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace quilla {

// Collects mixed 44.1 kHz 16-bit stereo frames and writes them as a WAV file
// at the end (the headless runner's recording of a run). The frames wait in
// an anonymous scratch file, since the header needs the final size; the WAV
// itself is written through a temporary file and a rename.
class WavWriter {
  public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    explicit WavWriter(std::filesystem::path target);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends `frames` interleaved stereo frames. False once anything failed
    // or the file would pass the format's 4 GiB.
    bool Append(const std::int16_t* samples, int frames);
    // Writes the WAV file. False when any append or the write failed.
    [[nodiscard]] bool Finish();

    std::uint64_t Frames() const { return bytes_ / 4; }

  private:
    std::filesystem::path target_;
    std::FILE* scratch_ = nullptr;
    std::uint64_t bytes_ = 0;
    bool failed_ = false;
};

} // namespace quilla
