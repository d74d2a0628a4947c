/*
 * Derives a key from an entry's name, size and a phrase, and runs the resulting RC4 keystream over
 * the content, either in one call or as a reader passes it on.
 */
#include "media/archive/ContentKeystream.h"

#include "media/archive/MemoryBlock.h"

#include <cstdio>

namespace quilla {

std::string contentKeyText(std::string_view normalisedName, std::uint32_t size,
                           std::string_view phrase) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(size));
    std::string text;
    // The 10 is two spaces and eight digits, so the appends do not reallocate and leave no partial
    // key behind. Size 300 with name "a.png" gives "a.png 0000012C " and then the phrase.
    text.reserve(normalisedName.size() + 10 + phrase.size());
    text.append(normalisedName);
    text += ' ';
    text.append(hex, 8);
    text += ' ';
    text.append(phrase);
    return text;
}

ContentKeystream::ContentKeystream(std::string_view normalisedName, std::uint32_t size,
                                   std::string_view phrase) {
    std::string key = contentKeyText(normalisedName, size, phrase);
    (void)rc4_.setKey(key); // never empty: it holds at least the size digits
    secureZero(key.data(), key.size());
}

void applyContentKeystream(std::string_view normalisedName, std::uint32_t size,
                           std::string_view phrase, std::uint8_t* data, std::size_t length) {
    ContentKeystream stream(normalisedName, size, phrase);
    stream.apply(data, length);
}

KeystreamReader::KeystreamReader(ResourceSource& source, std::optional<std::string_view> phrase)
    : source_(source) {
    // Without a phrase, or for a loose file, no keystream is made and Read() passes the bytes
    // through. Name and size are taken here, so the source must already be on its entry.
    if (phrase && !source.EntryIsLoose()) keystream_.emplace(source.EntryName(), source.Size(), *phrase);
}

std::int64_t KeystreamReader::Read(void* buffer, std::size_t count) {
    std::int64_t n = source_.Read(buffer, count);
    // Only the n bytes really read are processed, which keeps the keystream in step after a short
    // read. The entry has to be read in sequence from its start.
    if (n > 0 && keystream_)
        keystream_->apply(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(n));
    return n;
}

} // namespace quilla
