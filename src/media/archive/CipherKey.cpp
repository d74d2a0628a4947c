/*
 * Fills key objects from stored or plain bytes, keeping just the negated form in the block.
 */
#include "media/archive/CipherKey.h"

#include <cstring>

namespace quilla {

bool CipherKey::assign(std::span<const std::uint8_t> storedImage) {
    if (!stored_.allocate(storedImage.size())) return false;
    // Skipped for an empty image, since memcpy must not be given a null pointer even for 0 bytes.
    if (!storedImage.empty()) std::memcpy(stored_.data(), storedImage.data(), storedImage.size());
    return true;
}

CipherKey CipherKey::fromStored(std::span<const std::uint8_t> storedImage) {
    CipherKey key;
    if (!key.assign(storedImage)) key.stored_.free();
    return key;
}

CipherKey CipherKey::fromWorking(std::span<const std::uint8_t> working) {
    CipherKey key;
    if (!key.stored_.allocate(working.size())) return key;
    // Negation modulo 256 undoes itself: working 0x01 is stored as 0xFF, and at() turns it back
    // into 0x01.
    for (std::size_t i = 0; i < working.size(); ++i)
        key.stored_.data()[i] = static_cast<std::uint8_t>(0u - working[i]);
    return key;
}

} // namespace quilla
