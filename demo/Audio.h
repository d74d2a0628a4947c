#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sound for the demo game: sample buffers, a few synthesis helpers, and the
// encoders that turn them into the files the archives hold (Ogg Vorbis
// through libvorbis's encoder, 16-bit PCM WAV, ".saf" loop points).
namespace quilla::demo {

struct Pcm {
    int rate = 44100;
    int channels = 2;
    std::vector<float> samples; // interleaved, -1..1

    std::size_t frames() const { return channels ? samples.size() / std::size_t(channels) : 0; }
    // Adds `value` into channel `ch` of frame `frame` (ignored outside).
    void add(std::size_t frame, int ch, float value) {
        const std::size_t i = frame * std::size_t(channels) + std::size_t(ch);
        if (i < samples.size()) samples[i] += value;
    }
};

Pcm silence(int rate, int channels, double seconds);
// Scales so that the loudest sample reaches `peak`.
void normalise(Pcm& pcm, float peak);

// Ogg Vorbis at the given quality (-0.1 to 1.0); the stream serial is fixed
// so that the same samples always give the same bytes. Empty on failure.
std::string encodeOgg(const Pcm& pcm, float quality, int serial);
// A canonical 44-byte-header PCM WAV, 16 bits.
std::string encodeWav(const Pcm& pcm);
// A ".saf" loop file: loop end (samples per channel; 0 = end of file), loop
// start, and whether the jump is lapped.
std::string safFile(std::int32_t loopEnd, std::int32_t loopStart, bool lapped);

} // namespace quilla::demo
