// A script's ".tbr" read flags from an untrusted file: loading must never
// crash, and anything but exactly 8192 bytes of a clean stream leaves every
// message unread.

#include "script/ReadFlagsFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("fuzz_tbr_" + std::to_string(::getpid()) + ".tbr");
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    quilla::ReadFlagsFile::Bytes flags;
    flags.fill(0xA5);
    if (!quilla::ReadFlagsFile::load(file, flags) &&
        !std::all_of(flags.begin(), flags.end(), [](std::uint8_t b) { return b == 0; }))
        __builtin_trap();
    return 0;
}
