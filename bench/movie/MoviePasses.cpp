// Plays a movie file as the program's main loop does, one pass per 10-ms
// tick with a mixer draining the sound, and prints the longest pass, the
// ticks it played (and how many of them waited for late sound), the most
// memory the waiting pictures held and the peak resident memory:
//   quilla-movie-passes FILE.mpg|FILE.avi
#include "media/movie/MoviePlayback.h"
#include "media/movie/SpanSource.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace quilla;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.mpg|FILE.avi\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = argv[1];
    const auto kind = movieKindOf(name);
    if (!kind) {
        std::fprintf(stderr, "%s: not a movie file name\n", argv[1]);
        return 2;
    }
    SpanSource source(name, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    MoviePlayback playback;
    if (!playback.open(source, *kind, MoviePlayback::Clock::Sound)) {
        std::printf("refused: %s\n", playback.error().c_str());
        return 1;
    }
    std::vector<std::int32_t> mix(2 * 441);
    double longestMs = 0, totalMs = 0;
    long ticks = 0, lateTicks = 0;
    std::size_t peakQueued = 0;
    using Clock = std::chrono::steady_clock;
    while (playback.state() == MoviePlayback::State::Playing && ticks < 100000) {
        const auto start = Clock::now();
        (void)playback.advance(ticks * 10);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        longestMs = std::max(longestMs, ms);
        peakQueued = std::max(peakQueued, playback.queuedBytes());
        if (playback.soundLate()) ++lateTicks;
        totalMs += ms;
        if (MovieAudio* audio = playback.audio()) audio->MixInto(mix.data(), 441, 0);
        ++ticks;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %s after %ld ticks (%ld waiting for late sound); longest pass %.0f ms, "
                "all passes %.0f ms; pictures queued at most %zu MB; peak RSS %ld MB\n",
                argv[1],
                playback.state() == MoviePlayback::State::Ended    ? "ended"
                : playback.state() == MoviePlayback::State::Failed ? "failed"
                                                                   : "still playing",
                ticks, lateTicks, longestMs, totalMs, peakQueued >> 20, usage.ru_maxrss / 1024);
    if (playback.state() == MoviePlayback::State::Failed)
        std::printf("error: %s\n", playback.error().c_str());
    return 0;
}
