// Movies: the first byte picks the container (MPEG system stream or AVI),
// the rest is the movie, played on a clock that moves 40 ms a step, every
// picture converted, the sound drained as a mixer would.
#include "media/movie/FrameScaler.h"
#include "media/movie/MoviePlayback.h"
#include "media/movie/SpanSource.h"

#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quilla;
    if (size < 1) return 0;
    const MovieKind kind = data[0] & 1 ? MovieKind::Avi : MovieKind::MpegSystem;
    const bool sound = data[0] & 2;
    SpanSource source("m", std::span<const std::uint8_t>(data + 1, size - 1));
    MoviePlayback playback;
    if (!playback.open(source, kind,
                       sound ? MoviePlayback::Clock::Sound : MoviePlayback::Clock::Game))
        return 0;
    FrameScaler scaler;
    std::vector<std::uint32_t> pixels(64 * 48);
    std::vector<std::int32_t> mix(2 * 1764);
    for (int step = 0; step < 2000 && playback.state() == MoviePlayback::State::Playing; ++step) {
        if (MovieAudio* audio = playback.audio()) audio->MixInto(mix.data(), 1764, 0);
        if (const AVFrame* frame = playback.advance(std::int64_t(step) * 40))
            (void)scaler.convert(*frame, pixels.data(), 64 * 4, 64, 48);
    }
    return 0;
}
