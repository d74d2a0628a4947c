#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quilla {

// Whole-file access to the data files that are one zlib stream ("cgv.dat",
// ".tbr"), over the program's decompressing reader and compressing writer.
class CompressedFile {
  public:
    enum class ReadResult {
        Complete, // the stream ended cleanly and all of it is in `out`
        Missing,  // the file cannot be opened
        Damaged,  // the stream broke off; `out` holds what came before
        TooLong,  // more than `limit` bytes; `out` holds the first `limit`
    };

    // Decompresses the file into `out`, at most `limit` bytes.
    [[nodiscard]] static ReadResult read(const std::filesystem::path& file, std::size_t limit,
                                         std::string& out);
    // Compresses `bytes` into a new file that replaces the old one only once
    // it is complete.
    [[nodiscard]] static bool write(const std::filesystem::path& file, std::string_view bytes);
};

} // namespace quilla
