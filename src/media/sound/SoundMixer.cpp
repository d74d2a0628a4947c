/*
 * Sums the registered sources block by block: each one adds its samples to a shared 32-bit
 * accumulator, and the totals are clamped into the caller's 16-bit buffer. The source list and the
 * accumulator are used under one lock. The master volume is atomic, so it can change without
 * waiting for a pull.
 */
#include "media/sound/SoundMixer.h"

#include "media/sound/VolumeTable.h"

#include <algorithm>

namespace quilla {

void SoundMixer::Mix(std::int16_t* samples, int frames) {
    if (samples == nullptr || frames <= 0) return;
    std::lock_guard guard(lock_);
    // Read once, so every block and source of this pull gets the same attenuation even if the
    // volume changes meanwhile.
    const int master = MasterVolume();
    while (frames > 0) {
        // A pull of 1000 frames runs as blocks of 512 and 488.
        const int n = std::min(frames, kBlockFrames);
        std::fill_n(accumulator_.begin(), 2 * n, 0);
        for (int i = 0; i < count_; ++i)
            sources_[static_cast<std::size_t>(i)]->MixInto(accumulator_.data(), n, master);
        for (int i = 0; i < 2 * n; ++i)
            samples[i] = static_cast<std::int16_t>(
                std::clamp<std::int32_t>(accumulator_[static_cast<std::size_t>(i)], -32768, 32767));
        samples += 2 * n;
        frames -= n;
    }
}

bool SoundMixer::Add(MixSource* source) {
    if (source == nullptr) return false;
    std::lock_guard guard(lock_);
    // A source added twice keeps one entry, so it is not mixed twice and one Remove is enough.
    for (int i = 0; i < count_; ++i)
        if (sources_[static_cast<std::size_t>(i)] == source) return true;
    if (count_ == kMaxSources) return false;
    sources_[static_cast<std::size_t>(count_++)] = source;
    return true;
}

void SoundMixer::Remove(MixSource* source) {
    std::lock_guard guard(lock_);
    for (int i = 0; i < count_; ++i) {
        if (sources_[static_cast<std::size_t>(i)] == source) {
            // Keep the order, so that mixing order (and thus output) does not
            // depend on which sound was removed.
            std::copy(sources_.begin() + i + 1, sources_.begin() + count_, sources_.begin() + i);
            sources_[static_cast<std::size_t>(--count_)] = nullptr;
            return;
        }
    }
}

void SoundMixer::SetMasterVolume(int centibels) {
    master_.store(std::clamp(centibels, volume::kSilence, 0), std::memory_order_release);
}

} // namespace quilla
