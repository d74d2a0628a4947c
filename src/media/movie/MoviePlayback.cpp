#include "media/movie/MoviePlayback.h"

#include "media/movie/FfmpegLibrary.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace quilla {

MoviePlayback::MoviePlayback() = default;

MoviePlayback::~MoviePlayback() {
    // A picture exists only when the library was loaded.
    if (shown_) FfmpegLibrary::get()->av_frame_free(&shown_);
}

bool MoviePlayback::open(ResourceSource& source, MovieKind kind, Clock clock) {
    stream_ = std::make_unique<MovieStream>(source);
    clock_ = clock;
    if (!decoder_.open(*stream_, kind)) {
        state_ = State::Failed;
        return false;
    }
    if (decoder_.hasAudio() && clock == Clock::Sound) {
        audio_ = std::make_unique<MovieAudio>();
        soundClock_ = true;
    }
    return true;
}

std::int64_t MoviePlayback::workNow() const {
    if (workClock_) return workClock_();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t MoviePlayback::soundTimeMs(std::int64_t nowMs, std::int64_t played) {
    // Nothing to play, and the last pass could decode none: the sound is
    // late in the stream, and the movie goes on by the caller's clock
    // meanwhile.
    if (audio_->BufferedFrames() == 0 && (late_ || soundStarved_)) {
        if (!late_) {
            late_ = true;
            lateFromMs_ = timeMs_;
            lateFromNowMs_ = lastNowMs_;
        }
        return lateFromMs_ + (nowMs - lateFromNowMs_);
    }
    if (late_) {
        // The sound came: it paces the movie again from where it stands.
        late_ = false;
        soundBaseMs_ = lateFromMs_ + (nowMs - lateFromNowMs_) - played;
    }
    return soundBaseMs_ + played;
}

std::int64_t MoviePlayback::clockMs(std::int64_t nowMs) {
    const bool first = !started_;
    if (first) {
        started_ = true;
        startMs_ = nowMs;
        lastNowMs_ = nowMs;
        lastConsumedNowMs_ = nowMs;
    }
    if (soundClock_) {
        const std::uint64_t consumed = audio_->ConsumedFrames();
        if (consumed != lastConsumed_ || first || audio_->BufferedFrames() == 0) {
            lastConsumed_ = consumed;
            lastConsumedNowMs_ = nowMs;
        }
        // A mixer that stopped pulling must not freeze the movie: after a
        // second without progress the caller's clock takes over.
        const bool stalled = nowMs - lastConsumedNowMs_ > kStallMs;
        const std::int64_t played =
            static_cast<std::int64_t>(consumed) * 1000 / MovieDecoder::kOutputRate;
        const std::int64_t t =
            audio_->Drained() ? soundBaseMs_ + played : soundTimeMs(nowMs, played);
        if (!audio_->Drained() && !stalled) return t;
        // The sound is over (shorter than the pictures): the caller's clock
        // takes over from here.
        soundClock_ = false;
        late_ = false;
        handOverMs_ = std::max(t, timeMs_);
        handOverNowMs_ = nowMs;
    }
    if (audio_) return handOverMs_ + (nowMs - handOverNowMs_);
    return nowMs - startMs_;
}

std::size_t MoviePlayback::queueLimit() const {
    return std::min(maxQueueBytes_, kQueuePictures * decoder_.largestPictureBytes());
}

bool MoviePlayback::needsMore() const {
    if (decoder_.finished() || decoder_.failed()) return false;
    const auto& pictures = decoder_.pictures();
    // A picture later than now is known, so what is due now is decoded.
    const bool picturesWanted = pictures.empty() || pictures.back().timeMs <= timeMs_;
    const bool soundWanted =
        audio_ &&
        audio_->BufferedFrames() + static_cast<int>((decoder_.sound().size() - soundTaken_) / 2) <
            kSoundAheadFrames;
    return picturesWanted || soundWanted;
}

bool MoviePlayback::roomToDecode() const {
    // One more picture must fit beside those waiting; sound that waits
    // beyond its bound holds the reading until the mixer has taken some.
    return decoder_.queuedBytes() + decoder_.largestPictureBytes() <= queueLimit() &&
           (decoder_.sound().size() - soundTaken_) / 2 < kMaxWaitingSoundFrames;
}

void MoviePlayback::dropLatePictures() {
    // A picture whose successor is due already will never be shown.
    const auto& pictures = decoder_.pictures();
    while (pictures.size() > 1 && pictures[1].timeMs <= timeMs_)
        decoder_.dropOldestPicture();
}

void MoviePlayback::feedSound() {
    auto& sound = decoder_.sound();
    if (!audio_) {
        sound.clear();
        return;
    }
    const int waiting = static_cast<int>((sound.size() - soundTaken_) / 2);
    soundTaken_ += 2 * static_cast<std::size_t>(audio_->Write(sound.data() + soundTaken_, waiting));
    // Compact now and then rather than after every write.
    if (soundTaken_ == sound.size() || soundTaken_ > 65536) {
        sound.erase(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(soundTaken_));
        soundTaken_ = 0;
    }
}

const AVFrame* MoviePlayback::advance(std::int64_t nowMs) {
    if (state_ != State::Playing) return nullptr;
    timeMs_ = clockMs(nowMs);
    lastNowMs_ = nowMs;
    const std::int64_t deadline = workNow() + kPassBudgetUs;
    while (needsMore()) {
        dropLatePictures();
        if (!roomToDecode()) break;
        (void)decoder_.decodeMore();
        feedSound();
        if (decoder_.largestPictureBytes() > maxQueueBytes_) {
            // No picture of it can be held: it ends here, its memory freed.
            while (!decoder_.pictures().empty())
                decoder_.dropOldestPicture();
            if (audio_) audio_->SetEnded();
            state_ = State::Failed;
            error_ = "a picture too large to hold (" +
                     std::to_string(decoder_.largestPictureBytes() >> 20) + " MB)";
            return nullptr;
        }
        if (workNow() >= deadline) break;
    }
    feedSound();
    soundStarved_ = audio_ && audio_->BufferedFrames() == 0 && !decoder_.finished();
    if (decoder_.failed()) {
        if (audio_) audio_->SetEnded();
        state_ = State::Failed;
        return nullptr;
    }
    if (decoder_.finished() && audio_ && decoder_.sound().size() == soundTaken_) audio_->SetEnded();

    // The picture due now is the latest one whose time has come; the ones
    // before it are late and are never converted.
    const auto& pictures = decoder_.pictures();
    if (pictures.empty() || pictures.front().timeMs > timeMs_) {
        if (decoder_.finished() && pictures.empty() && timeMs_ >= shownEndMs_ &&
            (!audio_ || audio_->Drained()))
            state_ = State::Ended;
        return nullptr;
    }
    dropLatePictures();
    if (shown_) FfmpegLibrary::get()->av_frame_free(&shown_);
    shownEndMs_ = pictures.front().timeMs + decoder_.frameMs();
    shown_ = decoder_.takeOldestPicture();
    return shown_;
}

} // namespace quilla
