#include "SoundFixtures.h"

#include "media/archive/CipherKey.h"
#include "media/archive/PazWriter.h"

#include <gtest/gtest.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace quilla::test {

Pcm makeTone(int frames, int channels, long rate, double seed) {
    Pcm out(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int c = 0; c < channels; ++c) {
            const double f = 220.0 * seed * (c + 1);
            const double v =
                6000 * std::sin(2 * M_PI * f * t) + 3000 * std::sin(2 * M_PI * 3.1 * f * t);
            out[static_cast<std::size_t>(i) * channels + c] = static_cast<std::int16_t>(v);
        }
    }
    return out;
}

std::string encodeOgg(const Pcm& pcm, int channels, long rate) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);

    std::string out;
    auto writePage = [&](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header),
                   static_cast<std::size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body),
                   static_cast<std::size_t>(page.body_len));
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0)
        writePage(page);

    const std::size_t frames = pcm.size() / static_cast<std::size_t>(channels);
    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        const std::size_t n = std::min<std::size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = pcm[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

struct MemoryFile {
    const std::string* bytes;
    std::size_t position = 0;
};

std::size_t readMemory(void* ptr, std::size_t size, std::size_t count, void* self) {
    auto& f = *static_cast<MemoryFile*>(self);
    const std::size_t items = std::min(count, (f.bytes->size() - f.position) / size);
    std::memcpy(ptr, f.bytes->data() + f.position, items * size);
    f.position += items * size;
    return items;
}

} // namespace

Pcm decodeOgg(const std::string& ogg, int* channels) {
    // Straight through, without seeking: an independent reading of the file.
    MemoryFile file{&ogg};
    OggVorbis_File vf;
    const ov_callbacks callbacks = {readMemory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) return {};
    if (channels) *channels = ov_info(&vf, -1)->channels;
    Pcm out;
    char buffer[4096];
    int link = 0;
    for (;;) {
        const long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &link);
        if (n <= 0) break;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(n) / 2);
        std::memcpy(out.data() + at, buffer, static_cast<std::size_t>(n));
    }
    ov_clear(&vf);
    return out;
}

namespace {
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
} // namespace

std::string safBytes(std::int32_t end, std::int32_t start, std::int32_t lapped) {
    std::string s;
    put32(s, static_cast<std::uint32_t>(end));
    put32(s, static_cast<std::uint32_t>(start));
    put32(s, static_cast<std::uint32_t>(lapped));
    return s;
}

std::string wavBytes(const std::vector<std::uint8_t>& data, int channels, long rate, int bits) {
    std::string s = "RIFF";
    put32(s, static_cast<std::uint32_t>(36 + data.size()));
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, static_cast<std::uint16_t>(channels));
    put32(s, static_cast<std::uint32_t>(rate));
    put32(s, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(s, static_cast<std::uint16_t>(channels * bits / 8));
    put16(s, static_cast<std::uint16_t>(bits));
    s += "data";
    put32(s, static_cast<std::uint32_t>(data.size()));
    s.append(data.begin(), data.end());
    return s;
}

SoundRig::SoundRig(const std::map<std::string, std::string>& entries, Decoding decoding,
                   bool device) {
    PazWriter writer(ArchiveMode::Keyed, CipherKey{}, CipherKey{}, 7);
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(writer.addWithPhrase(name, bytes, std::string_view(kPhrase)));
    EXPECT_TRUE(writer.writeTo(dir / "bgm.paz"));
    EXPECT_TRUE(archive.Open((dir / "bgm").string()));
    EXPECT_TRUE(clock.start(10, timer));
    trace.captureToString(&traceText);
    trace.setTickSource([this] { return clock.now(); });
    sound = std::make_unique<SoundSystem>(clock, decoding, &trace);
    sound->SetSources(
        SoundSources{[this](int slot) -> ResourceSource* { return slot == 5 ? &archive : nullptr; },
                     std::string(kPhrase)});
    if (device) sound->OpenVirtualDevice();
}

SoundRig::~SoundRig() {
    sound.reset();
}

Pcm SoundRig::mix(int frames) {
    Pcm out(static_cast<std::size_t>(frames) * 2);
    sound->Mix(out.data(), frames);
    return out;
}

Pcm SoundRig::run(int ticks) {
    Pcm out;
    for (int t = 0; t < ticks; ++t) {
        timer.fire();
        const Pcm piece = mix(SoundSystem::kFramesPerTick);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

} // namespace quilla::test
