/*
 * Reads animation file bytes into a list of entries and works out which file belongs to a picture.
 * The parser moves one offset, `at`, past the header and then past each entry's text, size fields
 * and pixels. The first entry that is cut short ends the parse with the earlier ones kept, and
 * `complete` is set once the announced count has been read.
 */
#include "stage/AnimationFile.h"

#include <cstdint>
#include <cstring>

namespace quilla {

namespace {

constexpr std::uint16_t kVersion = 256;
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kSizeFields = 10;

// Each byte goes through `uint8_t` first: where `char` is signed, a byte from 0x80 up would
// otherwise spread its sign into the high half.
std::uint16_t le16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) |
                                      (static_cast<std::uint8_t>(p[1]) << 8));
}

} // namespace

// The first dot counts, not the last: "a.b.png" gives "a.ani".
std::string animationFileName(std::string_view pictureName) {
    const auto dot = pictureName.find('.');
    if (dot == std::string_view::npos) return {};
    return std::string(pictureName.substr(0, dot)) + ".ani";
}

AnimationFile parseAnimationFile(std::string_view bytes) {
    AnimationFile file;
    if (bytes.size() < kHeaderSize || le16(bytes.data()) != kVersion) return file;
    const int count = le16(bytes.data() + 2);
    std::size_t at = kHeaderSize;
    for (int i = 0; i < count; ++i) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string_view::npos) return file;
        AnimationEntry entry;
        entry.header.assign(bytes.substr(at, end - at));
        // Shift-JIS trail bytes never take the value of a blank, so a plain
        // search finds the separator.
        const auto blank = entry.header.find(' ');
        if (blank == std::string::npos) return file;
        entry.part = entry.header.substr(0, blank);
        entry.kind = entry.header.substr(blank + 1);
        at = end + 1;
        // `end` lies inside the bytes, so `at` is at most their size and the subtraction cannot
        // wrap.
        if (bytes.size() - at < kSizeFields) return file;
        const int width = le16(bytes.data() + at);
        const int height = le16(bytes.data() + at + 2);
        const int bits = le16(bytes.data() + at + 4);
        entry.x = le16(bytes.data() + at + 6);
        entry.y = le16(bytes.data() + at + 8);
        at += kSizeFields;
        const std::uint64_t pixelBytes =
            std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(bits) / 8;
        if (pixelBytes > bytes.size() - at) return file;
        if (pixelBytes != 0) {
            entry.hasPixels = true;
            auto picture = std::make_unique<Surface>();
            // Depths a surface cannot hold, and layouts whose rows do not
            // fill whole bytes, are stepped over without a picture.
            if (std::uint64_t(width) * std::uint64_t(bits) % 8 == 0 &&
                picture->Create(width, height, bits) &&
                picture->sizeInBytes() == static_cast<std::size_t>(pixelBytes)) {
                std::memcpy(picture->data(), bytes.data() + at, picture->sizeInBytes());
                entry.picture = std::move(picture);
            }
            // The pixels are passed over even when no picture was made, so the next entry is read
            // from its true start.
            at += static_cast<std::size_t>(pixelBytes);
        }
        file.entries.push_back(std::move(entry));
    }
    file.complete = true;
    return file;
}

} // namespace quilla
