#pragma once

#include "media/archive/MemoryBlock.h"
#include "media/sound/OggDecoder.h"
#include "media/sound/SoundBuffer.h"
#include "media/sound/SoundChannel.h"
#include "media/sound/SoundMixer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace quilla {

// The part of a channel that its decoding thread uses: decoder, ring, flags
// and fade. Shared between the SoundChannel and the thread, so that a thread
// left to end by itself never touches freed memory.
class ChannelCore final : public MixSource {
  public:
    enum class Step { Progress, Blocked, Finished };

    ChannelCore(const SoundContext& context, SoundChannel::Params params);

    // Opens the decoder, the work buffer and the ring. Returns an error code
    // (kSoundOk on success).
    int open();
    // One step of the decoding loop, never waiting: decode a piece, hand
    // what fits to the ring, end the sound. Blocked means the ring is full
    // (or the end is playing out) and the caller should wait for a signal.
    Step pump();
    // The decoding thread's body.
    void run();
    // How long the thread may sleep when blocked.
    std::chrono::milliseconds waitTimeout() const;

    // In synchronous mode decodes just enough first.
    void MixInto(std::int32_t* stereo, int frames, int masterCentibels) override;

    bool fadeIn(int interval, int step, int target);
    bool fadeOut(int interval, int step, int target);
    void fadeTo(int target, int interval);
    void finishFade();
    // Sets the stop flag and wakes the thread.
    void requestStop();
    // Ends the channel without a thread (synchronous mode, or a channel whose
    // thread never started).
    void closeNow();

    SoundBuffer* buffer() { return buffer_.get(); }
    void setVolume(int percent);
    void setPan(int q);
    int volume() const { return volume_.load(std::memory_order_acquire); }
    int pan() const { return pan_.load(std::memory_order_acquire); }

    std::atomic<int> state{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> threadDone{false};
    std::atomic<int> error{kSoundOk};
    std::atomic<std::int64_t> position{0};
    std::atomic<std::uint64_t> total{0};

  private:
    enum class Phase { Decoding, Ending, Closed };
    struct Fade {
        bool running = false;
        bool up = false;
        int step = 1;
        int target = 0;
        int interval = 0;
        std::uint32_t lastTick = 0;
    };

    void tickFade();
    void endFade(); // with fadeLock_ held
    void close();
    bool switchToSecond();

    SoundContext context_;
    SoundChannel::Params params_;
    OggDecoder decoder_;
    bool onSecond_ = false;
    MemoryBlock work_;
    std::unique_ptr<SoundBuffer> buffer_;
    std::atomic<int> volume_{100};
    std::atomic<int> pan_{0};

    std::mutex fadeLock_; // the main thread and the decoding thread, briefly
    Fade fade_;
    std::atomic<bool> fadeRunning_{false};

    // Decoding thread only.
    Phase phase_ = Phase::Decoding;
    int pendingOffset_ = 0;
    int pendingBytes_ = 0;
};

} // namespace quilla
