#include "media/font/GlyphFont.h"

#include "media/font/FontInstance.h"
#include "media/font/SjisChar.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace quilla::font {

namespace {

constexpr int roundUp4(int n) {
    return (n + 3) & ~3;
}

// A bitmap larger than this is refused rather than allocated: no character of
// a sane face at the largest height comes near it.
constexpr std::size_t maxGlyphBytes = std::size_t{16} << 20;

// Coverage 0..255 reduced to the 17 grey levels a platform grey glyph has
// (0..16), then widened back to 0..255 as level x 255 >> 4. Doing both steps
// keeps the values the text layout was tuned for: 0, 15, 31, ..., 255.
constexpr std::uint8_t greyLevel(int coverage) {
    int level = (coverage * 16 + 127) / 255;
    return static_cast<std::uint8_t>(level * 255 >> 4);
}

constexpr auto greyTable = [] {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = greyLevel(i);
    return table;
}();

} // namespace

const std::string& defaultFaceName() {
    static const std::string name = sjis::fromUtf8("ＭＳ Ｐゴシック");
    return name;
}

GlyphFont::GlyphFont(FontLibrary& library) : library_(library), face_(defaultFaceName()) {}

void GlyphFont::reset() {
    release();
    height_ = defaultHeight;
    face_ = defaultFaceName();
    glyphMetrics_ = {};
}

void GlyphFont::setHeight(int pixels) {
    release();
    height_ = pixels;
}

void GlyphFont::setFace(const std::string& name) {
    release();
    face_ = name;
}

void GlyphFont::release() {
    instance_.reset();
    textMetrics_ = {};
}

bool GlyphFont::ensureOpen() {
    if (instance_) return true;
    instance_ = library_.open(face_, height_);
    if (!instance_) return false;
    textMetrics_ = instance_->metrics();
    // Room for the largest character of the face (and a little more), so
    // that ordinary glyphs never reallocate.
    int rowPitch = roundUp4(textMetrics_.maxCharWidth);
    growBuffer(static_cast<std::size_t>(textMetrics_.height * rowPitch + 2048) &
               ~std::size_t{1023});
    return true;
}

void GlyphFont::growBuffer(std::size_t bytes) {
    if (buffer_.size() < bytes) buffer_.resize(bytes);
}

const FontTextMetrics& GlyphFont::textMetrics() {
    ensureOpen();
    return textMetrics_;
}

const std::uint8_t* GlyphFont::glyph(int code) {
    glyphMetrics_ = {};
    if (!ensureOpen()) return nullptr;
    char32_t cp = codePointOfSjis(code);
    if (cp == 0) return nullptr;
    FT_Face face = instance_->face();
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) return nullptr;

    if (code == boxHorizontal || code == horizontalBar) return drawDash();

    // Outlines are rendered in grey even where the face embeds bitmaps for
    // this size (those are often one-bit); a face of bitmaps alone is used
    // as it stands.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0 &&
        FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyphMetrics_.advanceX = static_cast<int>((slot->advance.x + 32) >> 6);
    glyphMetrics_.advanceY = 0;
    const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer || (!grey && !mono)) return nullptr;

    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    const int pitch = roundUp4(width);
    const auto bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(rows);
    if (bytes > maxGlyphBytes) return nullptr;
    growBuffer(bytes);

    glyphMetrics_.blackBoxWidth = width;
    glyphMetrics_.blackBoxHeight = rows;
    glyphMetrics_.originX = slot->bitmap_left;
    glyphMetrics_.originY = slot->bitmap_top;
    glyphMetrics_.pitch = pitch;

    // FreeType's pitch is negative for bottom-up bitmaps; step by it either way.
    const std::uint8_t* srcRow = bitmap.buffer;
    if (bitmap.pitch < 0) srcRow -= static_cast<std::ptrdiff_t>(bitmap.pitch) * (rows - 1);
    std::uint8_t* dst = buffer_.data();
    for (int y = 0; y < rows; ++y, srcRow += bitmap.pitch, dst += pitch) {
        if (grey) {
            for (int x = 0; x < width; ++x)
                dst[x] = greyTable[srcRow[x]];
        } else {
            for (int x = 0; x < width; ++x)
                dst[x] = (srcRow[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
        std::memset(dst + width, 0, static_cast<std::size_t>(pitch - width));
    }
    return buffer_.data();
}

// The dashes are three rows across the whole cell width (160, 255, 160) in the
// middle of a square of the font height, so that neighbours touch.
const std::uint8_t* GlyphFont::drawDash() {
    const int h = textMetrics_.height;
    const int pitch = roundUp4(h);
    growBuffer(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h));
    std::fill(buffer_.begin(), buffer_.end(), std::uint8_t{0});
    const int middle = h / 2;
    const std::uint8_t values[3] = {160, 255, 160};
    for (int i = 0; i < 3; ++i) {
        int row = middle - 1 + i;
        if (row >= 0 && row < h)
            std::memset(buffer_.data() + static_cast<std::size_t>(row) * pitch, values[i],
                        static_cast<std::size_t>(h));
    }
    glyphMetrics_.blackBoxWidth = h;
    glyphMetrics_.blackBoxHeight = h;
    glyphMetrics_.originX = 0;
    glyphMetrics_.originY = textMetrics_.ascent;
    glyphMetrics_.advanceX = h;
    glyphMetrics_.advanceY = 0;
    glyphMetrics_.pitch = pitch;
    return buffer_.data();
}

} // namespace quilla::font
