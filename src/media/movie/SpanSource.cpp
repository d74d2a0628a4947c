/*
 * Serves reads and seeks from a borrowed span by moving position_, which stays within Size(), so
 * the span's bytes must outlive this object.
 */
#include "media/movie/SpanSource.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quilla {

std::int64_t SpanSource::Read(void* buffer, std::size_t count) {
    if (position_ >= Size()) return 0;
    // Near the end the read is short: 10 bytes left and 32 asked gives 10.
    const std::size_t n = std::min<std::uint64_t>(count, Size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<std::int64_t>(n);
}

bool SpanSource::Seek(std::uint64_t position) {
    if (position > Size()) return false;
    position_ = position;
    return true;
}

std::uint32_t SpanSource::Size() const {
    // Entries are 32-bit sized, as in the archives.
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(bytes_.size(), std::numeric_limits<std::uint32_t>::max()));
}

} // namespace quilla
