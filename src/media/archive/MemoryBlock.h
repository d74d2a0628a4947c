#pragma once

#include <cstddef>
#include <cstdint>

namespace quilla {

// Whether a block's bytes are overwritten with zeros before the memory is
// returned. Key material and deciphered data use Wipe::OnFree so that nothing
// secret lingers in freed heap memory.
enum class Wipe { No, OnFree };

// An owned byte block. Allocation never throws: a failed allocation leaves the
// block empty and reports false, so that a size read from an untrusted file
// can never bring the program down.
class MemoryBlock {
  public:
    MemoryBlock() = default;
    explicit MemoryBlock(Wipe wipe) : wipe_(wipe) {}
    ~MemoryBlock() { free(); }
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;
    MemoryBlock(MemoryBlock&& other) noexcept;
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;

    // Frees the old bytes and allocates `size` new ones (zero-filled when
    // asked). False, with the block left empty, when the memory is not there.
    enum class Fill { None, Zero };
    [[nodiscard]] bool allocate(std::size_t size, Fill fill = Fill::None);
    // Wipes (when asked) and frees the bytes; the block becomes empty.
    void free();

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return data_ == nullptr; }
    Wipe wipe() const { return wipe_; }

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    Wipe wipe_ = Wipe::No;
};

// Overwrites `size` bytes with zeros in a way the optimiser cannot drop.
void secureZero(void* data, std::size_t size);

} // namespace quilla
