// Feeds arbitrary bytes to the picture decoder, with and without alpha kept.
#include "media/picture/PngCodec.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (quilla::AlphaMode mode : {quilla::AlphaMode::Strip, quilla::AlphaMode::Keep}) {
        quilla::Surface surface;
        if (quilla::DecodePngBytes(surface, bytes, mode)) {
            // A decoded surface must be whole: touch its last byte.
            volatile std::uint8_t last = surface.data()[surface.sizeInBytes() - 1];
            (void)last;
        }
    }
    return 0;
}
