/*
 * Feeds a compressed sound held in memory to vorbisfile and hands out PCM piece by piece, jumping
 * back when it loops. Both ways of opening fill data_ and then share openMemory, which registers
 * the callbacks, checks the format and settles the loop points. From then on vorbisfile pulls
 * bytes through the callbacks, which move position_ over data_, while Decode pulls samples out of
 * vorbisfile. A loop jump happens at the end of the Decode call that reaches the loop end, so the
 * next call begins at the loop start.
 */
#include "media/sound/OggDecoder.h"

#include "media/archive/ResourceSource.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace quilla {

// The highest sample rate and channel count the mixer accepts; the mixer
// takes one or two channels and resamples anything else to 44.1 kHz.
namespace {
constexpr long kMinRate = 1000;
constexpr long kMaxRate = 384000;
constexpr int kMaxChannels = 2;
} // namespace

// vorbisfile reads the in-memory copy through these, as it would a file.
struct OggCallbacks {
    static std::size_t read(void* ptr, std::size_t size, std::size_t count, void* self) {
        auto& d = *static_cast<OggDecoder*>(self);
        if (size == 0 || count == 0) return 0;
        // The seek callback keeps position_ within the data, so this subtraction cannot wrap. Only
        // whole items are handed over: with 10 bytes left and a size of 4, two items go out and
        // position_ advances by 8.
        const std::size_t left = d.data_.size() - d.position_;
        const std::size_t items = std::min(count, left / size);
        if (items > 0) {
            std::memcpy(ptr, d.data_.data() + d.position_, items * size);
            d.position_ += items * size;
        }
        return items;
    }

    // Clamps to the bytes that exist and reports failure when it had to.
    static int seek(void* self, ogg_int64_t offset, int whence) {
        auto& d = *static_cast<OggDecoder*>(self);
        const auto size = static_cast<ogg_int64_t>(d.data_.size());
        ogg_int64_t base = 0;
        switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<ogg_int64_t>(d.position_);
            break;
        case SEEK_END:
            base = size;
            break;
        default:
            return -1;
        }
        ogg_int64_t target = 0;
        bool clamped = false;
        // The test comes before the addition because signed overflow is undefined. Only a positive
        // offset needs it, as base is never negative.
        if (offset > 0 && base > std::numeric_limits<ogg_int64_t>::max() - offset) {
            target = size;
            clamped = true;
        } else {
            target = base + offset;
        }
        if (target < 0) {
            target = 0;
            clamped = true;
        } else if (target > size) {
            target = size;
            clamped = true;
        }
        // The position moves even when the seek is reported as failed, so it stays between 0 and
        // the data size whatever offset was asked for.
        d.position_ = static_cast<std::size_t>(target);
        return clamped ? -1 : 0;
    }

    // Nothing to release here: the bytes belong to data_, which Close frees after ov_clear has
    // run.
    static int close(void*) { return 0; }

    static long tell(void* self) {
        return static_cast<long>(static_cast<OggDecoder*>(self)->position_);
    }
};

OggDecoder::OggDecoder() = default;

OggDecoder::~OggDecoder() {
    Close();
}

void OggDecoder::Close() {
    if (file_) {
        // ov_clear releases what vorbisfile allocated behind the structure; destroying the
        // structure alone would leak it.
        ov_clear(file_.get());
        file_.reset();
    }
    data_.free();
    position_ = 0;
    channels_ = 0;
    rate_ = 0;
    length_ = -1;
    loop_ = LoopInfo{};
    deliveredSinceJump_ = false;
}

bool OggDecoder::Open(ResourceSource& source, Looping looping, const LoopInfo* loop) {
    Close();
    name_ = source.EntryName();
    if (!source.Seek(0)) return false;
    const std::uint32_t size = source.Size();
    if (size == 0 || !data_.allocate(size)) return false;
    std::size_t got = 0;
    // A read may return less than was asked for, so it repeats until the entry is complete. An
    // entry that ends early is refused rather than decoded in part.
    while (got < size) {
        const std::int64_t n = source.Read(data_.data() + got, size - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got != size) {
        Close();
        return false;
    }
    return openMemory(looping, loop);
}

bool OggDecoder::OpenBytes(const std::uint8_t* data, std::size_t size, Looping looping,
                           const LoopInfo* loop) {
    Close();
    if (data == nullptr || size == 0 || !data_.allocate(size)) return false;
    std::memcpy(data_.data(), data, size);
    return openMemory(looping, loop);
}

bool OggDecoder::openMemory(Looping looping, const LoopInfo* loop) {
    position_ = 0;
    file_ = std::make_unique<OggVorbis_File>();
    const ov_callbacks callbacks = {&OggCallbacks::read, &OggCallbacks::seek, &OggCallbacks::close,
                                    &OggCallbacks::tell};
    if (ov_open_callbacks(this, file_.get(), nullptr, 0, callbacks) != 0) {
        // ov_open_callbacks clears the structure itself on failure.
        file_.reset();
        // With file_ already empty, Close skips ov_clear and only drops the data and resets the
        // fields.
        Close();
        return false;
    }
    const vorbis_info* info = ov_info(file_.get(), -1);
    if (info == nullptr || info->channels < 1 || info->channels > kMaxChannels ||
        info->rate < kMinRate || info->rate > kMaxRate) {
        Close();
        return false;
    }
    channels_ = info->channels;
    rate_ = info->rate;
    const ogg_int64_t total = ov_pcm_total(file_.get(), -1);
    // vorbisfile reports an unknown total as a negative error code; every such code becomes -1.
    length_ = total >= 0 ? total : -1;
    looping_ = looping == Looping::Repeat;
    // Needs length_ from just above, since the end point is checked against it.
    loop_ = (loop ? *loop : LoopInfo{}).validated(length_);
    deliveredSinceJump_ = false;
    return true;
}

std::int64_t OggDecoder::Position() const {
    if (!file_) return 0;
    const ogg_int64_t p = ov_pcm_tell(file_.get());
    return p < 0 ? 0 : p;
}

int OggDecoder::Decode(std::uint8_t* buffer, int bytes, const std::atomic<bool>& stop, bool& end) {
    end = false;
    if (!file_ || buffer == nullptr || bytes <= 0) return file_ ? 0 : -1;
    const int frame = FrameBytes();
    int frames = bytes / frame;
    bool jumpDue = false;

    if (looping_ && loop_.end != -1) {
        const std::int64_t position = Position();
        // With position 900, loop end 1000 and room for 200 frames, only 100 are decoded and the
        // jump follows. A position already past the loop end is left alone and plays on to the end
        // of the stream.
        if (position <= loop_.end && position + frames >= loop_.end) {
            frames = static_cast<int>(loop_.end - position);
            jumpDue = true;
        }
    }

    int wanted = frames * frame;
    int delivered = 0;
    while (wanted > 0 && !stop.load(std::memory_order_relaxed)) {
        int link = 0;
        // The constants ask for little-endian, two-byte, signed samples. ov_read usually returns
        // less than was wanted, so the loop goes on until the request is filled, the stream ends
        // or stop is set.
        const long n = ov_read(file_.get(), reinterpret_cast<char*>(buffer + delivered), wanted, 0,
                               2, 1, &link);
        if (n == 0) {
            end = true;
            jumpDue = true;
            break;
        }
        // Any negative result ends the call, including the one for a gap in the data; bytes
        // already placed in the buffer by this call are then not reported.
        if (n < 0) return -1;
        // A chained stream may change format between links; the channel's
        // buffer keeps the format it started with.
        const vorbis_info* info = ov_info(file_.get(), link);
        if (info == nullptr || info->channels != channels_ || info->rate != rate_ || n % frame != 0)
            return -1;
        delivered += static_cast<int>(n);
        wanted -= static_cast<int>(n);
    }
    if (delivered > 0) deliveredSinceJump_ = true;

    if (looping_ && jumpDue) {
        // A lap that yielded nothing would spin for ever.
        if (!deliveredSinceJump_) return -1;
        // The flag spans calls. If a lap's last samples exactly fill one buffer, the next call may
        // find only the end of the stream and deliver 0 bytes, yet it still jumps because an
        // earlier call in that lap delivered something.
        deliveredSinceJump_ = false;
        const int result = loop_.lapped ? ov_pcm_seek_lap(file_.get(), loop_.start)
                                        : ov_pcm_seek(file_.get(), loop_.start);
        if (result != 0) return -1;
    }
    return delivered;
}

} // namespace quilla
