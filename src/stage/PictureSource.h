#pragma once

#include "media/picture/PngCodec.h"
#include "media/surface/Surface.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quilla {

// Which archive a stage picture comes from: backgrounds and foregrounds,
// standing pictures, or the system pictures (filters, overlays, effects).
enum class PictureKind { Background, Standing, System };

// The outcome of reading a whole file beside the pictures.
struct FileBytes {
    enum class Status { Missing, Read, Failed };
    Status status = Status::Missing;
    std::string bytes;
};

// Where the stage takes its pictures and animation files from. The program
// reads the archive slots; tests hand pictures over from memory.
class PictureSource {
  public:
    virtual ~PictureSource() = default;

    // Decodes picture `name` of `kind` into `out`. False when it is missing or
    // damaged (`out` may then hold anything).
    [[nodiscard]] virtual bool loadPicture(PictureKind kind, std::string_view name, AlphaMode alpha,
                                           Surface& out) = 0;
    // Reads file `name` of `kind` whole. A file longer than `limit` bytes, or
    // one that cannot be read to its end, is Failed.
    [[nodiscard]] virtual FileBytes readFile(PictureKind kind, std::string_view name,
                                             std::size_t limit) = 0;
};

} // namespace quilla
