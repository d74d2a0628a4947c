#pragma once

#include <cstddef>
#include <cstdint>

// The memory behind surfaces' pixels.
//
// Under AddressSanitizer every block above its allocator's largest size class
// (128 KB) is mapped afresh when asked for and unmapped when freed, so a
// program that makes and drops full-screen surfaces, as every scene change
// does, spends a fifth of its time in page faults; the C library's allocator
// keeps such blocks for reuse instead. In a sanitized build the large blocks
// are therefore kept here after release, up to a bound, and handed out again
// oldest first once several of the same size wait. While a block waits it
// stays poisoned, so a stale pointer into it is still caught. In other builds
// these are plain calloc and free.
#if defined(__SANITIZE_ADDRESS__)
#define QUILLA_PIXEL_POOL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLA_PIXEL_POOL 1
#endif
#endif

namespace quilla::pixel_blocks {

// A zero-filled block of `size` bytes (above 0), or null.
std::uint8_t* allocate(std::size_t size);
// Gives back a block from allocate() with the size it was asked for.
void release(std::uint8_t* block, std::size_t size);

// The deleter of an owning pointer to a block: it knows the block's size.
struct Release {
    std::size_t size = 0;
    void operator()(std::uint8_t* block) const { release(block, size); }
};

} // namespace quilla::pixel_blocks
