#pragma once

#include "media/movie/MovieAudio.h"
#include "media/movie/MovieDecoder.h"
#include "media/movie/MovieStream.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" {
struct AVFrame;
}

namespace quilla {

class ResourceSource;

// One movie in play, independent of any window: it decodes as far ahead as
// the moment asks, hands out the picture due at that moment and feeds the
// sound into a mixer source. The moment is the sound's clock (what the mixer
// has played) while the sound lasts, and the caller's clock otherwise, so
// pictures follow the sound and late pictures are dropped rather than shown
// late.
class MoviePlayback {
  public:
    enum class Clock {
        Sound, // a mixer pulls the sound: it paces the pictures
        Game,  // nobody plays the sound: the caller's clock paces them
    };
    enum class State { Playing, Ended, Failed };

    // How far ahead of the sound's clock decoding keeps the ring filled.
    static constexpr int kSoundAheadFrames = MovieDecoder::kOutputRate / 3;
    // Decoded pictures held at most; beyond, the oldest is dropped.
    static constexpr std::size_t kMaxPictures = 48;
    // The sound's clock standing still this long (with sound waiting) means
    // nobody is playing it any more.
    static constexpr std::int64_t kStallMs = 1000;

    MoviePlayback();
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    // Opens the movie in `source`'s selected entry (which must outlive the
    // playback). False, with error() saying why, when it cannot be played.
    [[nodiscard]] bool open(ResourceSource& source, MovieKind kind, Clock clock);
    int width() const { return decoder_.width(); }
    int height() const { return decoder_.height(); }
    // The sound to hand to the mixer; none when the movie has no sound or
    // the clock is the caller's.
    MovieAudio* audio() { return audio_.get(); }

    // Moves the movie to the caller's clock `nowMs` (any origin: the first
    // call is the movie's start). Returns the picture to show now when it
    // changed since the last call, else none; it stays valid until the next
    // call.
    const AVFrame* advance(std::int64_t nowMs);
    State state() const { return state_; }
    const std::string& error() const { return decoder_.error(); }
    // The movie's own time at the last advance, in milliseconds.
    std::int64_t timeMs() const { return timeMs_; }

  private:
    std::int64_t clockMs(std::int64_t nowMs);
    bool needsMore() const;
    void feedSound();

    std::unique_ptr<MovieStream> stream_;
    MovieDecoder decoder_;
    std::unique_ptr<MovieAudio> audio_;
    Clock clock_ = Clock::Game;
    State state_ = State::Playing;
    AVFrame* shown_ = nullptr;
    std::int64_t shownEndMs_ = 0;
    std::size_t soundTaken_ = 0;
    bool started_ = false;
    std::int64_t startMs_ = 0;
    // While the sound lasts the clock follows it; from then on the caller's
    // clock continues from where the sound left it.
    bool soundClock_ = false;
    std::int64_t handOverMs_ = 0;
    std::int64_t handOverNowMs_ = 0;
    std::int64_t timeMs_ = 0;
    std::uint64_t lastConsumed_ = 0;
    std::int64_t lastConsumedNowMs_ = 0;
};

} // namespace quilla
