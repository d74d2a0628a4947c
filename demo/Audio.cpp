#include "demo/Audio.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quilla::demo {

Pcm silence(int rate, int channels, double seconds) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    pcm.samples.assign(std::size_t(seconds * rate) * std::size_t(channels), 0.0f);
    return pcm;
}

void normalise(Pcm& pcm, float peak) {
    float top = 0;
    for (float v : pcm.samples)
        top = std::max(top, std::fabs(v));
    if (top <= 0) return;
    for (float& v : pcm.samples)
        v *= peak / top;
}

std::string encodeOgg(const Pcm& pcm, float quality, int serial) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "quilla-demo");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page og;
    ogg_packet op;

    auto writePage = [&](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len));
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    while (ogg_stream_flush(&os, &og) != 0)
        writePage(og);

    const std::size_t frames = pcm.frames();
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0;;) {
        const std::size_t n = std::min(kChunk, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0); // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = std::clamp(
                        pcm.samples[(at + i) * std::size_t(pcm.channels) + std::size_t(c)], -1.0f,
                        1.0f);
            vorbis_analysis_wrote(&vd, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0)
                    writePage(og);
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &og) != 0)
        writePage(og);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, std::uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}

} // namespace

std::string encodeWav(const Pcm& pcm) {
    const std::uint32_t dataSize = std::uint32_t(pcm.samples.size() * 2);
    std::string s = "RIFF";
    put32(s, 36 + dataSize);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, std::uint16_t(pcm.channels));
    put32(s, std::uint32_t(pcm.rate));
    put32(s, std::uint32_t(pcm.rate * pcm.channels * 2));
    put16(s, std::uint16_t(pcm.channels * 2));
    put16(s, 16);
    s += "data";
    put32(s, dataSize);
    for (float v : pcm.samples)
        put16(s, std::uint16_t(std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    return s;
}

std::string safFile(std::int32_t loopEnd, std::int32_t loopStart, bool lapped) {
    std::string s;
    put32(s, std::uint32_t(loopEnd));
    put32(s, std::uint32_t(loopStart));
    put32(s, lapped ? 1u : 0u);
    return s;
}

} // namespace quilla::demo
