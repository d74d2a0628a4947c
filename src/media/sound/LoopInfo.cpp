/*
 * Decodes a sound's loop points from raw bytes, then checks them against the sound they belong to.
 * The first step accepts whatever values are stored, so OggDecoder passes its points through the
 * second before jumping by them.
 */
#include "media/sound/LoopInfo.h"

namespace quilla {

namespace {

std::int32_t readLe32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

} // namespace

LoopInfo LoopInfo::parse(const std::uint8_t* bytes, std::size_t size) {
    LoopInfo info;
    if (bytes == nullptr || size < kFileSize) return info;
    info.end = readLe32(bytes);
    if (info.end == 0) info.end = -1;
    info.start = readLe32(bytes + 4);
    info.lapped = readLe32(bytes + 8) != 0;
    return info;
}

LoopInfo LoopInfo::validated(std::int64_t length) const {
    LoopInfo whole;
    // The jump style survives even when the loop points are rejected.
    whole.lapped = lapped;
    if (length < 0) {
        // Without a known length only the start can be checked.
        if (start < 0 || (end != -1 && (end < 0 || start >= end))) return whole;
        return *this;
    }
    // With length 1000 and end -1 the end becomes 1000, so start 999 passes and 1000 does not.
    const std::int64_t effectiveEnd = end == -1 ? length : end;
    if (start < 0 || start >= effectiveEnd || effectiveEnd > length) return whole;
    return *this;
}

} // namespace quilla
