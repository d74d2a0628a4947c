// Animation files from an untrusted archive: reading must never crash, and a
// frame it keeps is a whole picture (layouts a surface cannot hold keep none).

#include "stage/AnimationFile.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = quilla::parseAnimationFile(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& entry : file.entries) {
        if (entry.picture && !entry.hasPixels)
            __builtin_trap();
        if (entry.picture && entry.picture->valid())
            (void)entry.picture->GetPixelRaw(entry.picture->width() - 1, entry.picture->height() - 1);
    }
    return 0;
}
