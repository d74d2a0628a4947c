// A save file from an untrusted source: reading its header and its body must
// never crash, and every line handed out must be free of line feeds. The input
// is tried as the file itself and, compressed first, as the body behind a
// valid header.

#include "save/SaveFile.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path scratchFile() {
    return std::filesystem::temp_directory_path() /
           ("fuzz_save_" + std::to_string(::getpid()) + ".sav");
}

void readFrom(const std::filesystem::path& file, const void* bytes, std::size_t size) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes, 1, size, f);
    std::fclose(f);

    quilla::SaveHeader header;
    bool hasHeader = quilla::readSaveHeader(file, header);
    if (hasHeader && header.comment.size() > quilla::kMaxStoredCommentBytes) __builtin_trap();

    quilla::SaveFileReader reader;
    if (reader.open(file) != hasHeader) __builtin_trap();
    if (!hasHeader) return;
    if (reader.header().comment != header.comment || reader.header().route != header.route)
        __builtin_trap();
    while (auto line = reader.nextLine()) {
        if (line->find('\n') != std::string::npos) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = scratchFile();
    readFrom(file, data, size);

    std::string save(quilla::kSaveMagic);
    save.append(1, '\0');
    save.append("comment");
    save.append(1, '\0');
    save.append("\x01\x00\x00\x00", 4);
    std::string packed(compressBound(size), '\0');
    uLongf packedSize = packed.size();
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, data, size) == Z_OK) {
        save.append(packed.data(), packedSize);
        readFrom(file, save.data(), save.size());
    }
    return 0;
}
