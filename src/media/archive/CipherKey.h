#pragma once

#include "media/archive/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quilla {

// A key as the program keeps it: the stored image in a block that is wiped
// when freed. The working key byte i is the two's-complement negation of
// stored byte i, so the plain key never sits in the program's data.
class CipherKey {
  public:
    CipherKey() : stored_(Wipe::OnFree) {}
    // Copies the stored image. False when the memory is not there.
    [[nodiscard]] bool assign(std::span<const std::uint8_t> storedImage);
    // A key built from a stored image (empty on allocation failure).
    static CipherKey fromStored(std::span<const std::uint8_t> storedImage);
    // A key whose working bytes are `working` (the packer and tests start
    // from plain bytes).
    static CipherKey fromWorking(std::span<const std::uint8_t> working);

    CipherKey(CipherKey&&) noexcept = default;
    CipherKey& operator=(CipherKey&&) noexcept = default;
    CipherKey copy() const { return fromStored({stored_.data(), stored_.size()}); }

    std::size_t length() const { return stored_.size(); }
    bool empty() const { return stored_.size() == 0; }
    // Working key byte i; 0 outside 0..length()-1.
    std::uint8_t at(std::size_t i) const {
        return i < stored_.size() ? static_cast<std::uint8_t>(0u - stored_.data()[i]) : 0;
    }
    // The stored image, as the key table holds it.
    std::span<const std::uint8_t> storedImage() const { return {stored_.data(), stored_.size()}; }

  private:
    MemoryBlock stored_;
};

} // namespace quilla
