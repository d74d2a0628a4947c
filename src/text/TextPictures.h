#pragma once

#include "media/picture/PictureLoader.h"
#include "media/surface/Surface.h"

#include <optional>
#include <string>
#include <string_view>

namespace quilla {

class ArchiveSlots;
class KeyTable;

// Where the message window, the choices and the notices take their pictures
// from: the system-picture archive in a game, a table of made pictures in
// tests.
class TextPictures {
  public:
    virtual ~TextPictures() = default;
    // Loads a 32-bit picture with its alpha. False when the picture is not
    // there or cannot be decoded (`into` is then blank or invalid).
    [[nodiscard]] virtual bool load(Surface& into, std::string_view name) = 0;
    virtual bool exists(std::string_view name) = 0;
};

// The pictures of archive slot 4, deciphered with the picture phrase of the
// key table when it has one.
class ArchiveTextPictures final : public TextPictures {
  public:
    // `cache`: as PictureLoader's.
    ArchiveTextPictures(ArchiveSlots* slots, const KeyTable* keys,
                        DecodedPictureStore* cache = nullptr);
    [[nodiscard]] bool load(Surface& into, std::string_view name) override;
    bool exists(std::string_view name) override;

  private:
    ArchiveSlots* slots_;
    PictureLoader loader_;
};

} // namespace quilla
