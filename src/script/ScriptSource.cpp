/*
 * Supplies whole script texts from an archive slot or from a map in memory. The archive reader
 * copies an entry into memory, closes it, then drains the copy; a short read gives no text instead
 * of a partial one.
 */
#include "script/ScriptSource.h"

#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/MemoryEntry.h"
#include "media/archive/ResourceSource.h"

namespace quilla {

std::unique_ptr<ArchiveScriptSource> ArchiveScriptSource::ofGame(ArchiveSlots& archives,
                                                                 const KeyTable* keys) {
    std::optional<std::string> phrase;
    // A given table without a script phrase does not fall back to the embedded one; the phrase
    // stays unset.
    if (keys) {
        if (auto p = keys->phrase(ContentKind::Script)) phrase = std::string(*p);
    } else if (auto embedded = KeyTable::embedded()) {
        if (auto p = embedded->phrase(ContentKind::Script)) phrase = std::string(*p);
    }
    return std::make_unique<ArchiveScriptSource>(archives.slot(ArchiveSlot::Scripts),
                                                 std::move(phrase));
}

std::optional<std::string> ArchiveScriptSource::read(std::string_view name) {
    if (!archive_.OpenEntry(name)) return std::nullopt;
    const std::uint32_t size = archive_.Size();
    MemoryEntry entry;
    std::optional<std::string_view> phrase;
    if (phrase_) phrase = *phrase_;
    const bool loaded = size > 0 && entry.Load(archive_, phrase);
    // Closed before the result is tested, so a failed load does not leave the entry open.
    archive_.CloseEntry();
    if (!loaded) return std::nullopt;
    std::string text(size, '\0');
    std::size_t got = 0;
    // One Read may deliver less than asked, so the loop continues until the text is full or
    // nothing more comes.
    while (got < text.size()) {
        const std::int64_t n = entry.Read(text.data() + got, text.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got != text.size()) return std::nullopt;
    return text;
}

std::optional<std::string> MemoryScriptSource::read(std::string_view name) {
    auto it = texts_.find(name);
    if (it == texts_.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

} // namespace quilla
