#pragma once

#include "media/picture/PictureLoader.h"
#include "stage/PictureSource.h"

namespace quilla {

class ArchiveSlots;

// Stage pictures from the program's archive slots: backgrounds from slot 1,
// standing pictures from slot 3, system pictures from slot 4. Pictures are
// read through the picture content phrase; other files as they are stored.
class ArchivePictureSource final : public PictureSource {
  public:
    // `cache`: as PictureLoader's.
    ArchivePictureSource(ArchiveSlots* slots, std::optional<std::string> picturePhrase,
                         DecodedPictureStore* cache = nullptr);

    [[nodiscard]] bool loadPicture(PictureKind kind, std::string_view name, AlphaMode alpha,
                                   Surface& out) override;
    [[nodiscard]] FileBytes readFile(PictureKind kind, std::string_view name,
                                     std::size_t limit) override;

    static int slotOf(PictureKind kind);

  private:
    ArchiveSlots* slots_;
    PictureLoader loader_;
};

} // namespace quilla
