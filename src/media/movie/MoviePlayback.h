#pragma once

#include "media/movie/MovieAudio.h"
#include "media/movie/MovieDecoder.h"
#include "media/movie/MovieStream.h"

#include <cstdint>
#include <functional>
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
//
// What a movie may cost is bounded whatever its data says: the decoded
// pictures waiting to be shown hold at most kQueuePictures pictures' worth
// of memory and never more than kMaxQueueBytes (a movie whose one picture
// needs more fails), decoded sound waits up to kMaxWaitingSoundFrames, and
// one advance decodes for about kPassBudgetUs at most. When the sound is
// late in the stream, so that the queue fills before it comes, the mixer has
// nothing to play: the movie then goes on by the caller's clock, and the
// sound paces it again from where it stands once it comes.
class MoviePlayback {
  public:
    enum class Clock {
        Sound, // a mixer pulls the sound: it paces the pictures
        Game,  // nobody plays the sound: the caller's clock paces them
    };
    enum class State { Playing, Ended, Failed };

    // How far ahead of the sound's clock decoding keeps the ring filled.
    static constexpr int kSoundAheadFrames = MovieDecoder::kOutputRate / 3;
    // The pictures waiting to be shown hold at most this many pictures'
    // memory (about two seconds at 25 a second: what a stream may carry its
    // pictures ahead of its sound)...
    static constexpr std::size_t kQueuePictures = 48;
    // ...and never more than this.
    static constexpr std::size_t kMaxQueueBytes = std::size_t(64) << 20;
    // Decoded sound waiting for room in the mixer's ring (a minute).
    static constexpr std::size_t kMaxWaitingSoundFrames = 60 * MovieDecoder::kOutputRate;
    // Decoding stops for the pass once it has taken this long.
    static constexpr std::int64_t kPassBudgetUs = 40000;
    // The sound's clock standing still this long (with sound waiting) means
    // nobody is playing it any more.
    static constexpr std::int64_t kStallMs = 1000;

    // Microseconds on a steady clock: what the pass budget is measured on.
    using WorkClock = std::function<std::int64_t()>;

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
    // Replaces the steady clock the pass budget is measured on, and the
    // queue's bound in bytes (tests).
    void setWorkClock(WorkClock clock) { workClock_ = std::move(clock); }
    void setMaxQueueBytes(std::size_t bytes) { maxQueueBytes_ = bytes; }
    // The memory the pictures waiting to be shown hold, and its bound (known
    // once the first picture is decoded).
    std::size_t queuedBytes() const { return decoder_.queuedBytes(); }
    std::size_t queueLimit() const;
    // The sound is late: the movie runs on the caller's clock until it comes.
    bool soundLate() const { return late_; }

    // Moves the movie to the caller's clock `nowMs` (any origin: the first
    // call is the movie's start). Returns the picture to show now when it
    // changed since the last call, else none; it stays valid until the next
    // call.
    const AVFrame* advance(std::int64_t nowMs);
    State state() const { return state_; }
    const std::string& error() const { return error_.empty() ? decoder_.error() : error_; }
    // The movie's own time at the last advance, in milliseconds.
    std::int64_t timeMs() const { return timeMs_; }

  private:
    std::int64_t clockMs(std::int64_t nowMs);
    // The movie's time by its sound, `played` milliseconds of which the
    // mixer has taken.
    std::int64_t soundTimeMs(std::int64_t nowMs, std::int64_t played);
    bool needsMore() const;
    bool roomToDecode() const;
    void dropLatePictures();
    void feedSound();
    std::int64_t workNow() const;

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
    std::int64_t lastNowMs_ = 0;
    std::uint64_t lastConsumed_ = 0;
    std::int64_t lastConsumedNowMs_ = 0;
    // The movie's time is soundBaseMs_ plus what the mixer has played; a
    // late sound moves the base by the time it kept the movie waiting.
    std::int64_t soundBaseMs_ = 0;
    bool soundStarved_ = false; // the last pass left the mixer nothing
    bool late_ = false;
    std::int64_t lateFromMs_ = 0;
    std::int64_t lateFromNowMs_ = 0;
    WorkClock workClock_;
    std::size_t maxQueueBytes_ = kMaxQueueBytes;
    std::string error_;
};

} // namespace quilla
