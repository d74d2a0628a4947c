#include "script/CompressedFile.h"

#include "save/DeflateFileWriter.h"
#include "save/InflateFileReader.h"

#include <algorithm>

namespace quilla {

CompressedFile::ReadResult CompressedFile::read(const std::filesystem::path& file,
                                                std::size_t limit, std::string& out) {
    out.clear();
    InflateFileReader reader;
    if (!reader.Open(file)) return ReadResult::Missing;

    // The reader makes one decompression call per Read over at most one
    // buffer of compressed input, so a call whose input is only the tail of a
    // code can yield nothing while more data follows. An empty result is
    // therefore taken as the end only when the next call (which starts on
    // fresh input) is empty too. A broken stream closes the reader.
    char chunk[4096];
    int emptyReads = 0;
    while (emptyReads < 2 && reader.IsOpen()) {
        // One byte beyond the limit is enough to notice a longer stream.
        const std::size_t want = std::min(sizeof chunk, limit + 1 - out.size());
        const std::size_t got = reader.Read(chunk, want);
        if (got == 0) {
            ++emptyReads;
            continue;
        }
        emptyReads = 0;
        out.append(chunk, got);
        if (out.size() > limit) {
            out.resize(limit);
            return ReadResult::TooLong;
        }
    }
    const bool open = reader.IsOpen();
    const bool closed = reader.Close();
    return open && closed ? ReadResult::Complete : ReadResult::Damaged;
}

bool CompressedFile::write(const std::filesystem::path& file, std::string_view bytes) {
    DeflateFileWriter writer;
    if (!writer.Open(file)) return false;
    const bool wrote = bytes.empty() || writer.Write(bytes.data(), bytes.size());
    const bool closed = writer.Close();
    return wrote && closed;
}

} // namespace quilla
