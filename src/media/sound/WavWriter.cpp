/*
 * Spools interleaved samples to a scratch stream while counting their bytes, then builds the
 * header from that count and copies the samples behind it into the target. Appends come before
 * Finish, which rewinds the stream and reads it from the start. A failed append sets failed_, and
 * from then on both calls return false.
 */
#include "media/sound/WavWriter.h"

#include "util/AtomicFile.h"

#include <array>
#include <string>

namespace quilla {

namespace {

// The RIFF size field has 32 bits and counts 36 header bytes besides the data, so 36 + bytes_ must
// not pass 0xFFFFFFFF.
constexpr std::uint64_t kMaxData = 0xFFFFFFFFull - 36;

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

} // namespace

WavWriter::WavWriter(std::filesystem::path target) : target_(std::move(target)) {
    scratch_ = std::tmpfile();
    failed_ = scratch_ == nullptr;
}

WavWriter::~WavWriter() {
    if (scratch_) std::fclose(scratch_);
}

bool WavWriter::Append(const std::int16_t* samples, int frames) {
    // This also covers a scratch file that could not be opened, so fwrite never gets a null
    // stream.
    if (failed_ || frames <= 0) return !failed_;
    const std::uint64_t bytes = static_cast<std::uint64_t>(frames) * 4;
    if (bytes_ + bytes > kMaxData) {
        failed_ = true;
        return false;
    }
    // Little-endian whatever the machine.
    std::array<unsigned char, 4096> chunk;
    std::size_t used = 0;
    for (int i = 0; i < frames * 2; ++i) {
        const auto v = static_cast<std::uint16_t>(samples[i]);
        chunk[used++] = static_cast<unsigned char>(v & 0xFF);
        chunk[used++] = static_cast<unsigned char>(v >> 8);
        // Each sample adds two bytes and 4096 is even, so the buffer fills exactly; the second
        // test flushes the last partial chunk.
        if (used == chunk.size() || i + 1 == frames * 2) {
            if (std::fwrite(chunk.data(), 1, used, scratch_) != used) {
                failed_ = true;
                return false;
            }
            used = 0;
        }
    }
    bytes_ += bytes;
    return true;
}

bool WavWriter::Finish() {
    // failed_ is tested first because scratch_ may be null when it is set.
    if (failed_ || std::fflush(scratch_) != 0 || std::fseek(scratch_, 0, SEEK_SET) != 0)
        return false;
    std::string header;
    header += "RIFF";
    put32(header, static_cast<std::uint32_t>(36 + bytes_));
    header += "WAVEfmt ";
    put32(header, 16);
    put16(header, 1);
    put16(header, kChannels);
    put32(header, kRate);
    put32(header, kRate * kChannels * 2);
    put16(header, kChannels * 2);
    put16(header, 16);
    header += "data";
    put32(header, static_cast<std::uint32_t>(bytes_));

    AtomicFile file(target_);
    if (!file.open() || !file.write(header)) return false;
    std::array<char, 65536> chunk;
    std::uint64_t left = bytes_;
    while (left > 0) {
        const std::size_t want =
            left < chunk.size() ? static_cast<std::size_t>(left) : chunk.size();
        if (std::fread(chunk.data(), 1, want, scratch_) != want || !file.write(chunk.data(), want))
            return false;
        left -= want;
    }
    return file.commit();
}

} // namespace quilla
