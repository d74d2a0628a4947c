#include "media/archive/MemoryBlock.h"

#include <cstring>
#include <new>
#include <utility>

namespace quilla {

void secureZero(void* data, std::size_t size) {
    if (!data || size == 0) return;
    // A volatile pointer keeps the stores: the block is freed right after,
    // which would otherwise let the compiler drop them.
    auto* p = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = 0;
}

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      wipe_(other.wipe_) {}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
    if (this != &other) {
        free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        wipe_ = other.wipe_;
    }
    return *this;
}

bool MemoryBlock::allocate(std::size_t size, Fill fill) {
    free();
    // Even an empty block gets a real allocation, so that data() tells "has a
    // buffer" apart from "has none".
    data_ = new (std::nothrow) std::uint8_t[size == 0 ? 1 : size];
    if (!data_) return false;
    size_ = size;
    if (fill == Fill::Zero) std::memset(data_, 0, size);
    return true;
}

void MemoryBlock::free() {
    if (!data_) return;
    if (wipe_ == Wipe::OnFree) secureZero(data_, size_);
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
}

} // namespace quilla
