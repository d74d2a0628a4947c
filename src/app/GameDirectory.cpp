/*
 * Finds the game to play by testing folders for the archive of slot 0.
 */
#include "app/GameDirectory.h"

#include "media/archive/ArchiveSlots.h"

#include <string>
#include <system_error>

namespace quilla {

bool holdsGame(const std::filesystem::path& dir) {
    std::error_code ec;
    // With the error code, a missing or unreadable folder counts as no game instead of throwing.
    return std::filesystem::is_regular_file(
        dir / (std::string(kArchiveSlotInfo[0].baseName) + ".paz"), ec);
}

std::filesystem::path defaultGameDirectory(const std::filesystem::path& programDirectory,
                                           const std::filesystem::path& installedDemo) {
    if (holdsGame(programDirectory) || installedDemo.empty()) return programDirectory;
    // Folds ".." without touching the disk: /opt/bin with ../share/demo gives /opt/share/demo.
    const std::filesystem::path demo = (programDirectory / installedDemo).lexically_normal();
    return holdsGame(demo) ? demo : programDirectory;
}

} // namespace quilla
