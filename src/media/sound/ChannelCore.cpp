/*
 * Carries one sound from decoder to mixer. pump() advances it a step at a time: a decoded piece
 * waits in the work buffer until the ring has taken all of it, and only then is the next one
 * decoded. Either run() drives pump() on a decoding thread, sleeping while the ring is full, or
 * MixInto() drives it on the pulling thread in synchronous mode; open() must succeed before
 * either. Fades and stop requests are only recorded by their callers and carried out inside
 * pump().
 */
#include "media/sound/ChannelCore.h"

#include "util/TickSource.h"
#include "media/archive/MemoryEntry.h"

#include <algorithm>

namespace quilla {

namespace {

constexpr int kWorkBytes = 4096;

std::uint32_t tickDistance(std::uint32_t a, std::uint32_t b) {
    return a > b ? a - b : b - a;
}

} // namespace

ChannelCore::ChannelCore(const SoundContext& context, SoundChannel::Params params)
    : context_(context), params_(std::move(params)) {
    volume_ = std::clamp(params_.volume, 0, 100);
    pan_ = std::clamp(params_.pan, -100, 100);
}

int ChannelCore::open() {
    const auto looping = params_.looping == SoundChannel::Looping::Repeat
                             ? OggDecoder::Looping::Repeat
                             : OggDecoder::Looping::Once;
    // The decoder comes first because the ring is built with the channel count and rate it
    // reports. The first step that fails decides the code returned.
    if (!params_.main || !decoder_.Open(*params_.main, looping, &params_.mainLoop))
        return kSoundDecodeFailed;
    if (!work_.allocate(kWorkBytes)) return kSoundNoMemory;
    if (decoder_.Channels() < 1 || decoder_.Rate() < 1) return kSoundBadHeader;
    buffer_ =
        std::make_unique<SoundBuffer>(decoder_.Channels(), decoder_.Rate(), context_.meterLock);
    if (!buffer_->Valid()) return kSoundNoMemory;
    buffer_->SetVolume(volume());
    buffer_->SetPan(pan());
    if (params_.meter) buffer_->AttachMeter(params_.meter);
    return kSoundOk;
}

void ChannelCore::setVolume(int percent) {
    percent = percent < 1 ? 0 : (percent > 99 ? 100 : percent);
    volume_.store(percent, std::memory_order_release);
    if (buffer_) buffer_->SetVolume(percent);
}

void ChannelCore::setPan(int q) {
    pan_.store(std::clamp(q, -100, 100), std::memory_order_release);
    if (buffer_) buffer_->SetPan(q);
}

// ---- Fades ---------------------------------------------------------------

bool ChannelCore::fadeIn(int interval, int step, int target) {
    std::lock_guard guard(fadeLock_);
    const int s = state.load(std::memory_order_acquire);
    // A fade-in already under way keeps its own step, target and interval; the new ones are
    // ignored and the call still succeeds.
    if (s == static_cast<int>(SoundState::FadingIn)) return true;
    if (s != static_cast<int>(SoundState::Playing) && s != static_cast<int>(SoundState::FadingOut))
        return false;
    // The fade starts from the current volume. A negative target means full volume and one above
    // 100 is cut: -1 and 150 both give 100, 30 stays 30.
    fade_ = Fade{true,
                 true,
                 step,
                 target < 0 ? 100 : std::min(target, 100),
                 std::max(interval, 0),
                 context_.clock.now()};
    fadeRunning_ = true;
    state.store(static_cast<int>(SoundState::FadingIn), std::memory_order_release);
    // Wakes a decoding thread that may be in its 1000 ms wait, so that it changes to the 10 ms
    // wait used while a fade runs.
    if (buffer_) buffer_->Signal();
    return true;
}

// Works like fadeIn() downwards, with a negative target meaning 0. Reaching the target stops the
// sound even when that target is above 0, since endFade() looks at the state and not at the
// volume.
bool ChannelCore::fadeOut(int interval, int step, int target) {
    std::lock_guard guard(fadeLock_);
    const int s = state.load(std::memory_order_acquire);
    if (s == static_cast<int>(SoundState::FadingOut)) return true;
    if (s != static_cast<int>(SoundState::Playing) && s != static_cast<int>(SoundState::FadingIn))
        return false;
    fade_ = Fade{true,
                 false,
                 step,
                 target < 0 ? 0 : std::min(target, 100),
                 std::max(interval, 0),
                 context_.clock.now()};
    fadeRunning_ = true;
    state.store(static_cast<int>(SoundState::FadingOut), std::memory_order_release);
    if (buffer_) buffer_->Signal();
    return true;
}

// Moves the volume by one percent per interval and leaves the state alone, so from plain playing
// the sound goes on after arrival. Going from 80 to 30 takes 50 steps.
void ChannelCore::fadeTo(int target, int interval) {
    std::lock_guard guard(fadeLock_);
    target = std::clamp(target, 0, 100);
    fade_ = Fade{true, target >= volume(), 1, target, std::max(interval, 0), context_.clock.now()};
    fadeRunning_ = true;
    if (buffer_) buffer_->Signal();
}

void ChannelCore::finishFade() {
    std::lock_guard guard(fadeLock_);
    if (!fade_.running) return;
    setVolume(fade_.target);
    endFade();
}

void ChannelCore::endFade() {
    fade_.running = false;
    fadeRunning_ = false;
    // A fade-out ends the sound; a fade-in leaves it playing.
    int s = state.load(std::memory_order_acquire);
    // The exchange succeeds only while the state is still FadingIn, so a Stopped stored meanwhile
    // by close() is not overwritten with Playing.
    if (s == static_cast<int>(SoundState::FadingOut))
        stop.store(true, std::memory_order_release);
    else if (s == static_cast<int>(SoundState::FadingIn))
        state.compare_exchange_strong(s, static_cast<int>(SoundState::Playing));
}

void ChannelCore::tickFade() {
    // A cheap test without the lock, as pump() comes here on nearly every step; the second test,
    // under the lock, catches a fade that finishFade() ended in between.
    if (!fadeRunning_.load(std::memory_order_acquire)) return;
    std::lock_guard guard(fadeLock_);
    if (!fade_.running) return;
    const std::uint32_t now = context_.clock.now();
    if (tickDistance(now, fade_.lastTick) < static_cast<std::uint32_t>(fade_.interval)) return;
    // A step of 0 or less would never arrive: it finishes the fade instead.
    const int step = fade_.step > 0 ? fade_.step : 100;
    // One step per call, however much time has passed, and cut at the target: 95 with step 10
    // towards 100 gives 105, which becomes 100 and ends the fade.
    int v = volume() + (fade_.up ? step : -step);
    const bool arrived = fade_.up ? v >= fade_.target : v <= fade_.target;
    if (arrived) v = fade_.target;
    setVolume(v);
    fade_.lastTick = now;
    if (arrived) endFade();
}

// ---- Decoding ------------------------------------------------------------

void ChannelCore::requestStop() {
    stop.store(true, std::memory_order_release);
    if (buffer_) buffer_->Signal();
}

bool ChannelCore::switchToSecond() {
    // The ring keeps the format it started with, so the loop must match it.
    const int channels = decoder_.Channels();
    const long rate = decoder_.Rate();
    onSecond_ = true;
    if (!decoder_.Open(*params_.second, OggDecoder::Looping::Repeat, &params_.secondLoop))
        return false;
    return decoder_.Channels() == channels && decoder_.Rate() == rate;
}

ChannelCore::Step ChannelCore::pump() {
    if (phase_ == Phase::Closed) return Step::Finished;
    tickFade();
    if (stop.load(std::memory_order_acquire)) {
        close();
        return Step::Finished;
    }

    // Leftovers go first, which keeps the samples in order and lets the last piece reach the ring
    // before the Ending branch below is considered. With 4096 bytes pending and 1000 taken, the
    // offset becomes 1000 and 3096 bytes remain.
    if (pendingBytes_ > 0) {
        const int n = buffer_->Write(work_.data() + pendingOffset_, pendingBytes_);
        tickFade();
        if (n == 0) return Step::Blocked;
        pendingOffset_ += n;
        pendingBytes_ -= n;
        total.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_acq_rel);
        return Step::Progress;
    }

    if (phase_ == Phase::Ending) {
        // Everything decoded is in the ring: a sound shorter than the ring
        // starts now, and the channel ends when its last sample was mixed.
        if (!buffer_->Started()) {
            // Nothing ever reached the ring, for example because the first decode failed, so there
            // is nothing to play out.
            if (total.load(std::memory_order_acquire) == 0) {
                close();
                return Step::Finished;
            }
            buffer_->Start();
        }
        buffer_->SetEndOfData();
        if (buffer_->Drained()) {
            close();
            return Step::Finished;
        }
        return Step::Blocked;
    }

    position.store(decoder_.Position(), std::memory_order_release);
    bool end = false;
    const int n = decoder_.Decode(work_.data(), kWorkBytes, stop, end);
    if (stop.load(std::memory_order_acquire)) {
        close();
        return Step::Finished;
    }
    if (n < 0) {
        error.store(kSoundDecodeFailed, std::memory_order_release);
        phase_ = Phase::Ending;
        return Step::Progress;
    }
    pendingOffset_ = 0;
    pendingBytes_ = n;
    if (n == 0 || end) {
        if (params_.looping != SoundChannel::Looping::Repeat) {
            phase_ = Phase::Ending;
        } else if (!onSecond_ && params_.second) {
            if (!switchToSecond()) {
                error.store(kSoundDecodeFailed, std::memory_order_release);
                phase_ = Phase::Ending;
            }
        }
        // Otherwise the decoder has already jumped to the loop start.
    }
    return Step::Progress;
}

void ChannelCore::close() {
    if (phase_ == Phase::Closed) return;
    phase_ = Phase::Closed;
    if (buffer_) {
        buffer_->EndMeter();
        buffer_->SetVolume(0);
        buffer_->Stop();
    }
    volume_.store(0, std::memory_order_release);
    state.store(static_cast<int>(SoundState::Stopped), std::memory_order_release);
    // Stored last, so a thread that sees this flag set also sees the stores made above it.
    finished.store(true, std::memory_order_release);
}

void ChannelCore::closeNow() {
    close();
}

std::chrono::milliseconds ChannelCore::waitTimeout() const {
    // While a fade runs, or the end plays out, the thread looks again every
    // 10 ms; otherwise the mixer's signals wake it.
    if (fadeRunning_.load(std::memory_order_acquire) || phase_ == Phase::Ending)
        return std::chrono::milliseconds(10);
    return std::chrono::milliseconds(1000);
}

void ChannelCore::run() {
    state.store(static_cast<int>(SoundState::Playing), std::memory_order_release);
    for (;;) {
        const Step step = pump();
        if (step == Step::Finished) break;
        if (step == Step::Blocked) (void)buffer_->Wait(waitTimeout());
    }
    threadDone.store(true, std::memory_order_release);
}

void ChannelCore::MixInto(std::int32_t* stereo, int frames, int masterCentibels) {
    if (!buffer_) return;
    if (context_.decoding == Decoding::Synchronous) {
        // Decode on this thread until the pull can be served: the ring is
        // filled before the sound starts, then topped up just ahead of need.
        Step step = pump();
        // The loop also ends on Blocked, when the ring can take no more, and on Finished, so it
        // does not spin on a sound that cannot advance.
        while (step == Step::Progress &&
               (!buffer_->Started() || buffer_->AvailableFrames() < buffer_->FramesNeeded(frames)))
            step = pump();
    }
    buffer_->MixInto(stereo, frames, masterCentibels);
    // The last sample has been mixed: the channel ends with this pull.
    if (context_.decoding == Decoding::Synchronous && phase_ == Phase::Ending && buffer_->Drained())
        (void)pump();
}

} // namespace quilla
