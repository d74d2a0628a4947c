/*
 * Finds pictures by name in the archives' system slot; with no slots or an empty name, both
 * queries answer false at once.
 */
#include "text/TextPictures.h"

#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "util/ShiftJis.h"

namespace quilla {

ArchiveTextPictures::ArchiveTextPictures(ArchiveSlots* slots, const KeyTable* keys,
                                         DecodedPictureStore* cache)
    : slots_(slots), loader_(slots, keys, cache) {}

bool ArchiveTextPictures::load(Surface& into, std::string_view name) {
    if (!slots_ || name.empty()) return false;
    // A picture that decodes to something other than 32 bits also counts as not loaded.
    return loader_.LoadFromSlot(into, static_cast<int>(ArchiveSlot::System), name,
                                AlphaMode::Keep) &&
           into.is32();
}

bool ArchiveTextPictures::exists(std::string_view name) {
    if (!slots_ || name.empty()) return false;
    const auto& directory = slots_->slot(ArchiveSlot::System).Directory();
    // Lower-cased first, so "WIN01" and "win01" find the same entry.
    return directory.find(sjis::lowerName(name)) != directory.end();
}

} // namespace quilla
