#pragma once

#include "media/archive/ArchiveSlots.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilla::lint {

// What the checker needs to know about a game: its scripts and whether an
// archive holds an entry.
// The archive's name in findings ("background", "system", ...).
const char* archiveName(ArchiveSlot slot);

class GameContent {
  public:
    virtual ~GameContent() = default;
    // The names of every script entry, in byte order.
    virtual std::vector<std::string> scriptNames() const = 0;
    // The plain text of a script, or none when it is missing, empty or unreadable.
    virtual std::optional<std::string> script(std::string_view name) const = 0;
    // Whether the archive of `slot` has an entry of that name (compared as
    // the archives compare names).
    virtual bool has(ArchiveSlot slot, std::string_view name) const = 0;
    // The bytes of an entry without a content keystream (a text file of the
    // system archive), or none when it is missing, empty or unreadable.
    virtual std::optional<std::string> entry(ArchiveSlot slot, std::string_view name) const = 0;
};

} // namespace quilla::lint
