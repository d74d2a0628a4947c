#pragma once

#include "media/archive/MemoryBlock.h"
#include "media/sound/LoopInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct OggVorbis_File;

namespace quilla {

class ResourceSource;

// Decodes one Ogg Vorbis sound held whole in memory into 16-bit signed
// little-endian interleaved samples, jumping back to the loop start when
// looping. The file's bytes are copied out of the source, so the decoder
// never touches the source again. Damaged data makes Decode return -1.
class OggDecoder {
  public:
    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    enum class Looping { Once, Repeat };

    // Rewinds `source`, copies its whole entry and opens the Vorbis decoder
    // on the copy. The loop points (when given) are checked against the
    // sound's length. False when the entry cannot be read whole or is not a
    // Vorbis stream; the decoder is then closed.
    [[nodiscard]] bool Open(ResourceSource& source, Looping looping, const LoopInfo* loop);
    // Opens on bytes already in memory (copied).
    [[nodiscard]] bool OpenBytes(const std::uint8_t* data, std::size_t size, Looping looping,
                                 const LoopInfo* loop);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // The stream's format, from its headers (0 when closed).
    int Channels() const { return channels_; }
    long Rate() const { return rate_; }
    int FrameBytes() const { return channels_ * 2; }
    // Samples per channel in the whole stream, or -1 when unknown.
    std::int64_t Length() const { return length_; }
    // The loop points in use after validation.
    const LoopInfo& Loop() const { return loop_; }
    const std::string& Name() const { return name_; }

    // Decodes up to `bytes` (rounded down to whole frames) into `buffer`.
    // Stops early at the loop end (then jumps to the loop start) and at the
    // end of the stream (sets `end`; when looping it jumps as well). Returns
    // the bytes delivered, or -1 for damaged data, a failed jump, a change of
    // format inside the stream, or a loop that delivers nothing in a lap.
    [[nodiscard]] int Decode(std::uint8_t* buffer, int bytes, const std::atomic<bool>& stop,
                             bool& end);
    // The current sample position; 0 when closed or unknown.
    std::int64_t Position() const;

  private:
    bool openMemory(Looping looping, const LoopInfo* loop);

    std::string name_;
    MemoryBlock data_;
    std::size_t position_ = 0; // read position of the Vorbis callbacks
    std::unique_ptr<OggVorbis_File> file_;
    int channels_ = 0;
    long rate_ = 0;
    std::int64_t length_ = -1;
    bool looping_ = false;
    LoopInfo loop_;
    bool deliveredSinceJump_ = false;

    friend struct OggCallbacks;
};

} // namespace quilla
