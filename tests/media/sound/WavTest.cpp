// Static WAV sounds and the WAV recording of mixed output.
#include "SoundFixtures.h"

#include "media/sound/VolumeTable.h"
#include "media/sound/WavSound.h"
#include "media/sound/WavWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quilla::test {
namespace {

std::vector<std::uint8_t> pcm16(const Pcm& samples) {
    std::vector<std::uint8_t> out;
    for (std::int16_t s : samples) {
        // The low byte goes first, as WAV stores it. Masking after the shift keeps negative
        // samples intact, so -2 becomes FE FF.
        out.push_back(static_cast<std::uint8_t>(s & 0xFF));
        out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return out;
}

TEST(WavSound, PlaysOnceOrLoopingFromOneBuffer) {
    const Pcm tone = makeTone(1000, 2, 44100, 2.0);
    SoundRig rig({{"click.wav", wavBytes(pcm16(tone), 2, 44100, 16)}});
    WavSound wav(rig.sound->Mixer());
    ASSERT_TRUE(rig.sound->LoadWav(wav, 5, "click.wav"));
    EXPECT_EQ(wav.Frames(), 1000u);

    wav.Play(WavSound::Looping::Once, 50);
    const std::int32_t g = volume::gainQ16(volume::centibels(50));
    // Asks for 500 frames more than the sound holds, so the tail from sample 2000 (1000 frames of
    // two samples) must be silence.
    Pcm out = rig.mix(1500);
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(out[2 * i + 1], scaled(tone[2 * i + 1], g)) << i;
    for (std::size_t i = 2000; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
    EXPECT_FALSE(wav.Playing());

    wav.Play(WavSound::Looping::Repeat, 100);
    // Frame i must equal tone frame i % 1000, so frame 2300 repeats frame 300. At volume 100 the
    // samples come out unscaled and need no gain in the comparison.
    out = rig.mix(2500);
    for (std::size_t i = 0; i < 2500; ++i)
        ASSERT_EQ(left(out, i), tone[2 * (i % 1000)]) << i;
    EXPECT_TRUE(wav.Playing());
    wav.Stop();
    out = rig.mix(100);
    EXPECT_EQ(out, Pcm(200, 0));
}

TEST(WavSound, EightBitMonoIsWidened) {
    SoundRig rig({{"b.wav", wavBytes({128, 255, 0, 192}, 1, 44100, 8)}});
    WavSound wav(rig.sound->Mixer());
    ASSERT_TRUE(rig.sound->LoadWav(wav, 5, "b.wav"));
    wav.Play(WavSound::Looping::Once, 100);
    const Pcm out = rig.mix(4);
    // An unsigned byte b becomes (b - 128) * 256 and goes to both channels: 255 gives 32512, 0
    // gives -32768 and 192 gives 16384.
    EXPECT_EQ(out, (Pcm{0, 0, 127 * 256, 127 * 256, -32768, -32768, 64 * 256, 64 * 256}));
}

TEST(WavSound, RejectsDamagedHeaders) {
    const std::string good = wavBytes(std::vector<std::uint8_t>(400, 1), 2, 22050, 16);
    // Overwrites bytes in place, so the file length and the other fields stay as they were.
    // Replacements that contain zero bytes pass their length, since a plain literal would end at
    // the first zero.
    auto patched = [&](std::size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    const std::pair<const char*, std::string> cases[] = {
        {"riff", patched(0, "RIFX")},
        {"wave", patched(8, "AVI ")},
        {"fmt", patched(12, "fmtx")},
        {"format size 18", patched(16, std::string("\x12\0\0\0", 4))},
        {"float format", patched(20, std::string("\x03\0", 2))},
        {"no data tag", patched(36, "LIST")},
        {"24 bits", patched(34, std::string("\x18\0", 2))},
        {"six channels", patched(22, std::string("\x06\0", 2))},
        {"block size", patched(32, std::string("\x02\0", 2))},
        {"data past the end", patched(40, std::string("\x91\x01\0\0", 4))}, // 401 bytes
        {"short file", good.substr(0, 30)},
        {"no data", wavBytes({}, 2, 22050, 16)},
    };
    for (const auto& [what, bytes] : cases) {
        SoundRig rig({{"x.wav", bytes}});
        WavSound wav(rig.sound->Mixer());
        EXPECT_FALSE(rig.sound->LoadWav(wav, 5, "x.wav")) << what;
        EXPECT_FALSE(wav.Loaded()) << what;
    }
    // The unpatched file must load, otherwise the rejections above could come from a fault in the
    // base file.
    SoundRig rig({{"x.wav", good}});
    WavSound wav(rig.sound->Mixer());
    EXPECT_TRUE(rig.sound->LoadWav(wav, 5, "x.wav"));
}

TEST(WavWriter, WritesAValidFileOfTheMixedFrames) {
    TempDir dir;
    WavWriter writer(dir / "out.wav");
    Pcm frames;
    for (int i = 0; i < 3000; ++i)
        frames.push_back(static_cast<std::int16_t>(i * 21 - 30000));
    ASSERT_TRUE(writer.Append(frames.data(), 1000));
    // A stereo frame is two samples, so the second block starts 1000 * 2 samples in and is 500
    // frames long.
    ASSERT_TRUE(writer.Append(frames.data() + 2000, 500));
    ASSERT_TRUE(writer.Finish());

    const std::string file = readFile(dir / "out.wav");
    ASSERT_EQ(file.size(), 44u + 1500 * 4);
    const auto format =
        WavFormat::parse(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    ASSERT_TRUE(format);
    EXPECT_EQ(format->channels, 2);
    EXPECT_EQ(format->rate, 44100);
    EXPECT_EQ(format->bits, 16);
    EXPECT_EQ(format->bytesPerSecond, 176400);
    EXPECT_EQ(format->dataSize, 6000u);
    // 6036 is 0x1794, stored low byte first; this size leaves out the first 8 bytes of the
    // 6044-byte file.
    EXPECT_EQ(file.substr(4, 4), std::string("\x94\x17\0\0", 4)); // 36 + 6000
    Pcm back(3000);
    std::memcpy(back.data(), file.data() + 44, 6000);
    EXPECT_EQ(Pcm(back.begin(), back.begin() + 2000), Pcm(frames.begin(), frames.begin() + 2000));
    EXPECT_EQ(Pcm(back.begin() + 2000, back.end()),
              Pcm(frames.begin() + 2000, frames.begin() + 3000));
}

TEST(WavWriter, UnwritableTargetFails) {
    TempDir dir;
    WavWriter writer(dir / "missing" / "out.wav");
    const std::int16_t frame[2] = {1, 2};
    // Append succeeds even though the target folder does not exist. The failure shows up in the
    // result of Finish, so that result must be checked.
    ASSERT_TRUE(writer.Append(frame, 1));
    EXPECT_FALSE(writer.Finish());
}

} // namespace
} // namespace quilla::test
