#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quilla {

class CipherKey;

// Blowfish in ECB mode (nettle underneath). Each 8-byte block is taken as two
// 32-bit halves read little-endian (bytes 0-3 left, 4-7 right) and written
// back the same way; nettle itself reads them big-endian, so the bytes are
// swapped around the library call. The key schedule is wiped when the object
// goes away.
class Blowfish {
  public:
    static constexpr std::size_t kBlockSize = 8;
    static constexpr std::size_t kMaxKeyLength = 56;

    Blowfish();
    ~Blowfish();
    Blowfish(Blowfish&&) noexcept;
    Blowfish& operator=(Blowfish&&) noexcept;

    // Installs a key of 1 to 56 bytes. A longer or empty key fails and leaves
    // the previous key (or none) in place.
    [[nodiscard]] bool setKey(const std::uint8_t* key, std::size_t length);
    // Installs the working bytes of a key object.
    [[nodiscard]] bool setKey(const CipherKey& key);
    bool hasKey() const { return hasKey_; }

    // In place. A missing buffer, a length that is not a multiple of 8 or no
    // key fails with nothing changed. A length of 0 succeeds.
    [[nodiscard]] bool encipher(std::uint8_t* data, std::size_t length) const;
    [[nodiscard]] bool decipher(std::uint8_t* data, std::size_t length) const;

  private:
    struct Context;
    std::unique_ptr<Context> ctx_;
    bool hasKey_ = false;
};

} // namespace quilla
