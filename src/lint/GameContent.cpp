/*
 * Turns an archive slot into the word that findings use for it; the paired background and
 * sound-effect slots share a word because each pair reads the same files.
 */
#include "lint/GameContent.h"

namespace quilla::lint {

const char* archiveName(ArchiveSlot slot) {
    switch (slot) {
    case ArchiveSlot::Scripts:
        return "script";
    case ArchiveSlot::Backgrounds:
    case ArchiveSlot::Backgrounds2:
        return "background";
    case ArchiveSlot::Standing:
        return "standing-picture";
    case ArchiveSlot::System:
        return "system";
    case ArchiveSlot::Music:
        return "music";
    case ArchiveSlot::Voice:
        return "voice";
    case ArchiveSlot::Effects:
    case ArchiveSlot::Effects2:
        return "sound-effect";
    case ArchiveSlot::Movies:
        return "movie";
    }
    // Reached only by a value that is no enumerator.
    return "";
}

} // namespace quilla::lint
