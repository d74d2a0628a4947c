/*
 * Allocates a surface's pixel memory and does the plain work on it: single-pixel access, fills,
 * tinting, inversion and same-depth copies. Create settles the depth, dimensions and pitch that
 * the other methods use for addressing, so it has to succeed before there is anything to draw on.
 * Colours come in as 0x00BBGGRR and are swapped on their way to storage, while Copy and CopyFrom
 * move stored bytes unchanged.
 */
#include "media/surface/Surface.h"

#include <algorithm>
#include <cstring>

namespace quilla {

namespace {

SurfaceFormat formatFor(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 32:
        return SurfaceFormat::Argb32;
    case 24:
        return SurfaceFormat::Bgr24;
    case 16:
        return SurfaceFormat::Rgb16;
    case 8:
        return SurfaceFormat::Grey8;
    default:
        return SurfaceFormat::None;
    }
}

// 0x00BBGGRR colour and alpha to a stored 0xAARRGGBB pixel.
std::uint32_t storedPixel(std::uint32_t colour, int alpha) {
    // The alpha is masked, not clamped: 256 becomes 0 and -1 becomes 255. Colour 0x00112233 with
    // alpha 128 is stored as 0x80332211.
    return (std::uint32_t(alpha & 0xFF) << 24) | swapRedBlue(colour & 0x00FFFFFFu);
}

} // namespace

bool Surface::Create(int width, int height, int bitsPerPixel) {
    const SurfaceFormat format = formatFor(bitsPerPixel);
    if (format == SurfaceFormat::None || width <= 0 || height <= 0 || width > kMaxSide ||
        height > kMaxSide)
        return false;
    const int bytesPerPixel = bitsPerPixel / 8;
    const int pitch = width * bytesPerPixel;
    // With both sides at most kMaxSide and 4 bytes per pixel, the size peaks at 2^30 bytes and the
    // pitch at 65536, so neither overflows.
    const std::size_t size = std::size_t(pitch) * std::size_t(height);
    // Only the byte count decides reuse: going from 100 x 50 at 32 bits to 200 x 100 at 8 bits
    // keeps the same 20000-byte block, old contents included.
    if (!pixels_ || size != sizeInBytes_) {
        // calloc hands large blocks over as fresh zero pages, so a new
        // surface costs no explicit clear.
        auto* block = pixel_blocks::allocate(size);
        // No member has changed yet, so a failed allocation leaves the earlier picture usable.
        if (!block) return false;
        // The old block is released with the size held in its own deleter before the new size
        // replaces it.
        pixels_ = std::unique_ptr<std::uint8_t[], pixel_blocks::Release>(block, {size});
    }
    name_.clear();
    slot_ = -1;
    format_ = format;
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    bytesPerPixel_ = bytesPerPixel;
    pitch_ = pitch;
    sizeInBytes_ = size;
    valid_ = true;
    return true;
}

void Surface::Free() {
    pixels_.reset();
    valid_ = false;
    format_ = SurfaceFormat::None;
    width_ = height_ = bitsPerPixel_ = bytesPerPixel_ = pitch_ = 0;
    sizeInBytes_ = 0;
}

void Surface::Clear() {
    if (valid_) std::memset(pixels_.get(), 0, sizeInBytes_);
}

bool Surface::CopyFrom(const Surface& other) {
    if (&other == this) return valid_;
    if (!other.valid_ || !Create(other.width_, other.height_, other.bitsPerPixel_)) return false;
    std::memcpy(pixels_.get(), other.pixels_.get(), sizeInBytes_);
    // Create has just cleared the name, so it is restored here; the slot stays at -1 and colour_
    // keeps its former value.
    name_ = other.name_;
    return true;
}

void Surface::MakeSolid(std::uint32_t colour) {
    name_.clear();
    // Remembered even when the surface is not 32-bit and the fill below does nothing.
    colour_ = colour;
    FillRect(bounds(), colour, 255);
}

std::uint32_t Surface::GetPixel(int x, int y) const {
    const std::uint32_t raw = GetPixelRaw(x, y);
    return (raw & 0xFF00FF00u) | ((raw & 0xFFu) << 16) | ((raw >> 16) & 0xFFu);
}

std::uint32_t Surface::GetPixelRaw(int x, int y) const {
    if (!is32() || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return row32(y)[x];
}

void Surface::SetPixel(int x, int y, std::uint32_t colour, int alpha) {
    if (!is32() || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row32(y)[x] = storedPixel(colour, alpha);
}

std::uint8_t* Surface::PixelAddress(int x, int y) {
    if (!valid_ || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return row(y) + std::size_t(x) * std::size_t(bytesPerPixel_);
}

const std::uint8_t* Surface::PixelAddress(int x, int y) const {
    return const_cast<Surface*>(this)->PixelAddress(x, y);
}

void Surface::FillRect(const Rect& rect, std::uint32_t colour, int alpha) {
    FillClipped(rect, colour, alpha);
}

void Surface::FillClipped(const Rect& rect, std::uint32_t colour, int alpha) {
    if (!is32()) return;
    const Rect r = rect.intersect(bounds());
    if (r.empty()) return;
    const std::uint32_t value = storedPixel(colour, alpha);
    // The first row is filled pixel by pixel and the rest copied from it: a
    // block copy is as fast, and an instrumented build (coverage or
    // sanitizers) pays for each pixel of a loop but for a copy only once.
    std::uint32_t* first = row32(r.top) + r.left;
    const std::size_t count = std::size_t(r.width());
    std::fill_n(first, count, value);
    for (int y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(row32(y) + r.left, first, count * sizeof(std::uint32_t));
}

void Surface::Tint(const Rect& rect, std::uint32_t colour, int level) {
    if (!is32()) return;
    const Rect r = rect.intersect(bounds());
    if (r.empty()) return;
    const std::uint32_t level8 = std::uint32_t(std::clamp(level, 0, 255));
    const std::uint32_t rgb = swapRedBlue(colour & 0x00FFFFFFu);
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* p = row32(y);
        // The old colour is discarded, also where alpha is 0. Because of the shift by 8, alpha 255
        // at level 255 gives 65025 >> 8 = 254, so repeated tints slowly fade a shape.
        for (int x = r.left; x < r.right; ++x)
            p[x] = rgb | (((level8 * (p[x] >> 24)) >> 8) << 24);
    }
}

void Surface::Invert() {
    if (!valid_) return;
    std::uint8_t* p = pixels_.get();
    switch (bitsPerPixel_) {
    case 8:
    case 24: // every byte of a 24-bit pixel is colour
        for (std::size_t i = 0; i < sizeInBytes_; ++i)
            p[i] = std::uint8_t(~p[i]);
        break;
    case 32:
        for (int y = 0; y < height_; ++y) {
            std::uint32_t* q = row32(y);
            for (int x = 0; x < width_; ++x)
                q[x] ^= 0x00FFFFFFu;
        }
        break;
    default:
        break;
    }
}

bool Surface::Copy(const Surface& source, const Rect& sourceRect, int x, int y) {
    if (!valid_ || !source.valid_ || source.bitsPerPixel_ != bitsPerPixel_) return false;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    // Cutting the source rectangle does not move x and y: the first pixel left after the cut still
    // lands at (x, y).
    const Rect r = sourceRect.intersect(source.bounds());
    if (r.empty()) return false;
    const int w = std::min(width_ - x, r.width());
    const int h = std::min(height_ - y, r.height());
    const std::size_t bytes = std::size_t(w) * std::size_t(bytesPerPixel_);
    const bool overlapping = &source == this && y > r.top;
    // A copy inside one surface that moves down must walk bottom up so that
    // rows are read before they are overwritten.
    for (int i = 0; i < h; ++i) {
        // Moving rows 0 to 3 down by one copies row 3 first, then 2, 1 and 0. When y equals r.top,
        // rows overlap only with themselves, which memmove handles.
        const int j = overlapping ? h - 1 - i : i;
        std::memmove(row(y + j) + std::size_t(x) * bytesPerPixel_,
                     source.row(r.top + j) + std::size_t(r.left) * bytesPerPixel_, bytes);
    }
    return true;
}

} // namespace quilla
