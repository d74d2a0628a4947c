#pragma once

#include "media/archive/Rc4.h"
#include "media/archive/ResourceSource.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

// The key text of an entry's content keystream: the normalised entry name,
// one space, the unpacked size as eight upper-case hexadecimal digits, one
// space, the content phrase (no terminator).
std::string contentKeyText(std::string_view normalisedName, std::uint32_t size,
                           std::string_view phrase);

// The content keystream of one entry: RC4 keyed with contentKeyText, output
// byte n XORed onto entry byte n. The key text is wiped as soon as the RC4
// state is built, and the state when the object goes away.
class ContentKeystream {
  public:
    ContentKeystream(std::string_view normalisedName, std::uint32_t size, std::string_view phrase);
    // XORs the next `length` keystream bytes onto `data` (position advances).
    void apply(std::uint8_t* data, std::size_t length) { rc4_.apply(data, length); }
    // Writes the next `length` keystream bytes to `out`.
    void generate(std::uint8_t* out, std::size_t length) { rc4_.keystream(out, length); }

  private:
    Rc4 rc4_;
};

// XORs the whole keystream of an entry onto its bytes (bytes [0, length)).
void applyContentKeystream(std::string_view normalisedName, std::uint32_t size,
                           std::string_view phrase, std::uint8_t* data, std::size_t length);

// Reads the selected entry of a source and undoes the content keystream as it
// goes, for loaders that stream an entry instead of loading it whole (the
// picture loader). Built after OpenEntry on the source; without a phrase it
// passes the bytes through unchanged.
class KeystreamReader {
  public:
    KeystreamReader(ResourceSource& source, std::optional<std::string_view> phrase);
    // As ResourceSource::Read; the bytes produced are XORed with the keystream
    // at their positions.
    [[nodiscard]] std::int64_t Read(void* buffer, std::size_t count);

  private:
    ResourceSource& source_;
    std::optional<ContentKeystream> keystream_;
};

} // namespace quilla
