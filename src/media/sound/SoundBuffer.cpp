/*
 * Passes PCM from a decoding thread to the mixer through a ring, converting rate, volume and pan
 * as it is mixed. written_ and consumed_ count bytes since the beginning and only grow; a place in
 * the ring is the count modulo kBytes. Write copies bytes in and then publishes written_; MixInto
 * reads up to that count, publishes consumed_ and signals when a segment has been left behind. The
 * writer therefore repeats Write until it returns 0, then waits for the signal. Calls into the
 * meter are made under meterLock_.
 */
#include "media/sound/SoundBuffer.h"

#include "media/sound/LevelMeter.h"
#include "media/sound/VolumeTable.h"

#include <algorithm>
#include <cstring>

namespace quilla {

SoundBuffer::SoundBuffer(int channels, long rate, std::mutex& meterLock)
    : channels_(channels), rate_(rate), frameBytes_(channels * 2), meterLock_(meterLock) {
    // An unusable format leaves the ring empty, so Valid is false and both Write and MixInto
    // return at once.
    if (channels_ < 1 || channels_ > 2 || rate_ < 1) return;
    if (!ring_.allocate(kBytes, MemoryBlock::Fill::Zero)) ring_.free();
}

int SoundBuffer::Write(const std::uint8_t* data, int bytes) {
    if (bytes <= 0 || data == nullptr || !Valid()) return 0;
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    // Acquire pairs with the mixer's release store, so the mixer has finished reading the bytes
    // that are about to be overwritten. written_ can be read relaxed because only this thread
    // stores it.
    const std::uint64_t consumed = consumed_.load(std::memory_order_acquire);
    // Space is freed by whole segments. With 10000 bytes consumed the playing segment starts at
    // 8192; with 135168 written, 126976 bytes count as used and 4096 are free.
    const std::uint64_t playSegmentStart = consumed / kSegmentBytes * kSegmentBytes;
    const std::uint64_t used = written - playSegmentStart;
    const std::uint64_t free = used < kBytes ? kBytes - used : 0;
    const std::uint64_t segmentLeft = kSegmentBytes - written % kSegmentBytes;
    const int n = static_cast<int>(
        std::min<std::uint64_t>({static_cast<std::uint64_t>(bytes), segmentLeft, free}));
    if (n <= 0) return 0;

    // Within one segment, so the copy never wraps.
    std::memcpy(ring_.data() + written % kBytes, data, static_cast<std::size_t>(n));
    meterWrite(data, n);
    // Published only after the copy, so the mixer never reads bytes that are not there yet.
    written_.store(written + static_cast<std::uint64_t>(n), std::memory_order_release);

    if ((written + static_cast<std::uint64_t>(n)) % kSegmentBytes == 0) {
        // A full segment: its level is the average of its 4096 samples.
        if (Meter() != nullptr) {
            // The pointer is read again under the lock because the meter may have been detached
            // since the check above.
            std::lock_guard guard(meterLock_);
            if (LevelMeter* meter = Meter())
                meter->DeliverLevel(static_cast<int>(segmentSum_ / (kSegmentBytes / 2)));
        }
        segmentSum_ = 0;
    }
    if (!Started() && written + static_cast<std::uint64_t>(n) - playSegmentStart == kBytes) Start();
    return n;
}

void SoundBuffer::meterWrite(const std::uint8_t* data, int bytes) {
    if (Meter() == nullptr) return;
    for (int i = 0; i + 1 < bytes; i += 2) {
        const auto s = static_cast<std::int16_t>(data[i] | (data[i + 1] << 8));
        // The magnitude is taken as an int, where -32768 becomes 32768, which 16 bits could not
        // hold.
        segmentSum_ += static_cast<std::uint64_t>(s < 0 ? -static_cast<int>(s) : s);
    }
    std::lock_guard guard(meterLock_);
    LevelMeter* meter = Meter();
    if (meter && meter->CopyEnabled()) meter->CopySamples(data, static_cast<std::size_t>(bytes));
}

void SoundBuffer::AttachMeter(LevelMeter* meter) {
    std::lock_guard guard(meterLock_);
    meter_.store(meter, std::memory_order_release);
}

void SoundBuffer::DetachMeter(const LevelMeter* meter) {
    std::lock_guard guard(meterLock_);
    // Since the writer calls the meter only while holding this lock, it cannot be inside the old
    // meter once this returns.
    if (meter == nullptr || Meter() == meter) meter_.store(nullptr, std::memory_order_release);
}

void SoundBuffer::EndMeter() {
    std::lock_guard guard(meterLock_);
    if (LevelMeter* meter = Meter()) meter->EndLevel();
}

void SoundBuffer::SetVolume(int percent) {
    volume_.store(percent < 1 ? 0 : (percent > 99 ? 100 : percent), std::memory_order_release);
}

void SoundBuffer::SetPan(int q) {
    pan_.store(std::clamp(q, -100, 100), std::memory_order_release);
}

std::int32_t SoundBuffer::sampleAt(std::uint64_t frame, int channel) const {
    // A frame is 2 or 4 bytes and divides the ring evenly, so no sample straddles its end. Stereo
    // frame 32768 lands on offset 0 again.
    const std::uint64_t offset = (frame * static_cast<std::uint64_t>(frameBytes_) +
                                  static_cast<std::uint64_t>(channel) * 2) %
                                 kBytes;
    const std::uint8_t* p = ring_.data() + offset;
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

std::uint64_t SoundBuffer::AvailableFrames() const {
    const std::uint64_t frames = written_.load(std::memory_order_acquire) / frameBytes_;
    return frames > readFrame_ ? frames - readFrame_ : 0;
}

std::uint64_t SoundBuffer::FramesNeeded(int frames) const {
    // The extra 2 covers the fraction the division drops and the following frame that
    // interpolation reads. At 22050 Hz, 441 output frames from phase 0 give 220 + 2.
    return (static_cast<std::uint64_t>(phase_) +
            static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(rate_)) /
               kOutputRate +
           2;
}

void SoundBuffer::MixInto(std::int32_t* stereo, int frames, int masterCentibels) {
    if (!Valid() || !Started()) return;
    const std::uint64_t writtenBytes = written_.load(std::memory_order_acquire);
    const std::uint64_t writtenFrames = writtenBytes / frameBytes_;
    const bool end = endOfData_.load(std::memory_order_acquire);

    const int level = volume::centibels(Volume()) + masterCentibels;
    const int pan = volume::panUnits(Pan());
    const std::int32_t gainL = volume::gainQ16(level + volume::leftAttenuation(pan));
    const std::int32_t gainR = volume::gainQ16(level + volume::rightAttenuation(pan));
    // A mono sound feeds its single channel to both sides.
    const int right = channels_ == 2 ? 1 : 0;

    // The read position never passes the frames written, so the unsigned subtraction below cannot
    // wrap.
    std::uint64_t f = readFrame_;
    if (rate_ == kOutputRate) {
        // The common case: one source frame per output frame, no interpolation.
        const std::uint64_t n =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(frames), writtenFrames - f);
        for (std::uint64_t i = 0; i < n; ++i, ++f) {
            stereo[2 * i] += (sampleAt(f, 0) * gainL) >> 16;
            stereo[2 * i + 1] += (sampleAt(f, right) * gainR) >> 16;
        }
    } else {
        long phase = phase_;
        for (int i = 0; i < frames && f < writtenFrames; ++i) {
            std::int32_t l = sampleAt(f, 0);
            std::int32_t r = sampleAt(f, right);
            if (phase != 0) {
                // Linear interpolation towards the next frame; past the end
                // of the sound it fades towards silence.
                std::int32_t l1 = 0, r1 = 0;
                if (f + 1 < writtenFrames) {
                    l1 = sampleAt(f + 1, 0);
                    r1 = sampleAt(f + 1, right);
                } else if (!end) {
                    // Position and phase stay as they are, so the next call resumes at this same
                    // output frame.
                    break; // the writer has not caught up
                }
                // The product needs 64 bits: a difference of 65535 times a phase of 44099 exceeds
                // the 32-bit range. Halfway between 100 and 200, phase 22050 adds 50.
                l += static_cast<std::int32_t>(static_cast<std::int64_t>(l1 - l) * phase /
                                               kOutputRate);
                r += static_cast<std::int32_t>(static_cast<std::int64_t>(r1 - r) * phase /
                                               kOutputRate);
            }
            stereo[2 * i] += (l * gainL) >> 16;
            stereo[2 * i + 1] += (r * gainR) >> 16;
            // At 48000 Hz a step from phase 0 advances one frame and leaves 3900; at 22050 Hz
            // every second step advances one.
            phase += rate_;
            f += static_cast<std::uint64_t>(phase / kOutputRate);
            phase %= kOutputRate;
        }
        if (f > writtenFrames) {
            f = writtenFrames; // an underrun loses the fraction it skipped
            phase = 0;
        }
        phase_ = phase;
    }

    const std::uint64_t before = consumed_.load(std::memory_order_relaxed);
    const std::uint64_t after = f * static_cast<std::uint64_t>(frameBytes_);
    readFrame_ = f;
    // Stored before signalling, so a woken writer sees the new space.
    consumed_.store(after, std::memory_order_release);
    // Movement inside a segment frees nothing, so it wakes nobody. A call that crosses several
    // boundaries signals once.
    if (before / kSegmentBytes != after / kSegmentBytes) Signal();
    // The last bytes often end inside a segment, where no boundary would wake the writer. The flag
    // keeps later calls from signalling again.
    if (end && after >= writtenBytes && !drainSignalled_) {
        drainSignalled_ = true;
        Signal();
    }
}

} // namespace quilla
