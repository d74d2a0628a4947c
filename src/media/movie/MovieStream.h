#pragma once

#include <cstdint>
#include <mutex>

extern "C" {
struct AVIOContext;
}

namespace quilla {

class ResourceSource;

// The movie's byte source: the selected entry of a reader (archive slot 9 in
// substitution mode, which streams and seeks without buffering the entry),
// served to the demuxer through a custom FFmpeg I/O context. The size is
// taken once, at construction; reads are clamped to it, so a read past the
// end reports the end of the file rather than whatever the reader produces.
class MovieStream {
  public:
    // `source` must have its entry selected and outlive the stream.
    explicit MovieStream(ResourceSource& source);
    ~MovieStream();
    MovieStream(const MovieStream&) = delete;
    MovieStream& operator=(const MovieStream&) = delete;

    // Moves to `position`; false (nothing changed) when it is negative or
    // beyond the size, or the reader cannot seek there.
    [[nodiscard]] bool SetPointer(std::int64_t position);
    // Copies up to `count` bytes from the current position: the bytes read,
    // 0 at the end of the entry, -1 when the reader failed.
    std::int64_t Read(void* buffer, std::int64_t count);
    std::int64_t Size() const { return size_; }
    std::int64_t Position() const { return position_; }

    // An I/O context that reads through this stream (owned by the stream);
    // none when it could not be made.
    AVIOContext* ioContext();

  private:
    static int readPacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    ResourceSource& source_;
    const std::int64_t size_;
    std::int64_t position_ = 0;
    // The demuxer may read from whichever thread drives it.
    std::mutex lock_;
    AVIOContext* io_ = nullptr;
};

} // namespace quilla
