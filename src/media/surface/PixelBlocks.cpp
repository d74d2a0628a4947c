#include "media/surface/PixelBlocks.h"

#include <cstdlib>
#include <cstring>

#ifdef QUILLA_PIXEL_POOL
#include <sanitizer/asan_interface.h>

#include <map>
#include <mutex>
#endif

namespace quilla::pixel_blocks {

#ifdef QUILLA_PIXEL_POOL

namespace {

// Blocks below this size come from the sanitizer's own size classes.
constexpr std::size_t kSmallest = 128 * 1024;
// A block is handed out again only once this many of its size wait behind
// it, so that a freed block stays poisoned through several more allocations.
constexpr std::size_t kWaiting = 8;
// At most this much waits; beyond it the oldest blocks are freed for real.
constexpr std::size_t kMostWaiting = std::size_t(96) << 20;

// Surfaces are made on the main thread and on the movie decoder's, and
// destroyed wherever their owner goes: one lock for all.
class Pool {
  public:
    std::uint8_t* take(std::size_t size) {
        std::lock_guard guard(lock_);
        if (waiting_.count(size) <= kWaiting) return nullptr;
        // Equal keys keep the order they were inserted in: the oldest first.
        const auto oldest = waiting_.lower_bound(size);
        std::uint8_t* block = oldest->second;
        waiting_.erase(oldest);
        bytes_ -= size;
        ASAN_UNPOISON_MEMORY_REGION(block, size);
        return block;
    }

    void put(std::uint8_t* block, std::size_t size) {
        ASAN_POISON_MEMORY_REGION(block, size);
        std::lock_guard guard(lock_);
        waiting_.emplace(size, block);
        bytes_ += size;
        // Within the bound before this block came, so freeing the oldest of
        // its size (this one at worst) brings the pool back within it.
        if (bytes_ > kMostWaiting) {
            const auto oldest = waiting_.lower_bound(size);
            ASAN_UNPOISON_MEMORY_REGION(oldest->second, size);
            std::free(oldest->second);
            waiting_.erase(oldest);
            bytes_ -= size;
        }
    }

  private:
    std::mutex lock_;
    std::multimap<std::size_t, std::uint8_t*> waiting_;
    std::size_t bytes_ = 0;
};

// Never destroyed: surfaces of static lifetime may be released after the
// end of main.
Pool& pool() {
    static Pool* const pool = new Pool;
    return *pool;
}

} // namespace

std::uint8_t* allocate(std::size_t size) {
    if (size >= kSmallest) {
        if (std::uint8_t* block = pool().take(size)) {
            std::memset(block, 0, size);
            return block;
        }
    }
    return static_cast<std::uint8_t*>(std::calloc(size, 1));
}

void release(std::uint8_t* block, std::size_t size) {
    if (!block) return;
    if (size >= kSmallest)
        pool().put(block, size);
    else
        std::free(block);
}

#else

std::uint8_t* allocate(std::size_t size) {
    return static_cast<std::uint8_t*>(std::calloc(size, 1));
}

void release(std::uint8_t* block, std::size_t) {
    std::free(block);
}

#endif

} // namespace quilla::pixel_blocks
