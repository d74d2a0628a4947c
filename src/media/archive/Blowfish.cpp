#include "media/archive/Blowfish.h"

#include "media/archive/CipherKey.h"
#include "media/archive/MemoryBlock.h"

#include <array>
#include <cstring>
#include <nettle/blowfish.h>

namespace quilla {

struct Blowfish::Context {
    blowfish_ctx ctx;
    ~Context() { secureZero(&ctx, sizeof ctx); }
};

namespace {

// Swaps the bytes of every 32-bit word, turning our little-endian halves
// into the big-endian ones nettle works on (and back).
void swapWords(std::uint8_t* data, std::size_t length) {
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint32_t w;
        std::memcpy(&w, data + i, 4);
        w = __builtin_bswap32(w);
        std::memcpy(data + i, &w, 4);
    }
}

// Works through the data in cache-sized pieces so that the swaps and the
// cipher touch each byte while it is still in cache.
constexpr std::size_t kChunk = 8192;

template <typename Fn> void inChunks(std::uint8_t* data, std::size_t length, Fn&& cipher) {
    for (std::size_t done = 0; done < length;) {
        std::size_t n = std::min(kChunk, length - done);
        swapWords(data + done, n);
        cipher(data + done, n);
        swapWords(data + done, n);
        done += n;
    }
}

} // namespace

Blowfish::Blowfish() : ctx_(std::make_unique<Context>()) {}
Blowfish::~Blowfish() = default;
Blowfish::Blowfish(Blowfish&&) noexcept = default;
Blowfish& Blowfish::operator=(Blowfish&&) noexcept = default;

bool Blowfish::setKey(const std::uint8_t* key, std::size_t length) {
    if (!key || length == 0 || length > kMaxKeyLength || !ctx_) return false;
    // nettle reports weak keys (repeated S-box entries) but schedules them all
    // the same; the format has no notion of weak keys, so the result is not a
    // failure here.
    (void)blowfish_set_key(&ctx_->ctx, length, key);
    hasKey_ = true;
    return true;
}

bool Blowfish::setKey(const CipherKey& key) {
    if (key.length() == 0 || key.length() > kMaxKeyLength) return false;
    std::array<std::uint8_t, kMaxKeyLength> working{};
    for (std::size_t i = 0; i < key.length(); ++i)
        working[i] = key.at(i);
    bool ok = setKey(working.data(), key.length());
    secureZero(working.data(), working.size());
    return ok;
}

bool Blowfish::encipher(std::uint8_t* data, std::size_t length) const {
    if (!data || !hasKey_ || length % kBlockSize != 0) return false;
    inChunks(data, length,
             [&](std::uint8_t* p, std::size_t n) { blowfish_encrypt(&ctx_->ctx, n, p, p); });
    return true;
}

bool Blowfish::decipher(std::uint8_t* data, std::size_t length) const {
    if (!data || !hasKey_ || length % kBlockSize != 0) return false;
    inChunks(data, length,
             [&](std::uint8_t* p, std::size_t n) { blowfish_decrypt(&ctx_->ctx, n, p, p); });
    return true;
}

} // namespace quilla
