#pragma once

#include "core/GameClock.h"
#include "media/archive/PazArchive.h"
#include "media/sound/SoundSystem.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "support/TestPaths.h"
#include "util/Trace.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quilla::test {

using Pcm = std::vector<std::int16_t>; // interleaved

// A test signal: a few sines of modest amplitude, different per channel, so
// that left and right and every position are told apart.
Pcm makeTone(int frames, int channels, long rate, double seed = 1.0);
// Encodes PCM as an Ogg Vorbis file with vorbisenc.
std::string encodeOgg(const Pcm& pcm, int channels, long rate);
// Decodes a whole Ogg file straight through (the reference the mixer's
// output is checked against). Empty on failure.
Pcm decodeOgg(const std::string& ogg, int* channels = nullptr);
// A ".saf" file.
std::string safBytes(std::int32_t end, std::int32_t start, std::int32_t lapped = 0);
// A canonical 44-byte-header PCM WAV.
std::string wavBytes(const std::vector<std::uint8_t>& data, int channels, long rate, int bits);

// One archive slot of sounds (entries carry the sound content phrase), a
// virtual clock and a sound system decoding synchronously on a virtual
// device, with its trace captured.
class SoundRig {
  public:
    static constexpr const char* kPhrase = "sound phrase for tests";

    explicit SoundRig(const std::map<std::string, std::string>& entries,
                      Decoding decoding = Decoding::Synchronous, bool device = true);
    ~SoundRig();

    // Pulls `frames` frames from the mixer.
    Pcm mix(int frames);
    // Advances the clock by `ticks` ticks, pulling one tick of output per
    // tick; returns all of it.
    Pcm run(int ticks);

    TempDir dir;
    PazArchive archive;
    platform::VirtualTimerDevice timer;
    GameClock clock;
    Trace trace;
    std::string traceText;
    std::unique_ptr<SoundSystem> sound;
};

// Frame i of an interleaved stereo buffer.
inline std::int16_t left(const Pcm& p, std::size_t i) {
    return p[2 * i];
}
inline std::int16_t right(const Pcm& p, std::size_t i) {
    return p[2 * i + 1];
}
// What the mixer makes of a sample at a gain (16.16).
inline std::int16_t scaled(std::int16_t s, std::int32_t gain) {
    return static_cast<std::int16_t>((s * gain) >> 16);
}

} // namespace quilla::test
