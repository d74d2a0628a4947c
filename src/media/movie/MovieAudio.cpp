/*
 * Hands stereo samples from a writing thread to a mixing thread through a lock-free ring. written_
 * and read_ are running frame totals: their difference is the fill, and the remainder by
 * kCapacityFrames is the slot. Write advances only the first and MixInto only the second, so each
 * side needs a single thread.
 */
#include "media/movie/MovieAudio.h"

#include "media/sound/VolumeTable.h"

#include <algorithm>

namespace quilla {

MovieAudio::MovieAudio() : ring_(2 * static_cast<std::size_t>(kCapacityFrames), 0) {}

int MovieAudio::BufferedFrames() const {
    return static_cast<int>(written_.load(std::memory_order_acquire) -
                            read_.load(std::memory_order_acquire));
}

int MovieAudio::Write(const std::int16_t* stereo, int frames) {
    const int n = std::min(frames, FreeFrames());
    std::uint64_t w = written_.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i, ++w) {
        const std::size_t at = 2 * static_cast<std::size_t>(w % kCapacityFrames);
        ring_[at] = stereo[2 * i];
        ring_[at + 1] = stereo[2 * i + 1];
    }
    // Stored after the samples, so a mixer that sees the new total also sees them.
    written_.store(w, std::memory_order_release);
    return std::max(n, 0);
}

void MovieAudio::MixInto(std::int32_t* stereo, int frames, int masterCentibels) {
    std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    const int n =
        static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(frames), w - r));
    const std::int32_t gain =
        volume::gainQ16(volume_.load(std::memory_order_acquire) + masterCentibels);
    // Silence skips only the adding; the frames are still consumed below. A gain of 32768 turns a
    // sample of 1000 into 500.
    if (gain != 0) {
        for (int i = 0; i < n; ++i) {
            const std::size_t at =
                2 * static_cast<std::size_t>((r + static_cast<std::uint64_t>(i)) % kCapacityFrames);
            stereo[2 * i] += (ring_[at] * gain) >> 16;
            stereo[2 * i + 1] += (ring_[at + 1] * gain) >> 16;
        }
    }
    read_.store(r + static_cast<std::uint64_t>(n), std::memory_order_release);
}

} // namespace quilla
