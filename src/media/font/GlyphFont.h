#pragma once

#include "media/font/FontLibrary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quilla::font {

// Metrics of the last glyph, in the sense of a platform glyph outline: the
// black box is the bitmap's size, the origin is the offset from the pen
// position to the bitmap's top-left corner with y measured upwards from the
// baseline, and the advance moves the pen to the next character.
struct GlyphMetrics {
    int blackBoxWidth = 0;
    int blackBoxHeight = 0;
    int originX = 0;
    int originY = 0;
    int advanceX = 0;
    int advanceY = 0;
    // Bytes per row of the returned bitmap: the black-box width rounded up to
    // a multiple of 4.
    int pitch = 0;
};

// The Shift-JIS name of the default face.
const std::string& defaultFaceName();

// One message font: a face and a cell height, producing one character at a
// time as an 8-bit coverage bitmap with 17 levels (0, 15, 31, ..., 255). The
// face is opened lazily on the first glyph after a change, and one buffer is
// reused for every glyph.
class GlyphFont {
  public:
    static constexpr int defaultHeight = 22;
    // The two dash characters that the font draws itself, so that a run of
    // them joins into one unbroken line.
    static constexpr int boxHorizontal = 0x849F;
    static constexpr int horizontalBar = 0x815C;

    explicit GlyphFont(FontLibrary& library);

    // Back to the default face and height; the face is opened again on use.
    void reset();
    void setHeight(int pixels);
    // `name` is the face's Shift-JIS name.
    void setFace(const std::string& name);
    // Lets go of the open face (the next glyph opens it again).
    void release();

    int height() const { return height_; }
    const std::string& face() const { return face_; }

    // The coverage bitmap of the character `code` (the byte for a one-byte
    // character, lead x 256 + trail for a two-byte one): blackBoxHeight rows
    // of `pitch` bytes. Null when the character has no visible glyph (a
    // space, a character the face lacks, a code that is no character); the
    // metrics still give the advance when the face knows the character. The
    // bitmap stays valid until the next call on this font.
    const std::uint8_t* glyph(int code);

    // The metrics of the face at its height (opens the face if needed); all
    // zero when no face could be opened.
    const FontTextMetrics& textMetrics();
    const GlyphMetrics& glyphMetrics() const { return glyphMetrics_; }

  private:
    bool ensureOpen();
    const std::uint8_t* drawDash();
    void growBuffer(std::size_t bytes);

    FontLibrary& library_;
    int height_ = defaultHeight;
    std::string face_;
    std::shared_ptr<FontInstance> instance_;
    FontTextMetrics textMetrics_;
    GlyphMetrics glyphMetrics_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace quilla::font
