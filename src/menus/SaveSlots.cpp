#include "menus/SaveSlots.h"

#include "save/SaveFile.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace quilla {

namespace fs = std::filesystem;

bool saveSlotUsed(const fs::path& saveDir, int slot) {
    std::error_code ec;
    const fs::path save = saveFilePath(saveDir, slot);
    const fs::path thumb = thumbnailPath(saveDir, slot);
    if (save.empty() || thumb.empty()) return false;
    // With an error_code, a failed lookup gives false instead of throwing, so an unreadable slot
    // counts as unused.
    return fs::is_regular_file(save, ec) && fs::is_regular_file(thumb, ec);
}

namespace {

struct Found {
    int slot = -1;
    fs::file_time_type time{};
};

// The newest used slot of [first, last]; ascending order with >= lets the
// later slot win a tie.
Found newestIn(const fs::path& saveDir, int first, int last) {
    Found found;
    for (int slot = first; slot <= last; ++slot) {
        if (!saveSlotUsed(saveDir, slot)) continue;
        std::error_code ec;
        const fs::file_time_type time = fs::last_write_time(saveFilePath(saveDir, slot), ec);
        if (ec) continue;
        if (found.slot < 0 || time >= found.time) found = {slot, time};
    }
    return found;
}

} // namespace

NewestSaves findNewestSaves(const fs::path& saveDir) {
    const Found quick = newestIn(saveDir, kFirstQuickSlot, kFirstManualSlot - 1);
    const Found manual = newestIn(saveDir, kFirstManualSlot, kSlotCount - 1);
    NewestSaves result;
    result.quick = quick.slot;
    result.manual = manual.slot;
    // A side at -1 carries only a default time, so it is ruled out before the times are compared.
    if (quick.slot < 0)
        result.newest = manual.slot;
    else if (manual.slot < 0)
        result.newest = quick.slot;
    else
        result.newest = quick.time > manual.time ? quick.slot : manual.slot;
    return result;
}

std::string saveFileDate(const fs::path& file) {
    // The file's own time stamp: std::filesystem's clock has no conversion
    // to calendar time in every standard library the program is built with
    // (the browser build's lacks it).
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return {};
    const std::time_t t = status.st_mtime;
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &t) != 0) return {};
#else
    if (!localtime_r(&t, &local)) return {};
#endif
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

} // namespace quilla
