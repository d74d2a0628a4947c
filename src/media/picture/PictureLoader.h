#pragma once

#include "media/picture/PngCodec.h"
#include "media/surface/Surface.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

class ArchiveSlots;
class DecodedPictureStore;
class ResourceSource;

// Loads the game's pictures into surfaces, from archive slots (undoing the
// picture content keystream when a picture phrase is set) or from loose
// files. A missing entry or file leaves a blank 800 x 600 32-bit surface, so
// that callers always have something to draw.
class KeyTable;

class PictureLoader {
  public:
    static constexpr int kBlankWidth = 800;
    static constexpr int kBlankHeight = 600;

    // `slots` may be null (every slot then counts as missing); `phrase` is
    // the picture content phrase, none for pictures stored as they are.
    // Pictures from the slots are looked up in `cache` first and kept there
    // once decoded, when there is one (it must be the cache of these slots).
    PictureLoader(ArchiveSlots* slots, std::optional<std::string> phrase,
                  DecodedPictureStore* cache = nullptr);
    // The same with the picture phrase of `keys` (none when `keys` is null).
    PictureLoader(ArchiveSlots* slots, const KeyTable* keys, DecodedPictureStore* cache = nullptr);

    // Decodes entry `name` of archive slot `slot` (0 to 9). The surface
    // records the slot, and the name on success (empty on failure).
    [[nodiscard]] bool LoadFromSlot(Surface& surface, int slot, std::string_view name,
                                    AlphaMode alpha);
    // Decodes the selected entry of an open source; the caller releases it.
    [[nodiscard]] bool LoadFromSource(Surface& surface, ResourceSource& source, AlphaMode alpha);
    // Selects `name` on the source first; false when it is not there.
    [[nodiscard]] bool LoadFromSource(Surface& surface, ResourceSource& source,
                                      std::string_view name, AlphaMode alpha);
    // Decodes a loose PNG file, with no keystream. The surface's name becomes
    // `path`.
    [[nodiscard]] static bool LoadFromFile(Surface& surface, const std::filesystem::path& path,
                                           AlphaMode alpha);

    // Makes `surface` the blank picture: 800 x 600, 32-bit, all zero.
    static void MakeBlank(Surface& surface);

  private:
    ArchiveSlots* slots_;
    std::optional<std::string> phrase_;
    DecodedPictureStore* cache_;
};

} // namespace quilla
