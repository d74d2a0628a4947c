#pragma once

#include <cstddef>
#include <cstdint>

namespace quilla {

// Where a sound loops, from its ".saf" side file: three 32-bit little-endian
// values, the loop end and loop start in samples per channel and a flag that
// asks for a cross-faded (lapped) jump instead of an exact one.
struct LoopInfo {
    static constexpr std::size_t kFileSize = 12;

    std::int64_t end = -1; // -1: the end of the file
    std::int64_t start = 0;
    bool lapped = false;

    // Reads a ".saf" file's bytes. Fewer than 12 bytes is a damaged file and
    // gives the default (the whole file, exact jump). A stored end of 0 means
    // the end of the file, like -1.
    static LoopInfo parse(const std::uint8_t* bytes, std::size_t size);

    // The loop points checked against a sound of `length` samples (negative
    // when unknown): anything outside 0 <= start < end <= length loops the
    // whole file.
    LoopInfo validated(std::int64_t length) const;

    bool operator==(const LoopInfo&) const = default;
};

} // namespace quilla
