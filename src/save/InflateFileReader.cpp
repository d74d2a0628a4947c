/*
 * Decompresses a zlib stream from a file piece by piece, through one fixed input buffer into
 * memory the caller supplies. Open must succeed before Read or ReadLine yields anything. A
 * non-null file_ stands for both the open file and the live zlib state. Input not yet used stays
 * in the buffer between calls, counted by pending_.
 */
#include "save/InflateFileReader.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

namespace quilla {

InflateFileReader::InflateFileReader() : stream_(std::make_unique<z_stream>()) {
    (void)buffer_.allocate(kBufferSize);
}

InflateFileReader::~InflateFileReader() {
    Close();
}

bool InflateFileReader::Open(const std::filesystem::path& path) {
    return Open(path, 0);
}

bool InflateFileReader::Open(const std::filesystem::path& path, std::uint64_t offset) {
    if (buffer_.empty()) return false;
    Close();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    if (offset != 0) {
        // Seeking past the end succeeds on its own; the size check refuses it.
        if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) < 0 ||
            static_cast<std::uint64_t>(std::ftell(f)) < offset || offset > LONG_MAX ||
            std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) {
            std::fclose(f);
            return false;
        }
    }
    *stream_ = z_stream{};
    if (inflateInit(stream_.get()) != Z_OK) {
        std::fclose(f);
        return false;
    }
    // Set only once both the file and zlib are ready, so the failures above release just the file
    // and Close never ends a stream that was not started.
    file_ = f;
    pending_ = 0;
    ended_ = false;
    stream_->next_in = buffer_.data();
    stream_->avail_in = 0;
    return true;
}

std::size_t InflateFileReader::Read(void* buffer, std::size_t length) {
    // Nothing to produce: zlib would report a buffer error for no room, which
    // must not close a healthy reader.
    if (!file_ || !buffer || length == 0) return 0;
    auto room = static_cast<uInt>(std::min<std::size_t>(length, UINT_MAX));
    stream_->next_out = static_cast<Bytef*>(buffer);
    stream_->avail_out = room;
    int flush = Z_NO_FLUSH;
    if (pending_ == 0) {
        std::size_t n = std::fread(buffer_.data(), 1, kBufferSize, file_);
        stream_->next_in = buffer_.data();
        stream_->avail_in = static_cast<uInt>(n);
        // With the file exhausted, Z_FINISH makes zlib report an error when the stream still
        // cannot complete, so a cut-off file closes the reader.
        if (n == 0) flush = Z_FINISH;
    }
    // Exactly one decompression call per Read.
    int ret = inflate(stream_.get(), flush);
    pending_ = stream_->avail_in;
    if (ret == Z_STREAM_END) ended_ = true;
    if (ret != Z_OK && ret != Z_STREAM_END) {
        Close();
        return 0;
    }
    return room - stream_->avail_out;
}

long InflateFileReader::ReadLine(std::string& out) {
    out.clear();
    long consumed = 0;
    for (;;) {
        char c;
        if (Read(&c, 1) == 0) return -1;
        ++consumed;
        // "ab" and its line feed give 3; an empty line gives 1, which stays distinct from -1.
        if (c == '\0' || c == '\n') return consumed;
        out += c;
    }
}

bool InflateFileReader::Close() {
    // ended_ is left alone here, so AtEnd still answers after closing; Open resets it.
    if (!file_) return true;
    bool ok = inflateEnd(stream_.get()) == Z_OK;
    std::fclose(file_);
    file_ = nullptr;
    pending_ = 0;
    return ok;
}

} // namespace quilla
