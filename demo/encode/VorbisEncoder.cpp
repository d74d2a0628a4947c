/*
 * Encodes interleaved float samples into a complete Ogg Vorbis file held in a string. Samples pass
 * through libvorbis as blocks, then packets, which libogg gathers into pages for writePage to
 * append. The three header packets must come before the sound.
 */
#include "demo/encode/VorbisEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace quilla::demo {

std::string encodeVorbis(const float* samples, std::size_t frames, int channels, long rate,
                         float quality, int serial) {
    std::string out;
    if (channels <= 0) return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // A refused combination of channels, rate and quality gives an empty string.
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page page;

    auto writePage = [&] {
        out.append(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len));
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    // The headers stand on pages of their own, as decoders expect.
    while (ogg_stream_flush(&os, &page) != 0)
        writePage();

    const std::size_t width = std::size_t(channels);
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0;;) {
        // Reaches 0 once the input is used up, or at once when `frames` is 0; the result then
        // holds headers but no sound.
        const std::size_t n = std::min(kChunk, frames - at);
        if (n == 0) {
            // The loop ends only after the blocks released by this call are drained below.
            vorbis_analysis_wrote(&vd, 0); // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t c = 0; c < width; ++c)
                    buffer[c][i] = std::clamp(samples[(at + i) * width + c], -1.0f, 1.0f);
            vorbis_analysis_wrote(&vd, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                // Yields only pages that are full enough; the rest waits for the final flush.
                while (ogg_stream_pageout(&os, &page) != 0)
                    writePage();
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &page) != 0)
        writePage();
    // Clears in reverse order of setup, since the later states refer to the earlier ones.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace quilla::demo
