// Movies: decoding an 800 x 600 MPEG-1 system stream of three seconds (the
// size, rate and bit rate of the demo's opening, with moving night-sky
// pictures and MP2 sound) and converting every picture into the screen's
// 32-bit pixels, beside a memcpy of the same converted frames (the anchor).
// "realtime" counts seconds of movie per second of work on one core.
#include "demo/encode/MovieEncoder.h"
#include "media/movie/FrameScaler.h"
#include "media/movie/MovieDecoder.h"
#include "media/movie/MovieStream.h"
#include "media/movie/SpanSource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace quilla;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFps = 25;
constexpr int kFrames = 3 * kFps;

const std::string& opening() {
    static const std::string movie = [] {
        demo::MovieRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.fps = kFps;
        recipe.frames = kFrames;
        recipe.bitRate = 2500000;
        recipe.paint = [](int f, std::uint32_t* pixels) {
            // A night gradient with fixed stars, a sweeping beam and a
            // moving disc: detail and motion for the encoder to work on.
            const double a = f * 0.06;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    std::uint32_t b = 40 + y * 80 / kHeight, g = 20 + y * 30 / kHeight, r = 20;
                    if (((x * 7919 + y * 104729) % 997) == 0) r = g = b = 240;
                    const double dx = x - 550, dy = y - 160;
                    const double angle = std::atan2(dy, dx);
                    if (std::fabs(std::remainder(angle - a - M_PI, 2 * M_PI)) < 0.12 &&
                        dx * dx + dy * dy < 600 * 600)
                        r = std::min<std::uint32_t>(255, r + 120),
                        g = std::min<std::uint32_t>(255, g + 110),
                        b = std::min<std::uint32_t>(255, b + 80);
                    const double cx = 100 + f * 8, cy = 450;
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 60 * 60)
                        r = 220, g = 200, b = 120;
                    pixels[std::size_t(y) * kWidth + std::size_t(x)] =
                        0xFF000000u | (r << 16) | (g << 8) | b;
                }
        };
        recipe.sound.resize(2 * std::size_t(3.2 * 44100));
        for (std::size_t i = 0; i < recipe.sound.size() / 2; ++i)
            recipe.sound[2 * i] = recipe.sound[2 * i + 1] =
                float(0.3 * std::sin(2 * M_PI * 330.0 * double(i) / 44100));
        return demo::encodeMovie(recipe);
    }();
    return movie;
}

void BM_MovieDecodeAndConvert(benchmark::State& state) {
    const std::string& movie = opening();
    std::vector<std::uint32_t> screen(std::size_t(kWidth) * kHeight);
    std::int64_t frames = 0;
    for (auto _ : state) {
        SpanSource source("op.mpg",
                          {reinterpret_cast<const std::uint8_t*>(movie.data()), movie.size()});
        MovieStream stream(source);
        MovieDecoder decoder;
        FrameScaler scaler;
        if (!decoder.open(stream, MovieKind::MpegSystem)) {
            state.SkipWithError("the movie does not open");
            return;
        }
        for (;;) {
            const bool more = decoder.decodeMore();
            while (!decoder.pictures().empty()) {
                (void)scaler.convert(*decoder.pictures().front().frame, screen.data(), kWidth * 4,
                                     kWidth, kHeight);
                decoder.dropOldestPicture();
                ++frames;
            }
            decoder.sound().clear();
            if (!more) break;
        }
        benchmark::DoNotOptimize(screen.data());
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["realtime"] =
        benchmark::Counter(double(frames) / kFps, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(frames * kWidth * kHeight * 4);
}
BENCHMARK(BM_MovieDecodeAndConvert)->Unit(benchmark::kMillisecond);

// The anchor: the same number of converted frames copied into the screen.
void BM_MovieFramesMemcpy(benchmark::State& state) {
    std::vector<std::uint32_t> frame(std::size_t(kWidth) * kHeight, 0xFF102030u);
    std::vector<std::uint32_t> screen(frame.size());
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            frame[std::size_t(f)] ^= 1;
            std::memcpy(screen.data(), frame.data(), frame.size() * 4);
            benchmark::DoNotOptimize(screen.data());
        }
        frames += kFrames;
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["realtime"] =
        benchmark::Counter(double(frames) / kFps, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(frames * kWidth * kHeight * 4);
}
BENCHMARK(BM_MovieFramesMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
