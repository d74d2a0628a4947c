/*
 * Gives the lint checks read access to an installed game through its archive slots. An object
 * comes only from the open function, which hands it out once the key table is loaded and all slots
 * are open, so the queries need no test for a half-opened game.
 */
#include "lint/ArchiveGameContent.h"

#include "media/archive/ArchiveSlots.h"
#include "script/ScriptSource.h"
#include "util/ShiftJis.h"

namespace quilla::lint {

ArchiveGameContent::ArchiveGameContent(KeyTable keys) : keys_(std::move(keys)) {
    // Built from the member, since the parameter has been moved from by now.
    slots_ = std::make_unique<ArchiveSlots>(keys_);
}

// Defined here because the header only forward-declares ArchiveSlots, and unique_ptr needs the
// complete type to delete it.
ArchiveGameContent::~ArchiveGameContent() = default;

std::unique_ptr<ArchiveGameContent> ArchiveGameContent::open(const std::filesystem::path& gameDir,
                                                             std::string& error) {
    std::optional<KeyTable> keys = KeyTable::embedded(&error);
    if (!keys) return nullptr;
    std::unique_ptr<ArchiveGameContent> game(new ArchiveGameContent(std::move(*keys)));
    if (!game->slots_->openAll(gameDir)) {
        const int slot = game->slots_->failedSlot();
        error = "cannot open the archive \"" +
                std::string(kArchiveSlotInfo[static_cast<std::size_t>(slot)].baseName) + "\" in " +
                gameDir.string();
        return nullptr;
    }
    return game;
}

std::vector<std::string> ArchiveGameContent::scriptNames() const {
    std::vector<std::string> names;
    // The suffix test is case-sensitive, and an entry called just ".sc" is left out.
    for (const auto& [name, record] : slots_->slot(ArchiveSlot::Scripts).Directory())
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".sc") == 0) names.push_back(name);
    return names;
}

std::optional<std::string> ArchiveGameContent::script(std::string_view name) const {
    return ArchiveScriptSource::ofGame(*slots_, &keys_)->read(name);
}

bool ArchiveGameContent::has(ArchiveSlot slot, std::string_view name) const {
    // The name is lowered before the lookup, so the case used in a script does not matter.
    return slots_->slot(slot).Directory().count(sjis::lowerName(name)) != 0;
}

std::optional<std::string> ArchiveGameContent::entry(ArchiveSlot slot,
                                                     std::string_view name) const {
    return ArchiveScriptSource(slots_->slot(slot), std::nullopt).read(name);
}

} // namespace quilla::lint
