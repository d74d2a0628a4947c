/*
 * Turns the plain text of a variable store into the compressed, enciphered image kept on disk, and
 * back. Packing deflates the text, puts its length in front, pads with zeros and enciphers the
 * whole; unpacking undoes these steps in reverse and tests the result of each before going on.
 * Both report failure as an empty optional, and unpacking can also give a reason. Splitting the
 * text into entries is a separate step for the caller to run on the unpacked text.
 */
#include "script/SystemDataFile.h"

#include "media/archive/Blowfish.h"
#include "media/archive/KeyTable.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quilla {

namespace {

constexpr std::size_t kLengthField = 4;
// Deflate never packs more than about 1032 bytes into one, so a length field
// beyond that ratio cannot be honest and is refused before anything is
// allocated for it.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// Gives false so that a caller can record the reason and leave in one statement; a null `why`
// drops the reason.
bool fail(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

bool installKey(Blowfish& cipher, std::string_view key) {
    return cipher.setKey(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
}

// Inflates the one zlib stream at the start of `in` into exactly `expected`
// bytes. `consumed` receives the compressed bytes the stream used.
bool inflateExactly(const std::uint8_t* in, std::size_t inSize, std::size_t expected,
                    std::string& out, std::size_t& consumed, std::string* why) {
    // Zeroed fields make zlib use its own allocator and start with no input.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return fail(why, "the decompressor cannot start");
    zs.next_in = const_cast<Bytef*>(in);
    // The narrowing loses nothing, because unpack has already refused files above 64 MiB.
    zs.avail_in = static_cast<uInt>(inSize);
    out.clear();
    // The output grows with what the stream really yields (one byte beyond
    // `expected` is room enough to notice a stream that runs long).
    constexpr std::size_t kChunk = 64 * 1024;
    int rc = Z_OK;
    while (rc == Z_OK) {
        // For `expected` = 100000 the first round offers 65536 bytes and the second 100001 - 65536
        // = 34465. Room runs out only after `expected` + 1 bytes, and the loop then leaves with rc
        // still Z_OK, which is reported below as too long.
        const std::size_t room = std::min(kChunk, expected + 1 - out.size());
        if (room == 0) break;
        const std::size_t before = out.size();
        out.resize(before + room);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        zs.avail_out = static_cast<uInt>(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        // Cuts off the room that inflate did not fill, so that out.size() counts real output and
        // the next round appends directly behind it.
        out.resize(before + room - zs.avail_out);
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break; // the data ended inside the stream
    }
    // inflate stops reading right behind the stream's checksum, so any input left over here lies
    // after the stream.
    consumed = inSize - zs.avail_in;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return fail(why, out.size() > expected ? "the text is longer than its length field"
                                               : "the compressed text is damaged or cut short");
    // Reached only by a complete stream with a matching checksum; it catches one that is shorter
    // than `expected` or exactly one byte longer.
    if (out.size() != expected) return fail(why, "the text length does not match its length field");
    return true;
}

} // namespace

std::optional<std::string> SystemDataFile::pack(std::string_view text, std::string_view key) {
    Blowfish cipher;
    if (!installKey(cipher, key)) return std::nullopt;

    const std::size_t plainSize = text.size() + 1;
    // The length field has 32 bits, so a larger size could not be written into it.
    if (plainSize > 0xFFFFFFFFu) return std::nullopt;
    std::string plain;
    plain.reserve(plainSize);
    plain.append(text);
    plain.push_back('\0');

    // Goes into compress2 as the capacity of the buffer and comes out as the number of bytes
    // really written.
    uLongf packedSize = compressBound(static_cast<uLong>(plainSize));
    std::string image(kLengthField + packedSize, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(image.data());
    if (compress2(bytes + kLengthField, &packedSize, reinterpret_cast<const Bytef*>(plain.data()),
                  static_cast<uLong>(plainSize), Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    // Lowest byte first: a plainSize of 300 (0x12C) is written as 2C 01 00 00.
    for (std::size_t i = 0; i < kLengthField; ++i)
        bytes[i] = static_cast<std::uint8_t>(plainSize >> (8 * i));

    const std::size_t used = kLengthField + packedSize;
    // Rounds up to whole cipher blocks: 21 used bytes become 24, while 24 stay 24.
    image.resize((used + Blowfish::kBlockSize - 1) / Blowfish::kBlockSize * Blowfish::kBlockSize);
    // unpack refuses padding that is not zero, so the tail is cleared explicitly before
    // enciphering.
    std::memset(image.data() + used, 0, image.size() - used);
    if (!cipher.encipher(reinterpret_cast<std::uint8_t*>(image.data()), image.size()))
        return std::nullopt;
    return image;
}

std::optional<std::string> SystemDataFile::unpack(std::string_view fileBytes, std::string_view key,
                                                  std::string* why) {
    if (fileBytes.size() < Blowfish::kBlockSize || fileBytes.size() % Blowfish::kBlockSize != 0) {
        fail(why, "the size is not a positive multiple of 8 bytes");
        return std::nullopt;
    }
    if (fileBytes.size() > kMaxFileSize) {
        fail(why, "the file is too large");
        return std::nullopt;
    }
    Blowfish cipher;
    if (!installKey(cipher, key)) {
        fail(why, "no usable key");
        return std::nullopt;
    }
    // Deciphering works in place, so it needs a writable copy of the caller's bytes.
    std::string image(fileBytes);
    auto* bytes = reinterpret_cast<std::uint8_t*>(image.data());
    if (!cipher.decipher(bytes, image.size())) {
        fail(why, "the data cannot be deciphered");
        return std::nullopt;
    }

    // A wrong key usually shows up only from here on, as a senseless length or a broken stream.
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kLengthField; ++i)
        length |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    const std::size_t packedSize = image.size() - kLengthField;
    if (length == 0) {
        fail(why, "the length field is 0");
        return std::nullopt;
    }
    // A 16-byte file leaves 12 bytes after the length field, so a length above 12 * 1032 = 12384
    // is refused. The product is computed in 64 bits.
    if (length > packedSize * kMaxInflateRatio) {
        fail(why, "the length field is larger than the data can hold (wrong key?)");
        return std::nullopt;
    }

    std::string plain;
    std::size_t consumed = 0;
    if (!inflateExactly(bytes + kLengthField, packedSize, length, plain, consumed, why))
        return std::nullopt;

    // What follows the stream is padding: fewer than 8 bytes, all zero.
    const std::size_t padding = packedSize - consumed;
    if (padding >= Blowfish::kBlockSize) {
        fail(why, "unexpected bytes after the compressed text");
        return std::nullopt;
    }
    for (std::size_t i = kLengthField + consumed; i < image.size(); ++i) {
        if (bytes[i] != 0) {
            fail(why, "the padding is not zero");
            return std::nullopt;
        }
    }

    const std::size_t end = plain.find('\0');
    if (end != std::string::npos) plain.resize(end);
    return plain;
}

// The text "a<TAB>1<LF>b<LF>c<TAB>2<LF>" gives (a, 1) and (bc, 2). An entry is reported only at
// its line feed, so a last line without one is dropped. The views passed to `entry` point into
// local buffers that are cleared afterwards, so the callback must copy what it keeps.
void SystemDataFile::parseText(std::string_view text, const EntryFn& entry) {
    std::string name;
    std::string value;
    bool inValue = false;
    for (const char c : text) {
        if (c == '\0') break;
        if (c == '\n') {
            if (inValue) entry(name, value);
            // A line without a tab leaves its characters for the next name.
            if (inValue) {
                name.clear();
                value.clear();
                inValue = false;
            }
        } else if (c == '\t') {
            inValue = true; // a later tab on the same line is dropped
        } else if (inValue) {
            value.push_back(c);
        } else {
            name.push_back(c);
        }
    }
}

std::string SystemDataFile::defaultKey() {
    const auto table = KeyTable::embedded();
    return table ? table->systemDatKey() : std::string();
}

} // namespace quilla
