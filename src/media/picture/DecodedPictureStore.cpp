/*
 * Copies surfaces into and out of one locked map, keyed by slot, name and alpha mode together.
 */
#include "media/picture/DecodedPictureStore.h"

namespace quilla {

bool DecodedPictureStore::find(int slot, std::string_view name, AlphaMode alpha, Surface& into) const {
    std::lock_guard guard(lock_);
    const auto kept = pictures_.find(Key{slot, std::string(name), alpha});
    // A failed copy reads as a miss, so the caller decodes again.
    return kept != pictures_.end() && into.CopyFrom(kept->second);
}

void DecodedPictureStore::keep(int slot, std::string_view name, AlphaMode alpha, const Surface& picture) {
    // Copying before locking keeps other threads waiting only for the insertion; if it fails, an
    // earlier entry stays.
    Surface copy;
    if (!copy.CopyFrom(picture)) return;
    std::lock_guard guard(lock_);
    pictures_.insert_or_assign(Key{slot, std::string(name), alpha}, std::move(copy));
}

} // namespace quilla
