/*
 * Creates the archive readers, gives them their keys and opens them in slot order, with one table
 * supplying each slot's base name and mode. The table also serves to find a slot by name and to
 * place its loose files.
 */
#include "media/archive/ArchiveSlots.h"

#include "media/archive/KeyTable.h"

namespace quilla {

int archiveSlotFromText(std::string_view text) {
    // A digit can pick any slot, while a name stops at its first match: "se" gives 7, so slot 8 is
    // reached only as "8".
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
    for (int i = 0; i < kArchiveSlotCount; ++i)
        if (kArchiveSlotInfo[static_cast<std::size_t>(i)].baseName == text) return i;
    return -1;
}

ArchiveSlots::ArchiveSlots(const KeyTable& keys) : keys_(keys) {
    for (auto& s : slots_)
        s = std::make_unique<PazArchive>();
}

ArchiveSlots::~ArchiveSlots() = default;

bool ArchiveSlots::openAll(const std::filesystem::path& gameDir) {
    failedSlot_ = -1;
    slots_[static_cast<std::size_t>(ArchiveSlot::Movies)]->EnableSubstitution();
    for (int i = 0; i < kArchiveSlotCount; ++i) {
        const ArchiveSlotInfo& info = kArchiveSlotInfo[static_cast<std::size_t>(i)];
        PazArchive& archive = slot(i);
        bool keysOk = archive.SetIndexKey(keys_.indexKey(info.baseName));
        if (info.mode == ArchiveMode::Keyed)
            keysOk = archive.SetDataKey(keys_.dataKey(info.baseName)) && keysOk;
        // Slots opened before the failing one are left as they are.
        if (!keysOk || !archive.Open((gameDir / std::string(info.baseName)).string())) {
            failedSlot_ = i;
            return false;
        }
    }
    return true;
}

void ArchiveSlots::setLooseDirectory(const std::filesystem::path& dir) {
    for (int i = 0; i < kArchiveSlotCount; ++i)
        slot(i).SetLooseDirectory(
            dir.empty() ? dir : dir / std::string(kArchiveSlotInfo[static_cast<std::size_t>(i)].baseName));
}

} // namespace quilla
