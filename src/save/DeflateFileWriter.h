#pragma once

#include "media/archive/MemoryBlock.h"
#include "util/AtomicFile.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

typedef struct z_stream_s z_stream;

namespace quilla {

// Compresses what it is given into one zlib stream (RFC 1950 framing, default
// level) written to a file. The file is written through a temporary file that
// replaces the target only when Close() succeeds, so the old file survives a
// failed or unfinished write.
class DeflateFileWriter {
  public:
    static constexpr std::size_t kBufferSize = 1024;

    DeflateFileWriter();
    ~DeflateFileWriter();
    DeflateFileWriter(const DeflateFileWriter&) = delete;
    DeflateFileWriter& operator=(const DeflateFileWriter&) = delete;

    // Starts a new file at `path` (replacing any file of that name once
    // closed). False when the buffer is missing or the file cannot be created.
    [[nodiscard]] bool Open(const std::filesystem::path& path);
    // Open, with `prefix` written to the file as it stands before the
    // compressed stream begins (a file header of the caller's own).
    [[nodiscard]] bool Open(const std::filesystem::path& path, std::string_view prefix);
    // Feeds `length` bytes to the compressor. True when all were accepted.
    [[nodiscard]] bool Write(const void* data, std::size_t length);
    // Finishes the stream, writes the rest and puts the file in place. True
    // when nothing was open, or when finishing, ending and closing succeeded.
    [[nodiscard]] bool Close();
    bool IsOpen() const { return file_ != nullptr; }

  private:
    enum class Flush { None, Finish };
    bool step(Flush flush);
    void abandon();

    std::unique_ptr<z_stream> stream_;
    MemoryBlock buffer_;
    std::unique_ptr<AtomicFile> file_;
};

} // namespace quilla
