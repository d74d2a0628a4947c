/*
 * Holds a channel's loudness: the level passes through atomics, while raw samples go into a
 * wrapping ring that relies on a lock held by the caller.
 */
#include "media/sound/LevelMeter.h"

#include <algorithm>
#include <cstring>

namespace quilla {

LevelMeter::LevelMeter(std::size_t ringCapacity) : ring_(ringCapacity) {}

void LevelMeter::DeliverLevel(int level) {
    level_.store(level, std::memory_order_release);
    count_.fetch_add(1, std::memory_order_acq_rel);
    // Set last, so a reader that sees the flag also sees the level it announces.
    newLevel_.store(true, std::memory_order_release);
}

void LevelMeter::EndLevel() {
    count_.fetch_add(1, std::memory_order_acq_rel);
    level_.store(0, std::memory_order_release);
    newLevel_.store(false, std::memory_order_release);
}

void LevelMeter::CopySamples(const std::uint8_t* data, std::size_t bytes) {
    if (!copy_ || ring_.empty() || data == nullptr) return;
    // Only the newest `capacity` bytes can survive in the ring anyway.
    bytes = std::min(bytes, ring_.size());
    std::size_t done = 0;
    while (done < bytes) {
        // Each copy stops at the ring's end. With 8 bytes of ring, position 6 and 5 bytes to
        // store, 2 go to the end, 3 to the start, and the position becomes 3.
        const std::size_t n = std::min(bytes - done, ring_.size() - writePosition_);
        std::memcpy(ring_.data() + writePosition_, data + done, n);
        writePosition_ = (writePosition_ + n) % ring_.size();
        done += n;
    }
    totalWritten_ += bytes;
}

void LevelMeter::ClearRing() {
    std::fill(ring_.begin(), ring_.end(), std::uint8_t{0});
    writePosition_ = 0;
    totalWritten_ = 0;
}

void LevelMeter::FreeRing() {
    std::vector<std::uint8_t>().swap(ring_);
    writePosition_ = 0;
    totalWritten_ = 0;
}

} // namespace quilla
