#pragma once

#include "lint/GameContent.h"
#include "media/archive/KeyTable.h"

#include <filesystem>
#include <memory>

namespace quilla {
class ArchiveSlots;
}

namespace quilla::lint {

// A game directory opened through the program's ten archive slots.
class ArchiveGameContent final : public GameContent {
  public:
    ~ArchiveGameContent() override;

    // Opens the archives of `gameDir`; none, with `error` set, when an
    // archive is missing or damaged or the key table cannot be read.
    static std::unique_ptr<ArchiveGameContent> open(const std::filesystem::path& gameDir,
                                                    std::string& error);

    std::vector<std::string> scriptNames() const override;
    std::optional<std::string> script(std::string_view name) const override;
    bool has(ArchiveSlot slot, std::string_view name) const override;
    std::optional<std::string> entry(ArchiveSlot slot, std::string_view name) const override;

  private:
    explicit ArchiveGameContent(KeyTable keys);

    KeyTable keys_;
    std::unique_ptr<ArchiveSlots> slots_;
};

} // namespace quilla::lint
