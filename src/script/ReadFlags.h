#pragma once

#include "script/ReadFlagsFile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace quilla {

// Which messages of a script have been read: 65536 bits, bit n in byte n / 8
// under mask 0x80 >> (n % 8). Kept in a ".tbr" file in the save directory:
// one zlib stream whose content is exactly the 8192 bytes.
class ReadFlags {
  public:
    static constexpr std::size_t kBytes = ReadFlagsFile::kBytes;
    static constexpr int kCount = static_cast<int>(kBytes * 8);

    // Numbers outside 0..65535 are ignored. Marks the flags changed even when
    // the bit already had that value.
    void set(int number, bool read);
    // Numbers outside 0..65535 read as "not read".
    bool isRead(int number) const;
    void clear();
    bool changed() const { return changed_; }

    // Clears all flags and the changed mark, then reads `file`. Unless it
    // holds exactly 8192 bytes the flags stay all clear. True only when all
    // 8192 bytes were read and the file ended cleanly.
    bool load(const std::filesystem::path& file);
    // Writes the flags when they changed (true without writing when they did
    // not). The changed mark is cleared only when the file is in place.
    [[nodiscard]] bool save(const std::filesystem::path& file);

    const ReadFlagsFile::Bytes& bytes() const { return bytes_; }

    // The ".tbr" file for a script entry: the entry name cut at its last ".",
    // with ".tbr" appended, inside `saveDirectory`. Any directory part of the
    // name is dropped (it never leaves the save directory); a name that has
    // nothing left gives an empty path.
    static std::filesystem::path pathFor(const std::filesystem::path& saveDirectory,
                                         std::string_view entryName);

  private:
    ReadFlagsFile::Bytes bytes_{};
    bool changed_ = false;
};

} // namespace quilla
