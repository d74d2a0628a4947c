#include "media/archive/Rc4.h"

#include "media/archive/MemoryBlock.h"

#include <algorithm>
#include <cstring>
#include <nettle/arcfour.h>

namespace quilla {

struct Rc4::Context {
    arcfour_ctx ctx;
    ~Context() { secureZero(&ctx, sizeof ctx); }
};

Rc4::Rc4() : ctx_(std::make_unique<Context>()) {}
Rc4::~Rc4() = default;
Rc4::Rc4(Rc4&&) noexcept = default;
Rc4& Rc4::operator=(Rc4&&) noexcept = default;

bool Rc4::setKey(const std::uint8_t* key, std::size_t length) {
    clear();
    if (!key || length == 0 || !ctx_) return false;
    // The schedule runs i over 0..255 taking key[i mod length], so bytes past
    // the 256th never take part; nettle refuses longer keys outright.
    arcfour_set_key(&ctx_->ctx, std::min<std::size_t>(length, ARCFOUR_MAX_KEY_SIZE), key);
    hasKey_ = true;
    return true;
}

void Rc4::keystream(std::uint8_t* out, std::size_t length) {
    if (!hasKey_ || !out || length == 0) return;
    std::memset(out, 0, length);
    arcfour_crypt(&ctx_->ctx, length, out, out);
}

void Rc4::apply(std::uint8_t* data, std::size_t length) {
    if (!hasKey_ || !data || length == 0) return;
    arcfour_crypt(&ctx_->ctx, length, data, data);
}

void Rc4::clear() {
    if (ctx_) secureZero(&ctx_->ctx, sizeof ctx_->ctx);
    hasKey_ = false;
}

} // namespace quilla
