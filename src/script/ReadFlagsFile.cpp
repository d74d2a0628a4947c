/*
 * Moves read flags between a fixed-size array and a compressed file, and lists the set bits as
 * numbers.
 */
#include "script/ReadFlagsFile.h"

#include "script/CompressedFile.h"

#include <cstring>
#include <string>
#include <string_view>

namespace quilla {

bool ReadFlagsFile::load(const std::filesystem::path& file, Bytes& flags) {
    flags.fill(0);
    std::string bytes;
    // A complete read is not enough: the copy below takes kBytes from the string, so a shorter one
    // must be refused first. On failure the zeros filled in above remain.
    if (CompressedFile::read(file, kBytes, bytes) != CompressedFile::ReadResult::Complete ||
        bytes.size() != kBytes)
        return false;
    std::memcpy(flags.data(), bytes.data(), kBytes);
    return true;
}

bool ReadFlagsFile::save(const std::filesystem::path& file, const Bytes& flags) {
    return CompressedFile::write(
        file, std::string_view(reinterpret_cast<const char*>(flags.data()), kBytes));
}

std::vector<int> ReadFlagsFile::readNumbers(const Bytes& flags) {
    std::vector<int> numbers;
    for (int n = 0; n < kCount; ++n) {
        if (isRead(flags, n)) numbers.push_back(n);
    }
    return numbers;
}

} // namespace quilla
