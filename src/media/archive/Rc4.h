#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quilla {

// RC4 (nettle underneath): the plain key schedule over the whole key and the
// output from its first byte, nothing discarded. Only the first 256 key bytes
// take part in the schedule, so longer keys are cut there. The state is wiped
// when the object goes away.
class Rc4 {
  public:
    Rc4();
    ~Rc4();
    Rc4(Rc4&&) noexcept;
    Rc4& operator=(Rc4&&) noexcept;

    // False (and no key) for an empty key or a missing buffer.
    [[nodiscard]] bool setKey(const std::uint8_t* key, std::size_t length);
    [[nodiscard]] bool setKey(std::string_view key) {
        return setKey(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    }
    bool hasKey() const { return hasKey_; }

    // Writes the next `length` keystream bytes to `out`.
    void keystream(std::uint8_t* out, std::size_t length);
    // XORs the next `length` keystream bytes onto `data`.
    void apply(std::uint8_t* data, std::size_t length);
    // Forgets the key and wipes the state.
    void clear();

  private:
    struct Context;
    std::unique_ptr<Context> ctx_;
    bool hasKey_ = false;
};

} // namespace quilla
