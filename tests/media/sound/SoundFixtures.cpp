/*
 * Builds the inputs of the sound tests and the rig that plays them. Synthetic tones are encoded to
 * Ogg Vorbis and decoded again by a plain sequential reader, whose samples serve as the reference;
 * small writers lay out loop files and WAV files byte by byte. The rig packs the given entries
 * into an archive, opens it and connects it to a sound system on a virtual timer. Running the rig
 * fires the timer once and then pulls that tick's frames, over and over.
 */
#include "SoundFixtures.h"

#include "demo/encode/VorbisEncoder.h"
#include "media/archive/CipherKey.h"
#include "media/archive/PazWriter.h"

#include <gtest/gtest.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace quilla::test {

// The two sines peak at 6000 + 3000 = 9000, so the cast to 16 bits cannot overflow. With seed 1
// the channels have base tones of 220 Hz, 440 Hz and so on.
Pcm makeTone(int frames, int channels, long rate, double seed) {
    Pcm out(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int c = 0; c < channels; ++c) {
            const double f = 220.0 * seed * (c + 1);
            const double v =
                6000 * std::sin(2 * M_PI * f * t) + 3000 * std::sin(2 * M_PI * 3.1 * f * t);
            out[static_cast<std::size_t>(i) * channels + c] = static_cast<std::int16_t>(v);
        }
    }
    return out;
}

std::string encodeOgg(const Pcm& pcm, int channels, long rate) {
    std::vector<float> samples(pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
        samples[i] = pcm[i] / 32768.0f;
    const std::size_t frames = channels > 0 ? pcm.size() / static_cast<std::size_t>(channels) : 0;
    return demo::encodeVorbis(samples.data(), frames, channels, rate, 0.4f, 1234);
}

namespace {

struct MemoryFile {
    const std::string* bytes;
    std::size_t position = 0;
};

// Follows the fread contract: it copies whole items only and returns their number, and 0 tells
// vorbisfile that the data has ended. `size` must not be zero.
std::size_t readMemory(void* ptr, std::size_t size, std::size_t count, void* self) {
    auto& f = *static_cast<MemoryFile*>(self);
    const std::size_t items = std::min(count, (f.bytes->size() - f.position) / size);
    std::memcpy(ptr, f.bytes->data() + f.position, items * size);
    f.position += items * size;
    return items;
}

} // namespace

Pcm decodeOgg(const std::string& ogg, int* channels) {
    // Straight through, without seeking: an independent reading of the file.
    MemoryFile file{&ogg};
    OggVorbis_File vf;
    // A null seek callback makes vorbisfile treat the source as a stream; a null close callback
    // leaves the memory with the caller.
    const ov_callbacks callbacks = {readMemory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) return {};
    if (channels) *channels = ov_info(&vf, -1)->channels;
    Pcm out;
    char buffer[4096];
    int link = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. The result counts bytes, hence the
        // halving below; 0 is the end and a negative value an error, and both leave the loop with
        // what was decoded so far.
        const long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &link);
        if (n <= 0) break;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(n) / 2);
        std::memcpy(out.data() + at, buffer, static_cast<std::size_t>(n));
    }
    ov_clear(&vf);
    return out;
}

namespace {
// Low byte first whatever the host's byte order: 36 becomes 24 00 00 00 in hex.
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
} // namespace

// The end comes before the start. safBytes(15000, 5000) gives 98 3A 00 00, 88 13 00 00 and four
// zero bytes.
std::string safBytes(std::int32_t end, std::int32_t start, std::int32_t lapped) {
    std::string s;
    put32(s, static_cast<std::uint32_t>(end));
    put32(s, static_cast<std::uint32_t>(start));
    put32(s, static_cast<std::uint32_t>(lapped));
    return s;
}

std::string wavBytes(const std::vector<std::uint8_t>& data, int channels, long rate, int bits) {
    std::string s = "RIFF";
    // The RIFF size leaves out its own 8 leading bytes, so it is 44 - 8 = 36 plus the data: 1000
    // data bytes give 1036.
    put32(s, static_cast<std::uint32_t>(36 + data.size()));
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, static_cast<std::uint16_t>(channels));
    put32(s, static_cast<std::uint32_t>(rate));
    put32(s, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(s, static_cast<std::uint16_t>(channels * bits / 8));
    put16(s, static_cast<std::uint16_t>(bits));
    s += "data";
    put32(s, static_cast<std::uint32_t>(data.size()));
    s.append(data.begin(), data.end());
    return s;
}

// Uses EXPECT because gtest's fatal assertions cannot return from a constructor; a failed step is
// recorded and the setup goes on.
SoundRig::SoundRig(const std::map<std::string, std::string>& entries, Decoding decoding,
                   bool device) {
    PazWriter writer(ArchiveMode::Keyed, CipherKey{}, CipherKey{}, 7);
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(writer.addWithPhrase(name, bytes, std::string_view(kPhrase)));
    EXPECT_TRUE(writer.writeTo(dir / "bgm.paz"));
    EXPECT_TRUE(archive.Open((dir / "bgm").string()));
    EXPECT_TRUE(clock.start(10, timer));
    trace.captureToString(&traceText);
    trace.setTickSource([this] { return clock.now(); });
    sound = std::make_unique<SoundSystem>(clock, decoding, &trace);
    // Only slot 5 leads to the archive, any other slot has no source. The callback holds `this`,
    // so the sound system must not outlive the rig.
    sound->SetSources(
        SoundSources{[this](int slot) -> ResourceSource* { return slot == 5 ? &archive : nullptr; },
                     std::string(kPhrase)});
    if (device) sound->OpenVirtualDevice();
}

// Ends the sound system while the clock, trace and archive it uses still exist.
SoundRig::~SoundRig() {
    sound.reset();
}

Pcm SoundRig::mix(int frames) {
    Pcm out(static_cast<std::size_t>(frames) * 2);
    sound->Mix(out.data(), frames);
    return out;
}

Pcm SoundRig::run(int ticks) {
    Pcm out;
    for (int t = 0; t < ticks; ++t) {
        // Time moves first, so the frames pulled next belong to the tick that has just begun.
        timer.fire();
        const Pcm piece = mix(SoundSystem::kFramesPerTick);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

} // namespace quilla::test
