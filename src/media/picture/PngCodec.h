#pragma once

#include "media/surface/Surface.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace quilla {

// Whether a picture's own alpha channel is kept or stripped on load.
// Transparency from a palette's transparency chunk becomes alpha either way.
enum class AlphaMode { Strip, Keep };

// Supplies up to `count` bytes of a PNG stream into `buffer`; returns the
// number produced, 0 or less at the end or on failure.
using PngReadFn = std::int64_t (*)(void* context, void* buffer, std::size_t count);

// Decodes a PNG stream into `surface`: grey pictures become 8-bit surfaces,
// colour and palette pictures 32-bit 0xAARRGGBB surfaces (alpha 255 where the
// picture has none or it is stripped). The signature bytes are read but not
// compared. Grey with alpha that is kept, damaged data, truncation and
// pictures over Surface::kMaxSide a side give false; the surface may then be
// partly written.
[[nodiscard]] bool DecodePng(Surface& surface, PngReadFn read, void* context, AlphaMode alpha);
// The same over bytes in memory.
[[nodiscard]] bool DecodePngBytes(Surface& surface, std::string_view bytes, AlphaMode alpha);

// Writes a valid 32-bit surface as an 8-bit RGBA PNG (compression level 9,
// every row filter allowed) through a temporary file renamed over `path`.
// False, without creating a file, for any other surface; false, leaving any
// old file in place, when writing fails.
[[nodiscard]] bool SaveAsPng(const Surface& surface, const std::filesystem::path& path);

} // namespace quilla
