#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quilla {

// How loud a channel is, for lip-sync (the level) and the music room's
// spectrum display (the raw samples). Owned by whoever asks for it and
// attached to a channel when the sound starts.
//
// The level fields are atomics, so the main thread reads them without a
// lock. The sample ring, and attaching, detaching and freeing a meter, go
// under the program-wide meter lock (SoundSystem::MeterLock()) that every
// decoding thread takes when it writes into a meter.
class LevelMeter {
  public:
    // `ringCapacity` bytes of raw samples are kept when copying is enabled;
    // 0 keeps none.
    explicit LevelMeter(std::size_t ringCapacity = 0);

    // The average absolute 16-bit sample value of the last 8192-byte segment
    // written, 0 once the sound has ended.
    int Level() const { return level_.load(std::memory_order_acquire); }
    // How many levels were delivered.
    std::uint32_t Count() const { return count_.load(std::memory_order_acquire); }
    // Whether a level arrived since the flag was last cleared.
    bool HasNewLevel() const { return newLevel_.load(std::memory_order_acquire); }
    void ClearNewLevel() { newLevel_.store(false, std::memory_order_release); }

    // The raw sample ring (under the meter lock).
    void EnableCopy(bool on) { copy_ = on; }
    bool CopyEnabled() const { return copy_; }
    std::size_t Capacity() const { return ring_.size(); }
    std::size_t WritePosition() const { return writePosition_; }
    std::uint64_t TotalWritten() const { return totalWritten_; }
    const std::vector<std::uint8_t>& Ring() const { return ring_; }
    // Zeroes the ring, its write position and its written count (under the
    // meter lock, so that a new sound starts from silence).
    void ClearRing();
    // Gives the ring's memory back; no more samples are kept (under the
    // meter lock).
    void FreeRing();

    // Writer side, called by a channel's buffer.
    void DeliverLevel(int level); // any lock: the fields are atomics
    void EndLevel();              // one more level, 0, flag cleared
    void CopySamples(const std::uint8_t* data, std::size_t bytes); // under the meter lock

  private:
    std::atomic<int> level_{0};
    std::atomic<std::uint32_t> count_{0};
    std::atomic<bool> newLevel_{false};

    bool copy_ = false;
    std::vector<std::uint8_t> ring_;
    std::size_t writePosition_ = 0;
    std::uint64_t totalWritten_ = 0;
};

} // namespace quilla
