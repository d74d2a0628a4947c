// The Ogg decoder with loop information: the first 12 bytes are a ".saf"
// file, the rest the Ogg stream. Decodes looping for a bounded number of
// steps; damaged data must end with -1, never crash or spin.
#include "media/sound/LoopInfo.h"
#include "media/sound/OggDecoder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quilla;
    if (size < LoopInfo::kFileSize) return 0;
    const LoopInfo loop = LoopInfo::parse(data, LoopInfo::kFileSize);
    OggDecoder decoder;
    if (!decoder.OpenBytes(data + LoopInfo::kFileSize, size - LoopInfo::kFileSize,
                           OggDecoder::Looping::Repeat, &loop))
        return 0;
    const LoopInfo& used = decoder.Loop();
    if (used.start < 0 || (used.end != -1 && used.start >= used.end))
        std::abort(); // validation let bad loop points through
    std::atomic<bool> stop{false};
    static std::uint8_t buffer[4096];
    int emptyInARow = 0;
    for (int i = 0; i < 64; ++i) {
        bool end = false;
        const int n = decoder.Decode(buffer, sizeof buffer, stop, end);
        if (n < 0) break;
        if (n > static_cast<int>(sizeof buffer) || n % decoder.FrameBytes() != 0) std::abort();
        emptyInARow = n == 0 ? emptyInARow + 1 : 0;
        if (emptyInARow > 1) std::abort(); // a loop that yields nothing must not spin
    }
    (void)decoder.Position();
    return 0;
}
