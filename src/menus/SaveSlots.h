#pragma once

#include <filesystem>
#include <string>

namespace quilla {

// Slot numbers of the save directory: slot 0 is the auto save, 1 to 9 take
// quick saves in rotation, 10 to 99 are the player's own saves, ten to a page.
inline constexpr int kSlotsPerPage = 10;
inline constexpr int kSavePageCount = 10;
inline constexpr int kFirstQuickSlot = 1;
inline constexpr int kFirstManualSlot = 10;
inline constexpr int kSlotCount = kSlotsPerPage * kSavePageCount;

// A slot counts as used when both its save file and its thumbnail exist.
bool saveSlotUsed(const std::filesystem::path& saveDir, int slot);

// The newest quick save (slots 1-9) and the newest manual save (10-99) by the
// save file's last-write time, -1 where there is none. The auto save does not
// take part. Ties go to the later slot.
struct NewestSaves {
    int quick = -1;
    int manual = -1;
    // The newer of the two (the later slot on a tie), -1 when neither exists.
    int newest = -1;
};
NewestSaves findNewestSaves(const std::filesystem::path& saveDir);

// The save file's last-write time in local time, "YYYY/MM/DD hh:mm"; empty
// when it cannot be read.
std::string saveFileDate(const std::filesystem::path& file);

} // namespace quilla
