// "cgv.dat" from an untrusted file: loading must never crash and must keep
// only whole names. The input is tried as the file itself and, compressed
// first, as the names text.

#include "script/SeenPictureRegistry.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path scratchFile() {
    return std::filesystem::temp_directory_path() /
           ("fuzz_cgv_" + std::to_string(::getpid()) + ".dat");
}

void loadFrom(const std::filesystem::path& file, const void* bytes, std::size_t size) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes, 1, size, f);
    std::fclose(f);
    quilla::SeenPictureRegistry registry;
    registry.SetPath(file);
    (void)registry.Load();
    for (const auto& name : registry.names()) {
        if (name.empty() || name.find('\n') != std::string::npos || !registry.Seen(name))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = scratchFile();
    loadFrom(file, data, size);

    std::string packed(compressBound(size), '\0');
    uLongf packedSize = packed.size();
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, data, size) == Z_OK)
        loadFrom(file, packed.data(), packedSize);
    return 0;
}
