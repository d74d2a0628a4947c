/*
 * Loads small uncompressed WAV entries completely into memory and mixes them, resampled to the
 * output rate. Load checks the header, converts the samples to 16-bit, and registers the sound
 * with the mixer once; from then on each pull calls MixInto, which returns early unless the sound
 * is playing. Sample data and position are shared with the pulling thread and are changed under
 * the mixer's lock. The playing flag and the volume are atomic, so Stop and SetVolume do not take
 * it.
 */
#include "media/sound/WavSound.h"

#include "media/archive/ResourceSource.h"
#include "media/sound/SoundBuffer.h"
#include "media/sound/VolumeTable.h"

#include <algorithm>
#include <cstring>

namespace quilla {

namespace {

constexpr long kMinRate = 1000;
constexpr long kMaxRate = 384000;

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool tagAt(const std::uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

} // namespace

std::optional<WavFormat> WavFormat::parse(const std::uint8_t* h, std::size_t size) {
    if (h == nullptr || size < kHeaderSize) return std::nullopt;
    // Only the plain layout is accepted: a 16-byte format chunk, format 1 (PCM), and the data
    // chunk directly after it. A file with another chunk in between is rejected.
    if (!tagAt(h, "RIFF") || !tagAt(h + 8, "WAVE") || !tagAt(h + 12, "fmt ") ||
        le32(h + 16) != 16 || le16(h + 20) != 1 || !tagAt(h + 36, "data"))
        return std::nullopt;
    WavFormat f;
    f.channels = le16(h + 22);
    f.rate = static_cast<long>(le32(h + 24));
    f.bytesPerSecond = static_cast<long>(le32(h + 28));
    f.blockAlign = le16(h + 32);
    f.bits = le16(h + 34);
    f.dataSize = le32(h + 40);
    // The block size must match the other fields, such as 2 x 16 / 8 = 4 for 16-bit stereo,
    // because Load sizes its buffers from it.
    if (f.channels < 1 || f.channels > 2 || (f.bits != 8 && f.bits != 16) || f.rate < kMinRate ||
        f.rate > kMaxRate || f.blockAlign != f.channels * f.bits / 8)
        return std::nullopt;
    return f;
}

WavSound::WavSound(SoundMixer& mixer) : mixer_(mixer) {}

WavSound::~WavSound() {
    // Remove takes the mixer's lock, so it waits for a running pull before the samples are
    // destroyed.
    if (registered_) mixer_.Remove(this);
}

void WavSound::unload() {
    std::lock_guard guard(mixer_.Lock());
    playing_ = false;
    loaded_ = false;
    samples_.free();
    frames_ = 0;
    position_ = 0;
    phase_ = 0;
}

bool WavSound::Load(ResourceSource& source, std::string_view name) {
    // The old sound goes first, so after a failed Load the object stays silent, even if it is
    // still registered.
    unload();
    if (!source.OpenEntry(name)) return false;
    std::uint8_t header[WavFormat::kHeaderSize];
    const std::uint32_t entrySize = source.Size();
    const bool headerRead =
        source.Read(header, sizeof header) == static_cast<std::int64_t>(sizeof header);
    const auto format = headerRead ? WavFormat::parse(header, sizeof header) : std::nullopt;
    // The subtraction is reached only when a full header has been read and parsed.
    if (!format || format->dataSize > entrySize - WavFormat::kHeaderSize) {
        source.CloseEntry();
        return false;
    }
    // An incomplete last frame is dropped: 1002 bytes of 4-byte frames give 250 frames.
    const std::uint32_t frames = format->dataSize / static_cast<std::uint32_t>(format->blockAlign);
    MemoryBlock raw;
    MemoryBlock samples;
    const std::size_t rawBytes = static_cast<std::size_t>(frames) * format->blockAlign;
    // The stored form is 16-bit, so 8-bit input doubles in size, while for 16-bit input this
    // equals rawBytes and the plain copy below fits.
    const std::size_t sampleBytes = static_cast<std::size_t>(frames) * format->channels * 2;
    if (frames == 0 || !raw.allocate(rawBytes) || !samples.allocate(sampleBytes)) {
        source.CloseEntry();
        return false;
    }
    std::size_t got = 0;
    // A read may return less than asked for, so it is repeated until the data is complete or
    // nothing more comes.
    while (got < rawBytes) {
        const std::int64_t n = source.Read(raw.data() + got, rawBytes - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    source.CloseEntry();
    if (got != rawBytes) return false;

    if (format->bits == 16) {
        std::memcpy(samples.data(), raw.data(), rawBytes);
    } else {
        // Unsigned 8-bit centred on 128, widened to signed 16-bit.
        for (std::size_t i = 0; i < rawBytes; ++i) {
            // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
            const auto s = static_cast<std::int16_t>((raw.data()[i] - 128) * 256);
            samples.data()[2 * i] = static_cast<std::uint8_t>(s & 0xFF);
            samples.data()[2 * i + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
        }
    }
    {
        // Reading and converting are done by now, so a pull waits only for this short exchange.
        std::lock_guard guard(mixer_.Lock());
        format_ = *format;
        samples_ = std::move(samples);
        frames_ = frames;
        loaded_ = true;
    }
    // This has to follow the block above: Add locks the same mutex, which is not recursive, and
    // would deadlock inside it.
    if (!registered_) registered_ = mixer_.Add(this);
    return registered_;
}

void WavSound::Play(Looping looping, int volume) {
    // Under the lock a pull sees either the old playback or the rewound one, never a mix of both.
    std::lock_guard guard(mixer_.Lock());
    playing_ = false;
    SetVolume(volume);
    position_ = 0;
    phase_ = 0;
    looping_ = looping == Looping::Repeat;
    playing_ = loaded_;
}

void WavSound::Stop() {
    // A MixInto call already under way still finishes its block, since it tests the flag only on
    // entry. The position can stay, because Play rewinds.
    playing_ = false;
}

void WavSound::SetVolume(int percent) {
    volume_.store(percent < 1 ? 0 : (percent > 99 ? 100 : percent), std::memory_order_release);
}

void WavSound::MixInto(std::int32_t* stereo, int frames, int masterCentibels) {
    if (!playing_.load(std::memory_order_acquire) || !loaded_ || frames_ == 0) return;
    // Attenuations in decibels add up: volume 50 (-602) with a master of -1000 gives -1602.
    const std::int32_t gain = volume::gainQ16(volume::centibels(Volume()) + masterCentibels);
    const bool looping = looping_.load(std::memory_order_acquire);
    const int channels = format_.channels;
    const long rate = format_.rate;
    const std::uint8_t* data = samples_.data();
    auto sample = [&](std::uint32_t frame, int channel) -> std::int32_t {
        const std::uint8_t* p = data + (static_cast<std::size_t>(frame) * channels + channel) * 2;
        return static_cast<std::int16_t>(p[0] | (p[1] << 8));
    };
    const int right = channels == 2 ? 1 : 0;

    for (int i = 0; i < frames; ++i) {
        std::int32_t l = sample(position_, 0);
        std::int32_t r = sample(position_, right);
        // The phase is the position between two frames in units of 1/kOutputRate. A 22050 Hz sound
        // at 44100 Hz output alternates between 0 and 22050, so every second output frame lies
        // halfway between two source frames.
        if (phase_ != 0) {
            std::uint32_t next = position_ + 1;
            std::int32_t l1 = 0, r1 = 0;
            // After the last frame a looping sound blends into its first one, and any other blends
            // towards zero.
            if (next < frames_ || looping) {
                next %= frames_;
                l1 = sample(next, 0);
                r1 = sample(next, right);
            }
            // The product needs 64 bits: a difference of 65535 times a phase near 44100 exceeds 32
            // bits.
            l += static_cast<std::int32_t>(static_cast<std::int64_t>(l1 - l) * phase_ /
                                           SoundBuffer::kOutputRate);
            r += static_cast<std::int32_t>(static_cast<std::int64_t>(r1 - r) * phase_ /
                                           SoundBuffer::kOutputRate);
        }
        // The gain is at most 65536, so a 16-bit sample times the gain still fits in 32 bits.
        stereo[2 * i] += (l * gain) >> 16;
        stereo[2 * i + 1] += (r * gain) >> 16;
        phase_ += rate;
        const auto advance = static_cast<std::uint64_t>(phase_ / SoundBuffer::kOutputRate);
        phase_ %= SoundBuffer::kOutputRate;
        std::uint64_t next = position_ + advance;
        if (next >= frames_) {
            if (!looping) {
                playing_ = false;
                position_ = 0;
                phase_ = 0;
                // The rest of the block is left as it is, which adds silence because sources only
                // sum into it.
                return;
            }
            // A remainder rather than one subtraction, since a high rate can step over a very
            // short sound more than once.
            next %= frames_;
        }
        position_ = static_cast<std::uint32_t>(next);
    }
}

} // namespace quilla
