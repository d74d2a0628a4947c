/*
 * Lets FFmpeg read and seek in a ResourceSource through callbacks. ioContext() builds the context
 * on first use with this object as its opaque pointer, so the context must not be used after the
 * stream is gone. FFmpeg then calls readPacket() and seek(), which go through Read() and
 * SetPointer(); these hold the lock and keep position_ in step with the source.
 */
#include "media/movie/MovieStream.h"

#include "media/archive/ResourceSource.h"
#include "media/movie/FfmpegLibrary.h"

#include <algorithm>
#include <cstdio>

namespace quilla {

namespace {
constexpr int kIoBufferBytes = 32768;
}

MovieStream::MovieStream(ResourceSource& source) : source_(source), size_(source.Size()) {}

MovieStream::~MovieStream() {
    // An I/O context exists only when the library was loaded.
    if (io_) {
        const FfmpegLibrary* av = FfmpegLibrary::get();
        // FFmpeg may have replaced the buffer, so the one the context holds now is freed. Freeing
        // the context does not free it.
        av->av_freep(&io_->buffer);
        av->avio_context_free(&io_);
    }
}

bool MovieStream::SetPointer(std::int64_t position) {
    std::lock_guard guard(lock_);
    if (position < 0 || position > size_) return false;
    if (!source_.Seek(static_cast<std::uint64_t>(position))) return false;
    // Updated only after the source has moved. A position equal to the size is valid, and the next
    // read there returns 0.
    position_ = position;
    return true;
}

std::int64_t MovieStream::Read(void* buffer, std::int64_t count) {
    std::lock_guard guard(lock_);
    // With 100 bytes in all and the position at 90, a request for 32 becomes 10.
    const std::int64_t wanted = std::min(count, size_ - position_);
    if (wanted <= 0) return 0;
    const std::int64_t got = source_.Read(buffer, static_cast<std::size_t>(wanted));
    // A reader that gives nothing, or more than it was asked for, has failed:
    // the demuxer never sees bytes from beyond the entry.
    if (got <= 0 || got > wanted) return -1;
    position_ += got;
    return got;
}

AVIOContext* MovieStream::ioContext() {
    if (io_) return io_;
    const FfmpegLibrary* av = FfmpegLibrary::get();
    if (!av) return nullptr;
    auto* buffer = static_cast<std::uint8_t*>(av->av_malloc(kIoBufferBytes));
    if (!buffer) return nullptr;
    io_ = av->avio_alloc_context(buffer, kIoBufferBytes, 0, this, &MovieStream::readPacket, nullptr,
                                 &MovieStream::seek);
    // Without a context nothing else owns the buffer.
    if (!io_) av->av_free(buffer);
    return io_;
}

int MovieStream::readPacket(void* opaque, std::uint8_t* buffer, int size) {
    auto& stream = *static_cast<MovieStream*>(opaque);
    const std::int64_t got = stream.Read(buffer, size);
    // FFmpeg expects an explicit end code from a read callback, not 0.
    if (got == 0) return AVERROR_EOF;
    if (got < 0) return AVERROR(EIO);
    return static_cast<int>(got);
}

std::int64_t MovieStream::seek(void* opaque, std::int64_t offset, int whence) {
    auto& stream = *static_cast<MovieStream*>(opaque);
    std::int64_t target;
    // AVSEEK_FORCE is a flag that may be combined with the mode, so it is masked off first.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return stream.size_;
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        // An offset from a damaged file could overflow the sum; it is refused before the range
        // check in SetPointer().
        if (__builtin_add_overflow(stream.position_, offset, &target)) return -1;
        break;
    case SEEK_END:
        if (__builtin_add_overflow(stream.size_, offset, &target)) return -1;
        break;
    default:
        return -1;
    }
    return stream.SetPointer(target) ? target : -1;
}

} // namespace quilla
