#include "media/sound/SoundChannel.h"

#include "media/sound/ChannelCore.h"

#include <chrono>
#include <system_error>

namespace quilla {

SoundChannel::SoundChannel(const SoundContext& context, Params params)
    : context_(context), core_(std::make_shared<ChannelCore>(context, std::move(params))) {
    start();
}

SoundChannel::~SoundChannel() {
    Stop();
    if (registered_) context_.mixer.Remove(core_.get());
    // A thread that did not stop in time still holds the meter lock and the
    // clock of the sound system by reference: the channel outlives it.
    if (thread_.joinable()) thread_.join();
}

bool SoundChannel::DecoderRunning() const {
    return thread_.joinable() && !core_->threadDone.load(std::memory_order_acquire);
}

void SoundChannel::start() {
    auto fail = [this](int code) {
        core_->error.store(code, std::memory_order_release);
        core_->closeNow();
    };
    if (!context_.device) return fail(kSoundNoDevice);
    if (const int code = core_->open(); code != kSoundOk) return fail(code);
    if (!context_.mixer.Add(core_.get())) return fail(kSoundNoMemory);
    registered_ = true;

    if (context_.decoding == Decoding::Synchronous) {
        core_->state.store(static_cast<int>(SoundState::Playing), std::memory_order_release);
        return;
    }
    try {
        // The thread owns a share of the core: should it ever outlive the
        // channel, nothing it touches is freed under it.
        thread_ = std::thread([core = core_] { core->run(); });
    } catch (const std::system_error&) {
        return fail(kSoundNoThread);
    }
    // The thread reports playing (or an error) almost at once.
    for (int i = 0; i < 1000; ++i) {
        if (core_->state.load(std::memory_order_acquire) != 0 || core_->finished.load() ||
            core_->error.load() != kSoundOk)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool SoundChannel::FadeIn(int interval, int step, int target) {
    return core_->fadeIn(interval, step, target);
}

bool SoundChannel::FadeOut(int interval, int step, int target) {
    return core_->fadeOut(interval, step, target);
}

void SoundChannel::FadeTo(int target, int interval) {
    core_->fadeTo(target, interval);
}

void SoundChannel::FinishFade() {
    core_->finishFade();
}

void SoundChannel::SetVolume(int percent) {
    core_->setVolume(percent);
}
void SoundChannel::SetPan(int q) {
    core_->setPan(q);
}
int SoundChannel::Volume() const {
    return core_->volume();
}
int SoundChannel::Pan() const {
    return core_->pan();
}

SoundState SoundChannel::State() const {
    return static_cast<SoundState>(core_->state.load(std::memory_order_acquire));
}

bool SoundChannel::Finished() const {
    return abandoned_ || core_->finished.load(std::memory_order_acquire);
}

int SoundChannel::Error() const {
    return core_->error.load(std::memory_order_acquire);
}

std::int64_t SoundChannel::Position() const {
    return core_->position.load(std::memory_order_acquire);
}

std::uint64_t SoundChannel::TotalBytes() const {
    return core_->total.load(std::memory_order_acquire);
}

void SoundChannel::Stop() {
    if (abandoned_) return;
    if (!core_->finished.load(std::memory_order_acquire)) {
        core_->finishFade();
        core_->setVolume(core_->volume() / 2);
    }
    if (context_.decoding == Decoding::Synchronous || !thread_.joinable()) {
        // No thread: the stop happens here, between two pulls.
        std::lock_guard guard(context_.mixer.Lock());
        core_->requestStop();
        core_->closeNow();
        return;
    }
    core_->requestStop();
    for (int i = 0; i < 500 && !core_->threadDone.load(std::memory_order_acquire); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (core_->threadDone.load(std::memory_order_acquire)) {
        thread_.join();
        return;
    }
    // The thread did not end in time. It is never killed: it keeps its
    // share of the core and ends by itself; the meter it may hold is taken
    // away from it under the meter lock, and the mixer forgets the channel.
    // It is joined when the channel goes, which the sound system holds back
    // until the thread has ended (see DecoderRunning).
    DetachMeter(nullptr);
    if (registered_) {
        context_.mixer.Remove(core_.get());
        registered_ = false;
    }
    abandoned_ = true;
}

void SoundChannel::DetachMeter(const LevelMeter* meter) {
    if (SoundBuffer* buffer = core_->buffer()) buffer->DetachMeter(meter);
}

} // namespace quilla
