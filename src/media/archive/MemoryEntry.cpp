/*
 * Holds a copy of one entry from another source and serves reads and seeks from memory. Load fills
 * a byte block and, for an archived entry with a phrase, a keystream of the same length. Read XORs
 * the two at the same position, so the held bytes stay enciphered until they are copied out and a
 * seek needs no cipher state rebuilt.
 */
#include "media/archive/MemoryEntry.h"

#include "media/archive/ContentKeystream.h"

#include <algorithm>
#include <cstring>

namespace quilla {

MemoryEntry::MemoryEntry() : keystream_(Wipe::OnFree) {}
MemoryEntry::~MemoryEntry() = default;

// An unselected source is refused before Reset, so the earlier copy survives that failure; a
// failure after Reset leaves nothing loaded.
bool MemoryEntry::Load(ResourceSource& source, std::optional<std::string_view> phrase) {
    if (source.EntryName().empty()) return false;
    Reset();
    std::uint32_t size = source.Size();
    std::string name = source.EntryName();
    // The source's Size() was checked against the archive file when its
    // index was read, so this allocation is bounded by the data that exists.
    if (!bytes_.allocate(size)) return false;
    std::int64_t got = source.Read(bytes_.data(), size);
    if (got != static_cast<std::int64_t>(size)) {
        bytes_.free();
        return false;
    }
    if (phrase && !source.EntryIsLoose()) {
        if (!keystream_.allocate(size)) {
            bytes_.free();
            return false;
        }
        ContentKeystream(name, size, *phrase).generate(keystream_.data(), size);
    }
    name_ = std::move(name);
    size_ = size;
    position_ = 0;
    loaded_ = true;
    return true;
}

bool MemoryEntry::Open(const std::string& name) {
    name_ = name;
    return true;
}

bool MemoryEntry::OpenPart(const std::string&, int) {
    return true;
}

bool MemoryEntry::Close() {
    return true;
}

bool MemoryEntry::OpenEntry(std::string_view name) {
    if (!loaded_ || name != name_) return false;
    position_ = 0;
    return true;
}

// Gives -1 with nothing loaded and 0 at the end. A request past the end is shortened: with size_
// 10 and position_ 6, asking for 8 yields 4.
std::int64_t MemoryEntry::Read(void* buffer, std::size_t count) {
    if (!loaded_) return -1;
    if (position_ >= size_ || !buffer) return 0;
    std::size_t n = std::min<std::size_t>(count, size_ - position_);
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::uint8_t* in = bytes_.data() + position_;
    if (!keystream_.empty()) {
        const std::uint8_t* ks = keystream_.data() + position_;
        // Eight bytes at a time: an instrumented build pays for each turn.
        std::size_t i = 0;
        // For n = 19 this loop covers bytes 0 to 15 and the next one 16 to 18. memcpy is used
        // because position_ may leave the pointers unaligned.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, in + i, 8);
            std::memcpy(&b, ks + i, 8);
            a ^= b;
            std::memcpy(out + i, &a, 8);
        }
        for (; i < n; ++i)
            out[i] = in[i] ^ ks[i];
    } else {
        std::memcpy(out, in, n);
    }
    position_ += static_cast<std::uint32_t>(n);
    return static_cast<std::int64_t>(n);
}

bool MemoryEntry::Seek(std::uint64_t position) {
    if (position >= size_) return false;
    position_ = static_cast<std::uint32_t>(position);
    return true;
}

// name_ keeps its text; the cleared loaded_ is what makes OpenEntry and Read refuse.
void MemoryEntry::CloseEntry() {
    bytes_.free();
    keystream_.free();
    size_ = 0;
    position_ = 0;
    loaded_ = false;
}

bool MemoryEntry::Reset() {
    CloseEntry();
    return true;
}

} // namespace quilla
