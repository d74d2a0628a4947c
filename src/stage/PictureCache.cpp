/*
 * Keeps decoded pictures in a row of slots and fills them on demand. getOrLoad() searches by name,
 * moves a hit to the front, and on a miss decodes through the source into an empty or freed slot.
 * setArchive() must supply a source first, or getOrLoad() returns none even for a picture already
 * held.
 */
#include "stage/PictureCache.h"

#include <algorithm>
#include <string>

namespace quilla {

void PictureCache::create(int capacity) {
    slots_.assign(static_cast<std::size_t>(std::clamp(capacity, 0, kMaxCapacity)), nullptr);
}

int PictureCache::find(std::string_view name) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] && slots_[i]->name() == name) return static_cast<int>(i);
    return -1;
}

void PictureCache::touch(int index) {
    if (index <= 0 || index >= capacity()) return;
    // With slots A, B, C, D, touching 2 gives C, A, B, D: those before it move back one, those
    // after it stay.
    std::rotate(slots_.begin(), slots_.begin() + index, slots_.begin() + index + 1);
}

SharedPicture PictureCache::get(int index) {
    if (index < 0 || index >= capacity()) return nullptr;
    touch(index);
    return slots_.front();
}

SharedPicture PictureCache::getOrLoad(std::string_view name, AlphaMode alpha) {
    if (!source_) return nullptr;
    if (const int found = find(name); found >= 0) return get(found);
    if (slots_.empty()) {
        auto picture = std::make_shared<Surface>();
        if (!source_->loadPicture(kind_, name, alpha, *picture) || !picture->valid()) return nullptr;
        picture->setName(std::string(name));
        return picture;
    }
    auto empty = std::find(slots_.begin(), slots_.end(), nullptr);
    std::size_t slot;
    if (empty != slots_.end()) {
        // A picture in a slot that was empty stays there until it is used
        // again.
        slot = static_cast<std::size_t>(empty - slots_.begin());
    } else {
        // Dropping the last picture before decoding frees its memory unless someone still holds
        // it. The emptied slot moves to the front, so a failed load leaves slot 0 empty for the
        // next miss.
        slots_.back().reset();
        touch(capacity() - 1);
        slot = 0;
    }
    auto picture = std::make_shared<Surface>();
    if (!source_->loadPicture(kind_, name, alpha, *picture) || !picture->valid()) return nullptr;
    picture->setName(std::string(name));
    slots_[slot] = std::move(picture);
    return slots_[slot];
}

void PictureCache::clear() {
    std::fill(slots_.begin(), slots_.end(), nullptr);
}

const Surface* PictureCache::peek(int index) const {
    if (index < 0 || index >= capacity()) return nullptr;
    return slots_[static_cast<std::size_t>(index)].get();
}

} // namespace quilla
