/*
 * Compresses bytes into a zlib stream and stores it through an AtomicFile, which is committed only
 * if everything succeeds. Open sets up file and compressor, Write feeds input through step, and
 * Close drains the compressor and commits. A non-null file_ marks a live stream; any failure in
 * step drops both.
 */
#include "save/DeflateFileWriter.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

namespace quilla {

DeflateFileWriter::DeflateFileWriter() : stream_(std::make_unique<z_stream>()) {
    (void)buffer_.allocate(kBufferSize);
}

// Destroying an open writer commits its file, and the result is lost; call Close to learn it.
DeflateFileWriter::~DeflateFileWriter() {
    (void)Close();
}

bool DeflateFileWriter::Open(const std::filesystem::path& path) {
    return Open(path, std::string_view{});
}

bool DeflateFileWriter::Open(const std::filesystem::path& path, std::string_view prefix) {
    if (buffer_.empty()) return false;
    // Reopening discards an unfinished file instead of committing it.
    abandon();
    auto file = std::make_unique<AtomicFile>(path);
    if (!file->open()) return false;
    // The prefix bypasses the compressor, so it stays readable ahead of the stream.
    if (!prefix.empty() && !file->write(prefix)) return false;
    *stream_ = z_stream{};
    if (deflateInit(stream_.get(), Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    // Set only after deflateInit succeeds, so abandon never ends an uninitialised stream.
    file_ = std::move(file);
    stream_->next_out = buffer_.data();
    stream_->avail_out = kBufferSize;
    return true;
}

// One compressor call after another until the input is taken in (no flush)
// or the stream has ended (finish); each filled buffer goes to the file.
bool DeflateFileWriter::step(Flush flush) {
    const int mode = flush == Flush::Finish ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
        int ret = deflate(stream_.get(), mode);
        if (ret != Z_OK && ret != Z_STREAM_END) {
            abandon();
            return false;
        }
        // Spare output room means the input is used up; a full buffer may leave more pending.
        if (flush == Flush::None && stream_->avail_out != 0) return true;
        std::size_t filled = kBufferSize - stream_->avail_out;
        if (filled != 0 && !file_->write(buffer_.data(), filled)) {
            abandon();
            return false;
        }
        stream_->next_out = buffer_.data();
        stream_->avail_out = kBufferSize;
        if (ret == Z_STREAM_END) return true;
    }
}

bool DeflateFileWriter::Write(const void* data, std::size_t length) {
    if (!file_) return false;
    auto* in = static_cast<const Bytef*>(data);
    while (length > 0) {
        // avail_in is a uInt: with 32 bits, 5 GiB goes as 4294967295 then 1073741825 bytes.
        auto chunk = static_cast<uInt>(std::min<std::size_t>(length, UINT_MAX));
        stream_->next_in = const_cast<Bytef*>(in);
        stream_->avail_in = chunk;
        if (!step(Flush::None)) return false;
        in += chunk;
        length -= chunk;
    }
    return true;
}

bool DeflateFileWriter::Close() {
    // Also true after a failed Write dropped the file, so check Write's result too.
    if (!file_) return true;
    stream_->next_in = nullptr;
    stream_->avail_in = 0;
    if (!step(Flush::Finish)) return false;
    bool ended = deflateEnd(stream_.get()) == Z_OK;
    bool committed = ended ? file_->commit() : false;
    file_.reset(); // discards the temporary file when it was not committed
    return ended && committed;
}

void DeflateFileWriter::abandon() {
    if (!file_) return;
    deflateEnd(stream_.get());
    file_->discard();
    file_.reset();
}

} // namespace quilla
