#pragma once

#include "media/surface/PixelBlocks.h"
#include "util/Rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quilla {

// How the pixels of a surface are stored. The numbers are the format kinds
// the rest of the program reports (32 bits is kind 0, 8 bits kind 5).
enum class SurfaceFormat : int {
    None = -1,
    Argb32 = 0, // one little-endian 0xAARRGGBB value per pixel
    Bgr24 = 1,  // blue, green, red bytes
    Rgb16 = 3,  // two bytes, layout left to whoever fills it
    Grey8 = 5,  // one grey or mask byte
};

// A picture in system memory: rows run top to bottom with no gap between them
// (pitch = width x bytes per pixel), so whole-surface copies are single moves.
//
// Colours handed to the drawing operations are 0x00BBGGRR values (red in the
// low byte) with a separate alpha; they are swapped into 0xAARRGGBB on store.
// Every operation checks its surfaces and does nothing on an invalid or
// unsuitable one, so a failed picture load never turns into a crash later.
class Surface {
  public:
    Surface() = default;
    ~Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    Surface(Surface&&) noexcept = default;
    Surface& operator=(Surface&&) noexcept = default;

    // --- creation and life ---

    // Sizes above this many pixels a side are refused, so that a damaged
    // picture header cannot ask for an absurd allocation.
    static constexpr int kMaxSide = 16384;

    // Makes a width x height surface of 8, 16, 24 or 32 bits. Any other depth
    // or a size of 0 or less fails and changes nothing. The pixel block is
    // reallocated (zero-filled) only when the size in bytes changes; otherwise
    // the old pixels stay. Clears the name and sets the slot to -1.
    [[nodiscard]] bool Create(int width, int height, int bitsPerPixel);
    // Releases the pixels; the surface becomes invalid.
    void Free();
    // Zeroes every byte.
    void Clear();
    // Becomes a copy of `other`: size, depth, pixels and name. False when
    // `other` is invalid (this surface is then unchanged).
    bool CopyFrom(const Surface& other);
    // Clears the name, remembers `colour` and fills the surface with it at
    // alpha 255.
    void MakeSolid(std::uint32_t colour);

    // --- properties ---

    bool valid() const { return valid_; }
    SurfaceFormat format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bitsPerPixel() const { return bitsPerPixel_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    int pitch() const { return pitch_; }
    std::size_t sizeInBytes() const { return sizeInBytes_; }
    bool is32() const { return valid_ && bitsPerPixel_ == 32; }
    Rect bounds() const { return {0, 0, width_, height_}; }

    // The archive entry the picture came from (empty for made surfaces), the
    // archive slot (-1 for made surfaces) and the last MakeSolid colour.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int slot() const { return slot_; }
    void setSlot(int slot) { slot_ = slot; }
    std::uint32_t colour() const { return colour_; }

    std::uint8_t* data() { return pixels_.get(); }
    const std::uint8_t* data() const { return pixels_.get(); }
    std::uint8_t* row(int y) { return pixels_.get() + std::size_t(y) * std::size_t(pitch_); }
    const std::uint8_t* row(int y) const {
        return pixels_.get() + std::size_t(y) * std::size_t(pitch_);
    }
    // Rows of a 32-bit surface as pixel values.
    std::uint32_t* row32(int y) { return reinterpret_cast<std::uint32_t*>(row(y)); }
    const std::uint32_t* row32(int y) const {
        return reinterpret_cast<const std::uint32_t*>(row(y));
    }

    // --- pixel access (0 or nothing outside the surface or when invalid) ---

    // The 32-bit pixel with red and blue swapped: 0xAABBGGRR.
    std::uint32_t GetPixel(int x, int y) const;
    // The stored 32-bit value (0xAARRGGBB).
    std::uint32_t GetPixelRaw(int x, int y) const;
    // Stores alpha << 24 | red << 16 | green << 8 | blue of a 0x00BBGGRR colour.
    void SetPixel(int x, int y, std::uint32_t colour, int alpha);
    std::uint8_t* PixelAddress(int x, int y);
    const std::uint8_t* PixelAddress(int x, int y) const;

    // --- fills (32-bit surfaces) ---

    // Fills `rect` with the colour at `alpha`. The rectangle is trusted by the
    // caller's contract but still cut to the surface, so a bad one cannot
    // write outside the pixels.
    void FillRect(const Rect& rect, std::uint32_t colour, int alpha);
    void FillRect(std::uint32_t colour, int alpha) { FillRect(bounds(), colour, alpha); }
    // FillRect with the rectangle clipped to the surface first.
    void FillClipped(const Rect& rect, std::uint32_t colour, int alpha);
    // Every pixel of `rect` becomes `colour` with alpha (level x old alpha) >> 8,
    // level cut to 255: turns a coverage mask into a coloured, faded shape.
    void Tint(const Rect& rect, std::uint32_t colour, int level);
    void Tint(std::uint32_t colour, int level) { Tint(bounds(), colour, level); }
    // Inverts colours: every byte at 8 bits, the three bytes at 24 bits, the
    // colour but not the alpha at 32 bits. 16-bit surfaces are left alone.
    void Invert();

    // --- copies and blends (this surface is the destination) ---

    // Plain byte copy between surfaces of the same depth. False (nothing
    // drawn) when (x, y) lies outside this surface.
    bool Copy(const Surface& source, const Rect& sourceRect, int x, int y);
    bool Copy(const Surface& source, int x, int y) { return Copy(source, source.bounds(), x, y); }
    // d = d + (((s - d) x source alpha) >> 8) on all four channels.
    void AlphaBlit(const Surface& source, const Rect& sourceRect, int x, int y);
    void AlphaBlit(const Surface& source, int x, int y) {
        AlphaBlit(source, source.bounds(), x, y);
    }
    // AlphaBlit with the source alpha scaled by opacity: the weight is
    // (alpha x opacity) >> 8. Opacity 255 or more is AlphaBlit, 0 or less draws
    // nothing. The alpha channel is blended with the same weight as the
    // colours, so the result does not depend on which code path ran.
    void BlendWithOpacity(const Surface& source, const Rect& sourceRect, int x, int y, int opacity);
    // Copies every source pixel whose alpha is not 0, unchanged. `opacity` is
    // accepted for symmetry with the other layer drawing modes and ignored.
    void KeyedCopy(const Surface& source, const Rect& sourceRect, int x, int y, int opacity);
    // Keeps the larger of the destination and the (alpha-scaled) source pixel
    // as unsigned 32-bit values; source pixels whose scaled alpha is 0 are
    // skipped. Lets overlapping particles keep the strongest one.
    void MaxBlend(const Surface& source, const Rect& sourceRect, int x, int y, int opacity);

    // --- filters, scaling and rotation (32-bit unless stated) ---

    // Saturation and value change on every pixel whose alpha is not 0. The hue
    // is accepted and has no effect. False only when the surface is invalid.
    bool AdjustHsv(int hue, int saturation, int value);
    // Tint with a vertical colour ramp taken from column 0 of `filter`. A
    // negative `screenRow` aligns the bottoms of filter and picture; otherwise
    // the picture's top lies on that row of the 600-row screen whose bottom is
    // aligned with the filter's bottom.
    bool OverlayFilter(const Surface& filter, int screenRow);
    bool ScreenFilter(const Surface& filter, int screenRow);
    // Fills `destRect` from `sourceRect` by midpoint line stepping (each
    // destination pixel copies one source pixel). Both rectangles must be
    // non-empty and inside their surfaces of equal depth, else nothing.
    void Stretch(const Surface& source, const Rect& sourceRect, const Rect& destRect);
    // Enlarges the centre 1/factor of `source` to the whole of this surface;
    // a factor of 1.0 or less copies the source.
    void ZoomCentre(const Surface& source, double factor);
    // Nearest-neighbour scaling of the whole source into `destRect` (its right
    // and bottom cut to this surface). Any depth, equal on both sides.
    void StretchInto(const Surface& source, const Rect& destRect);
    void StretchInto(const Surface& source, int width, int height) {
        StretchInto(source, Rect{0, 0, width, height});
    }
    void StretchWhole(const Surface& source) { StretchInto(source, bounds()); }
    // Over the common top-left area, every pixel that differs from the source
    // becomes the per-byte average rounded down.
    void AverageWith(const Surface& source);
    // Every pixel of this surface takes the source pixel that lands there when
    // the source, turned by `angle` radians about (sourceX, sourceY), has that
    // point placed at (destX, destY); `fill` (a raw 32-bit value) where none
    // does. Sine and cosine are taken in 10-bit fixed point.
    void Rotate(const Surface& source, int destX, int destY, int sourceX, int sourceY, double angle,
                std::uint32_t fill = 0xFF000000u);

  private:
    std::unique_ptr<std::uint8_t[], pixel_blocks::Release> pixels_;
    std::string name_;
    int slot_ = -1;
    std::uint32_t colour_ = 0;
    bool valid_ = false;
    SurfaceFormat format_ = SurfaceFormat::None;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    int bytesPerPixel_ = 0;
    int pitch_ = 0;
    std::size_t sizeInBytes_ = 0;
};

// Swaps a 0x00BBGGRR platform colour into the 0x00RRGGBB pixel order.
constexpr std::uint32_t swapRedBlue(std::uint32_t colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

} // namespace quilla
