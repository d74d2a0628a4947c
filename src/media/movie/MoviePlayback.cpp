#include "media/movie/MoviePlayback.h"

#include "media/movie/FfmpegLibrary.h"

#include <algorithm>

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

std::int64_t MoviePlayback::clockMs(std::int64_t nowMs) {
    const bool first = !started_;
    if (first) {
        started_ = true;
        startMs_ = nowMs;
        lastConsumedNowMs_ = nowMs;
    }
    if (soundClock_) {
        const std::int64_t played =
            static_cast<std::int64_t>(audio_->ConsumedFrames()) * 1000 / MovieDecoder::kOutputRate;
        const std::uint64_t consumed = audio_->ConsumedFrames();
        if (consumed != lastConsumed_ || first || audio_->BufferedFrames() == 0) {
            lastConsumed_ = consumed;
            lastConsumedNowMs_ = nowMs;
        }
        // A mixer that stopped pulling must not freeze the movie: after a
        // second without progress the caller's clock takes over.
        const bool stalled = nowMs - lastConsumedNowMs_ > kStallMs;
        if (!audio_->Drained() && !stalled) return played;
        // The sound is over (shorter than the pictures): the caller's clock
        // takes over from here.
        soundClock_ = false;
        handOverMs_ = played;
        handOverNowMs_ = nowMs;
    }
    if (audio_) return handOverMs_ + (nowMs - handOverNowMs_);
    return nowMs - startMs_;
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
    while (needsMore()) {
        (void)decoder_.decodeMore();
        feedSound();
        // Too many pictures ahead (sound far ahead in the stream): the
        // oldest go, as late pictures would.
        while (decoder_.pictures().size() > kMaxPictures)
            decoder_.dropOldestPicture();
    }
    feedSound();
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
    while (pictures.size() > 1 && pictures[1].timeMs <= timeMs_)
        decoder_.dropOldestPicture();
    if (shown_) FfmpegLibrary::get()->av_frame_free(&shown_);
    shownEndMs_ = pictures.front().timeMs + decoder_.frameMs();
    shown_ = decoder_.takeOldestPicture();
    return shown_;
}

} // namespace quilla
