#pragma once

#include "media/archive/PazArchive.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string_view>

namespace quilla {

class KeyTable;

// The ten fixed archive slots. Slots 1/2 and 7/8 read the same files through
// readers of their own, so two consumers can each hold an entry of those
// archives at once.
enum class ArchiveSlot : int {
    Scripts = 0,
    Backgrounds = 1,
    Backgrounds2 = 2,
    Standing = 3,
    System = 4,
    Music = 5,
    Voice = 6,
    Effects = 7,
    Effects2 = 8,
    Movies = 9,
};

constexpr int kArchiveSlotCount = 10;

struct ArchiveSlotInfo {
    std::string_view baseName;
    ArchiveMode mode;
};

// Slot i's base name and mode.
constexpr std::array<ArchiveSlotInfo, kArchiveSlotCount> kArchiveSlotInfo = {{
    {"scr", ArchiveMode::Keyed},
    {"bg", ArchiveMode::Keyed},
    {"bg", ArchiveMode::Keyed},
    {"st", ArchiveMode::Keyed},
    {"sys", ArchiveMode::Keyed},
    {"bgm", ArchiveMode::Keyed},
    {"voice", ArchiveMode::Keyed},
    {"se", ArchiveMode::Keyed},
    {"se", ArchiveMode::Keyed},
    {"mov", ArchiveMode::Substitution},
}};

// The slot number for "0".."9" or a base name ("bg" gives its first slot);
// -1 when it names none.
int archiveSlotFromText(std::string_view text);

// Owns the ten archive readers of the program.
class ArchiveSlots {
  public:
    explicit ArchiveSlots(const KeyTable& keys);
    ~ArchiveSlots();
    ArchiveSlots(const ArchiveSlots&) = delete;
    ArchiveSlots& operator=(const ArchiveSlots&) = delete;

    // The start-up sequence: slot 9 switched to substitution mode, then for
    // slots 0 to 9 in order the keys installed and the base name opened under
    // `gameDir`. Stops at the first slot whose base part cannot be opened and
    // returns false (FailedSlot() says which); the caller shows string 110
    // and ends the program.
    [[nodiscard]] bool openAll(const std::filesystem::path& gameDir);
    // The slot whose base part was missing or damaged in the last openAll, or -1.
    int failedSlot() const { return failedSlot_; }
    // Reads entries from loose files first: each slot looks in
    // `dir`/<its base name>/ (dir/scr/test.sc, dir/bg/bg_sea.png).
    void setLooseDirectory(const std::filesystem::path& dir);

    PazArchive& slot(int index) { return *slots_[static_cast<std::size_t>(index)]; }
    PazArchive& slot(ArchiveSlot s) { return slot(static_cast<int>(s)); }

  private:
    const KeyTable& keys_;
    std::array<std::unique_ptr<PazArchive>, kArchiveSlotCount> slots_;
    int failedSlot_ = -1;
};

} // namespace quilla
