#pragma once

#include "media/archive/MemoryBlock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <semaphore>

namespace quilla {

class LevelMeter;

// The ring between one channel's decoding thread and the mixer: 16 segments
// of 8192 bytes of the sound's own 16-bit format (one or two channels, its
// own rate). The writer may fill up to the start of the segment the mixer is
// playing from; the mixer signals the writer each time it moves into a new
// segment. Playback starts once the whole ring has been filled (or the sound
// ended before that), so a sound never starts on a thin buffer.
//
// The writer side (Write, Start, SetEndOfData, the meter sums) belongs to one
// thread; the mixer side (MixInto) to the mixer. They share only atomics, so
// the mixer never waits for the writer.
class SoundBuffer {
  public:
    static constexpr int kSegmentBytes = 8192;
    static constexpr int kSegments = 16;
    static constexpr int kBytes = kSegmentBytes * kSegments; // 131072
    static constexpr int kOutputRate = 44100;

    SoundBuffer(int channels, long rate, std::mutex& meterLock);
    // False when the ring's memory could not be had.
    bool Valid() const { return !ring_.empty(); }

    int Channels() const { return channels_; }
    long Rate() const { return rate_; }
    int FrameBytes() const { return frameBytes_; }

    // Writer side. Copies up to `bytes` into the current segment without
    // waiting: 0 when the ring is full. Feeds the attached meter.
    int Write(const std::uint8_t* data, int bytes);
    bool Started() const { return started_.load(std::memory_order_acquire); }
    void Start() { started_.store(true, std::memory_order_release); }
    // Stops playback; the mixer skips the buffer from its next call.
    void Stop() { started_.store(false, std::memory_order_release); }
    // No more bytes will come: the mixer plays out what is left.
    void SetEndOfData() { endOfData_.store(true, std::memory_order_release); }
    std::uint64_t WrittenBytes() const { return written_.load(std::memory_order_acquire); }
    std::uint64_t ConsumedBytes() const { return consumed_.load(std::memory_order_acquire); }
    // Whether the mixer has played every byte written.
    bool Drained() const { return ConsumedBytes() >= WrittenBytes(); }

    // Waits for a signal (the mixer moved on, or a wake-up) for at most
    // `timeout`; true when signalled.
    bool Wait(std::chrono::milliseconds timeout) { return signal_.try_acquire_for(timeout); }
    void Signal() { signal_.release(); }

    // Volume 0..100 (below 1 is 0, above 99 is 100) and pan -100..100.
    void SetVolume(int percent);
    int Volume() const { return volume_.load(std::memory_order_acquire); }
    void SetPan(int q);
    int Pan() const { return pan_.load(std::memory_order_acquire); }

    // Attaches or detaches (nullptr) a meter; takes the meter lock.
    void AttachMeter(LevelMeter* meter);
    // Detaches the meter when it is `meter` (any meter for nullptr).
    void DetachMeter(const LevelMeter* meter);
    LevelMeter* Meter() const { return meter_.load(std::memory_order_acquire); }
    // The end of the sound: one more level, of 0.
    void EndMeter();

    // Mixer side: adds up to `frames` frames, resampled to 44.1 kHz stereo and
    // scaled by volume, pan and `masterCentibels`, into `stereo` (2 x frames
    // 32-bit sums). Plays nothing before Start or after Stop; stops early when
    // the writer has not caught up.
    void MixInto(std::int32_t* stereo, int frames, int masterCentibels);
    // Frames the mixer may still read without waiting for the writer.
    std::uint64_t AvailableFrames() const;
    // Source frames that `frames` output frames need (for a synchronous pump).
    std::uint64_t FramesNeeded(int frames) const;

  private:
    std::int32_t sampleAt(std::uint64_t frame, int channel) const;
    void meterWrite(const std::uint8_t* data, int bytes);

    const int channels_;
    const long rate_;
    const int frameBytes_;
    std::mutex& meterLock_;
    MemoryBlock ring_;
    std::counting_semaphore<> signal_{0};

    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> consumed_{0};
    std::atomic<bool> started_{false};
    std::atomic<bool> endOfData_{false};
    std::atomic<int> volume_{100};
    std::atomic<int> pan_{0};

    // Writer only.
    std::uint64_t segmentSum_ = 0;
    // Changed only under meterLock_; the writer checks it without the lock
    // first so that a channel without a meter never takes the lock.
    std::atomic<LevelMeter*> meter_{nullptr};

    // Mixer only.
    std::uint64_t readFrame_ = 0; // next source frame
    long phase_ = 0;              // position between readFrame_ and the next, in 1/44100
    bool drainSignalled_ = false;
};

} // namespace quilla
