// Sound: mixing ten playing channels and decoding one Ogg track, beside a
// plain loop that sums the same samples with the same gains (the anchor).
#include "demo/encode/VorbisEncoder.h"
#include "media/sound/OggDecoder.h"
#include "media/sound/SoundBuffer.h"
#include "media/sound/SoundMixer.h"
#include "media/sound/VolumeTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace quilla;

constexpr int kChannels = 10;
constexpr int kPulls = 1000; // 10 seconds of 441-frame pulls
// 441 frames at 44,100 a second are 10 ms of sound.
constexpr int kPullFrames = 441;
constexpr int kToneFrames = 44100;

std::vector<std::int16_t> tone(int frames, double f) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100;
        out[2 * static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * f * t));
        out[2 * static_cast<std::size_t>(i) + 1] =
            static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 1.5 * f * t));
    }
    return out;
}

// A ring the benchmark keeps fed itself, in place of a decoding thread.
class FedBuffer final : public MixSource {
  public:
    // Volume and pan are set before the first feed, and that feed fills the ring, so the first mix
    // already finds data.
    FedBuffer(std::mutex& meterLock, std::vector<std::int16_t> pcm, int volume, int pan)
        : buffer_(2, 44100, meterLock), pcm_(std::move(pcm)) {
        buffer_.SetVolume(volume);
        buffer_.SetPan(pan);
        feed();
    }
    void feed() {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm_.data());
        // In bytes, two per sample: a one-second stereo tone is 44,100 x 2 x 2 = 176,400.
        const std::size_t size = pcm_.size() * 2;
        for (;;) {
            // Writes until the ring takes nothing more. The min stops a write at the end of the
            // tone: after 43 full blocks (176,128 bytes) only 272 bytes are left, and the modulo
            // below then brings the offset back to 0.
            const int n = buffer_.Write(
                bytes + offset_, static_cast<int>(std::min<std::size_t>(4096, size - offset_)));
            if (n == 0) break;
            offset_ = (offset_ + static_cast<std::size_t>(n)) % size;
        }
    }
    void MixInto(std::int32_t* stereo, int frames, int master) override {
        buffer_.MixInto(stereo, frames, master);
    }

  private:
    SoundBuffer buffer_;
    std::vector<std::int16_t> pcm_;
    // Byte position in pcm_ of the next write, kept below its size, so a later feed goes on
    // exactly where the ring became full.
    std::size_t offset_ = 0;
};

void BM_MixTenChannels(benchmark::State& state) {
    // One lock is shared by all ten buffers, which keep using it; declared first, it is destroyed
    // after them.
    std::mutex meterLock;
    SoundMixer mixer;
    std::vector<std::unique_ptr<FedBuffer>> sources;
    for (int c = 0; c < kChannels; ++c) {
        // Channel 0 plays 200 Hz at volume 60 and pan -100, channel 9 plays 533 Hz at volume 96
        // and pan 80. The anchor uses the same formulas, and the two must be changed together.
        sources.push_back(std::make_unique<FedBuffer>(meterLock, tone(kToneFrames, 200 + 37 * c),
                                                      60 + 4 * c, c * 20 - 100));
        if (!mixer.Add(sources.back().get())) state.SkipWithError("mixer full");
    }
    std::vector<std::int16_t> out(2 * kPullFrames);
    for (auto _ : state) {
        for (int p = 0; p < kPulls; ++p) {
            // Each pull takes 441 x 4 = 1,764 bytes from a ring, so the sources are topped up
            // before the next one. That refill is part of the measured time.
            mixer.Mix(out.data(), kPullFrames);
            for (auto& s : sources)
                s->feed(); // what the decoding threads do meanwhile
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of output per second of work: 100 / this is the share of one
    // core that mixing takes in real time.
    state.counters["realtime_x"] = benchmark::Counter(
        10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixTenChannels)->Unit(benchmark::kMillisecond);

// The anchor: the same ten sources summed with the same gains from flat
// arrays, with saturation, and nothing else.
void BM_SumSamplesAnchor(benchmark::State& state) {
    std::vector<std::vector<std::int16_t>> pcm;
    std::vector<std::array<std::int32_t, 2>> gains;
    for (int c = 0; c < kChannels; ++c) {
        pcm.push_back(tone(kToneFrames, 200 + 37 * c));
        // Volume and pan are both logarithmic attenuations, so they are added first and converted
        // once. The inner loop then needs a single multiplication per sample.
        const int level = volume::centibels(60 + 4 * c);
        const int pan = volume::panUnits(c * 20 - 100);
        gains.push_back({volume::gainQ16(level + volume::leftAttenuation(pan)),
                         volume::gainQ16(level + volume::rightAttenuation(pan))});
    }
    std::vector<std::int32_t> acc(2 * kPullFrames);
    std::vector<std::int16_t> out(2 * kPullFrames);
    for (auto _ : state) {
        // Starts at 0 in every iteration, so each one sums the same 441,000 frames, ten times
        // round the one-second tone.
        std::size_t position = 0;
        for (int p = 0; p < kPulls; ++p) {
            std::fill(acc.begin(), acc.end(), 0);
            for (int c = 0; c < kChannels; ++c) {
                const auto& src = pcm[static_cast<std::size_t>(c)];
                for (int i = 0; i < kPullFrames; ++i) {
                    const std::size_t f = (position + static_cast<std::size_t>(i)) % kToneFrames;
                    // The gain has 16 fractional bits, so 65536 stands for 1.0 and the shift
                    // removes the scale. With gains up to 1.0 even a full-scale 16-bit sample
                    // keeps the product within 32 bits.
                    acc[2 * static_cast<std::size_t>(i)] +=
                        (src[2 * f] * gains[static_cast<std::size_t>(c)][0]) >> 16;
                    acc[2 * static_cast<std::size_t>(i) + 1] +=
                        (src[2 * f + 1] * gains[static_cast<std::size_t>(c)][1]) >> 16;
                }
            }
            // Clamping waits until all channels are summed. 30000 + 10000 - 10000 gives 30000 this
            // way, but 22767 if it were clamped after the second term.
            for (std::size_t i = 0; i < acc.size(); ++i)
                out[i] = static_cast<std::int16_t>(std::clamp(acc[i], -32768, 32767));
            position += kPullFrames;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime_x"] = benchmark::Counter(
        10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SumSamplesAnchor)->Unit(benchmark::kMillisecond);

// Dividing by 32768 maps the samples into -1.0 up to just below 1.0. The encoder is given frames,
// not samples, hence the half size.
std::string encodeTrack(const std::vector<std::int16_t>& pcm) {
    std::vector<float> samples(pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
        samples[i] = pcm[i] / 32768.0f;
    return demo::encodeVorbis(samples.data(), pcm.size() / 2, 2, 44100, 0.4f, 1);
}

// Decoding a 10-second stereo track in the channel's 4096-byte steps.
void BM_DecodeOggTrack(benchmark::State& state) {
    const std::string ogg = encodeTrack(tone(10 * 44100, 330));
    // Stays false throughout; Decode requires a stop flag, but nothing here interrupts it.
    std::atomic<bool> stop{false};
    std::vector<std::uint8_t> work(4096);
    for (auto _ : state) {
        // A fresh decoder per iteration starts again at the beginning of the track, so opening the
        // stream is timed along with decoding it.
        OggDecoder decoder;
        if (!decoder.OpenBytes(reinterpret_cast<const std::uint8_t*>(ogg.data()), ogg.size(),
                               OggDecoder::Looping::Once, nullptr)) {
            state.SkipWithError("open failed");
            break;
        }
        bool end = false;
        // The body is empty because the decoded sound is discarded, each step overwriting the
        // last. A result of zero or less ends the loop as well as the end flag.
        while (!end && decoder.Decode(work.data(), 4096, stop, end) > 0) {
        }
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["realtime_x"] = benchmark::Counter(
        10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOggTrack)->Unit(benchmark::kMillisecond);

} // namespace
