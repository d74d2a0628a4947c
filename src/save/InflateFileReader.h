#pragma once

#include "media/archive/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

typedef struct z_stream_s z_stream;

namespace quilla {

// Hands back the decompressed bytes of a file that holds one zlib stream.
// Each Read makes exactly one decompression call over at most 1024 bytes of
// compressed input, so a large Read may return fewer bytes than asked; a
// caller that needs an exact count reads again for the rest.
class InflateFileReader {
  public:
    static constexpr std::size_t kBufferSize = 1024;

    InflateFileReader();
    ~InflateFileReader();
    InflateFileReader(const InflateFileReader&) = delete;
    InflateFileReader& operator=(const InflateFileReader&) = delete;

    // False when the buffer is missing or the file cannot be opened.
    [[nodiscard]] bool Open(const std::filesystem::path& path);
    // Open, with the stream starting `offset` bytes into the file (after a
    // header of the caller's own). False also when the file is shorter.
    [[nodiscard]] bool Open(const std::filesystem::path& path, std::uint64_t offset);
    // Bytes produced into `buffer` (at most `length`); 0 at the end or on a
    // damaged stream (which also closes the reader).
    [[nodiscard]] std::size_t Read(void* buffer, std::size_t length);
    // One line ended by a line feed or a zero byte (not stored in `out`).
    // Returns the bytes consumed, terminator included; -1 when the data ends
    // before a terminator (`out` then keeps what was gathered).
    [[nodiscard]] long ReadLine(std::string& out);
    // Ends the decompressor and closes the file; true unless ending failed.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
    // True once the stream's end (trailer included) has been decompressed;
    // tells a proper end from a Read that produced nothing this time.
    bool AtEnd() const { return ended_; }

  private:
    std::unique_ptr<z_stream> stream_;
    MemoryBlock buffer_;
    std::FILE* file_ = nullptr;
    std::size_t pending_ = 0;
    bool ended_ = false;
};

} // namespace quilla
