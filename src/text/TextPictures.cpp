#include "text/TextPictures.h"

#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "util/ShiftJis.h"

namespace quilla {

namespace {

std::optional<std::string> picturePhrase(const KeyTable* keys) {
    if (!keys) return std::nullopt;
    if (auto phrase = keys->phrase(ContentKind::Picture)) return std::string(*phrase);
    return std::nullopt;
}

} // namespace

ArchiveTextPictures::ArchiveTextPictures(ArchiveSlots* slots, const KeyTable* keys)
    : slots_(slots), loader_(slots, picturePhrase(keys)) {}

bool ArchiveTextPictures::load(Surface& into, std::string_view name) {
    if (!slots_ || name.empty()) return false;
    return loader_.LoadFromSlot(into, static_cast<int>(ArchiveSlot::System), name,
                                AlphaMode::Keep) &&
           into.is32();
}

bool ArchiveTextPictures::exists(std::string_view name) {
    if (!slots_ || name.empty()) return false;
    const auto& directory = slots_->slot(ArchiveSlot::System).Directory();
    return directory.find(sjis::lowerName(name)) != directory.end();
}

} // namespace quilla
