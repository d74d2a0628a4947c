/*
 * Creates and scales interleaved float samples, then turns them into file bytes held in strings.
 * The WAV and loop writers build their fields byte by byte, low byte first, so the output does not
 * depend on the machine's byte order.
 */
#include "demo/Audio.h"

#include "demo/encode/VorbisEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quilla::demo {

Pcm silence(int rate, int channels, double seconds) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    // Truncates to whole frames before multiplying by the channels: 0.5 s at 44100 Hz stereo gives
    // 22050 frames, 44100 samples.
    pcm.samples.assign(std::size_t(seconds * rate) * std::size_t(channels), 0.0f);
    return pcm;
}

void normalise(Pcm& pcm, float peak) {
    float top = 0;
    for (float v : pcm.samples)
        top = std::max(top, std::fabs(v));
    // Silence or an empty buffer is left alone, avoiding a division by zero.
    if (top <= 0) return;
    for (float& v : pcm.samples)
        v *= peak / top;
}

std::string encodeOgg(const Pcm& pcm, float quality, int serial) {
    return encodeVorbis(pcm.samples.data(), pcm.frames(), pcm.channels, pcm.rate, quality, serial);
}

namespace {

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, std::uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}

} // namespace

std::string encodeWav(const Pcm& pcm) {
    const std::uint32_t dataSize = std::uint32_t(pcm.samples.size() * 2);
    std::string s = "RIFF";
    // The RIFF size omits its own first 8 bytes: 44 - 8 = 36.
    put32(s, 36 + dataSize);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, std::uint16_t(pcm.channels));
    put32(s, std::uint32_t(pcm.rate));
    put32(s, std::uint32_t(pcm.rate * pcm.channels * 2));
    put16(s, std::uint16_t(pcm.channels * 2));
    put16(s, 16);
    s += "data";
    put32(s, dataSize);
    // Clamping first keeps the value within 16 bits: 1.5 becomes 32767 and -1 becomes -32767.
    for (float v : pcm.samples)
        put16(s, std::uint16_t(std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    return s;
}

std::string safFile(std::int32_t loopEnd, std::int32_t loopStart, bool lapped) {
    std::string s;
    put32(s, std::uint32_t(loopEnd));
    put32(s, std::uint32_t(loopStart));
    put32(s, lapped ? 1u : 0u);
    return s;
}

} // namespace quilla::demo
