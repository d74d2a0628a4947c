#pragma once

// Only the font module's own sources include this header: it carries the
// FreeType types that the rest of the engine never sees.

#include "media/font/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace quilla::font {

// The FreeType library handle, shared by the library object and every open
// face so that faces may outlive the FontLibrary that opened them.
struct FreeTypeHandle {
    FT_Library library = nullptr;
    ~FreeTypeHandle() {
        if (library) FT_Done_FreeType(library);
    }
};

// One face opened at one cell height.
class FontInstance {
  public:
    FontInstance(std::shared_ptr<FreeTypeHandle> freetype, FT_Face face,
                 const FontTextMetrics& metrics)
        : freetype_(std::move(freetype)), face_(face), metrics_(metrics) {}
    ~FontInstance() { FT_Done_Face(face_); }
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;

    FT_Face face() const { return face_; }
    const FontTextMetrics& metrics() const { return metrics_; }

  private:
    std::shared_ptr<FreeTypeHandle> freetype_;
    FT_Face face_;
    FontTextMetrics metrics_;
};

} // namespace quilla::font
