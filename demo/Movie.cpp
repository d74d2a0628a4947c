// The movie archive: "op.mpg", the opening (played with ".movie"), and
// "ed.mpg", the ending (played with ".movie2" beside "ed_sound.ogg" from the
// music archive). Each is a few seconds of MPEG-1 video drawn with the demo's
// surfaces, encoded with FFmpeg's mpeg1video encoder into an MPEG-1 system
// stream; the opening also carries MP2 sound.
#include "demo/Audio.h"
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/Scenery.h"
#include "demo/Synth.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace quilla::demo {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 25;
constexpr int kAudioRate = 44100;

// The muxer writes into a string through a custom I/O context.
struct Sink {
    std::string bytes;
    std::int64_t position = 0;
};

// (FFmpeg 5 declares the data non-const; it is only read.)
int writeSink(void* opaque, std::uint8_t* data, int size) {
    Sink& sink = *static_cast<Sink*>(opaque);
    const std::size_t end = std::size_t(sink.position) + std::size_t(size);
    if (sink.bytes.size() < end) sink.bytes.resize(end);
    std::memcpy(sink.bytes.data() + sink.position, data, std::size_t(size));
    sink.position = std::int64_t(end);
    return size;
}

std::int64_t seekSink(void* opaque, std::int64_t offset, int whence) {
    Sink& sink = *static_cast<Sink*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        sink.position = offset;
        break;
    case SEEK_CUR:
        sink.position += offset;
        break;
    case SEEK_END:
        sink.position = std::int64_t(sink.bytes.size()) + offset;
        break;
    case AVSEEK_SIZE:
        return std::int64_t(sink.bytes.size());
    default:
        return -1;
    }
    return sink.position;
}

struct FormatDeleter {
    void operator()(AVFormatContext* f) const {
        if (!f) return;
        if (f->pb) {
            av_freep(&f->pb->buffer);
            avio_context_free(&f->pb);
        }
        avformat_free_context(f);
    }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Sends one frame (or the flush) to an encoder and writes what comes out.
bool drain(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return false;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    for (;;) {
        const int r = avcodec_receive_packet(codec, packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet.get()) < 0) return false;
    }
}

// ARGB picture to the encoder's YUV 4:2:0 planes (BT.601, studio range).
void toYuv(const Surface& s, AVFrame* frame) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t p = s.row32(y)[x];
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            frame->data[0][y * frame->linesize[0] + x] =
                std::uint8_t((66 * r + 129 * g + 25 * b + 128) / 256 + 16);
            if ((x | y) % 2 == 0) {
                frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = std::uint8_t(
                    std::clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128, 0, 255));
                frame->data[2][(y / 2) * frame->linesize[2] + x / 2] =
                    std::uint8_t(std::clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128, 0, 255));
            }
        }
}

std::unique_ptr<AVCodecContext, CodecDeleter> openVideo(AVFormatContext* format,
                                                        AVStream*& stream) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return nullptr;
    std::unique_ptr<AVCodecContext, CodecDeleter> c(avcodec_alloc_context3(codec));
    c->width = kWidth;
    c->height = kHeight;
    c->time_base = {1, kFps};
    c->framerate = {kFps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = 900000;
    c->gop_size = 12;
    c->max_b_frames = 0;
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c.get(), codec, nullptr) < 0) return nullptr;
    stream = avformat_new_stream(format, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, c.get()) < 0) return nullptr;
    stream->time_base = c->time_base;
    return c;
}

std::unique_ptr<AVCodecContext, CodecDeleter> openAudio(AVFormatContext* format,
                                                        AVStream*& stream) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return nullptr;
    std::unique_ptr<AVCodecContext, CodecDeleter> c(avcodec_alloc_context3(codec));
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = kAudioRate;
    av_channel_layout_default(&c->ch_layout, 2);
    c->bit_rate = 128000;
    c->time_base = {1, kAudioRate};
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(c.get(), codec, nullptr) < 0) return nullptr;
    stream = avformat_new_stream(format, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, c.get()) < 0) return nullptr;
    stream->time_base = c->time_base;
    return c;
}

// Encodes `frames` pictures made by `paint(frame, surface)`, with `sound`
// (stereo at 44100 Hz) as the audio stream when it is not empty.
std::string encodeMovie(int frames, const std::function<void(int, Surface&)>& paint,
                        const Pcm* sound) {
    std::unique_ptr<AVFormatContext, FormatDeleter> format;
    {
        AVFormatContext* raw = nullptr;
        if (avformat_alloc_output_context2(&raw, nullptr, "mpeg", nullptr) < 0 || !raw) return {};
        format.reset(raw);
    }
    format->flags |= AVFMT_FLAG_BITEXACT;
    Sink sink;
    constexpr int kBuffer = 65536;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBuffer));
    format->pb = avio_alloc_context(buffer, kBuffer, 1, &sink, nullptr, writeSink, seekSink);
    if (!format->pb) {
        av_free(buffer);
        return {};
    }
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    auto video = openVideo(format.get(), videoStream);
    if (!video) return {};
    std::unique_ptr<AVCodecContext, CodecDeleter> audio;
    if (sound) {
        audio = openAudio(format.get(), audioStream);
        if (!audio) return {};
    }
    if (avformat_write_header(format.get(), nullptr) < 0) return {};

    std::unique_ptr<AVFrame, FrameDeleter> picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = kWidth;
    picture->height = kHeight;
    if (av_frame_get_buffer(picture.get(), 0) < 0) return {};
    std::unique_ptr<AVFrame, FrameDeleter> samples(av_frame_alloc());
    std::int64_t audioPts = 0;
    const std::int64_t totalSamples = sound ? std::int64_t(sound->frames()) : 0;
    if (audio) {
        samples->format = AV_SAMPLE_FMT_S16;
        samples->sample_rate = kAudioRate;
        samples->nb_samples = audio->frame_size;
        av_channel_layout_default(&samples->ch_layout, 2);
        if (av_frame_get_buffer(samples.get(), 0) < 0) return {};
    }

    Surface canvas = blank(kWidth, kHeight);
    for (int f = 0; f < frames; ++f) {
        // Audio up to the time of this picture, so the streams interleave.
        while (audio && audioPts < totalSamples &&
               audioPts * kFps < std::int64_t(f + 1) * kAudioRate) {
            if (av_frame_make_writable(samples.get()) < 0) return {};
            auto* out = reinterpret_cast<std::int16_t*>(samples->data[0]);
            for (int i = 0; i < audio->frame_size; ++i)
                for (int c = 0; c < 2; ++c) {
                    const std::int64_t at = audioPts + i;
                    const float v = at < totalSamples
                                        ? sound->samples[std::size_t(at) * 2 + std::size_t(c)]
                                        : 0.0f;
                    out[i * 2 + c] = std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
                }
            samples->pts = audioPts;
            audioPts += audio->frame_size;
            if (!drain(format.get(), audio.get(), audioStream, samples.get())) return {};
        }
        if (av_frame_make_writable(picture.get()) < 0) return {};
        canvas.Clear();
        paint(f, canvas);
        toYuv(canvas, picture.get());
        picture->pts = f;
        if (!drain(format.get(), video.get(), videoStream, picture.get())) return {};
    }
    if (!drain(format.get(), video.get(), videoStream, nullptr)) return {};
    if (audio && !drain(format.get(), audio.get(), audioStream, nullptr)) return {};
    if (av_write_trailer(format.get()) < 0) return {};
    avio_flush(format->pb);
    return sink.bytes;
}

// The opening: the lighthouse at night, its lamp lighting up, the title.
void paintOpening(TextPainter& text, int f, Surface& s) {
    const double t = f / double(kFps);
    sky(s, 170, TimeOfDay::Night, 3);
    sea(s, 170, TimeOfDay::Night, 160);
    lighthouse(s, 220, 180, 110, t > 1.0);
    if (t > 1.0) {
        const double a = (t - 1.0) * 1.6;
        triangle(s, 220, 65, 220 + 300 * std::cos(a), 65 + 60 * std::sin(a) - 30,
                 220 + 300 * std::cos(a), 65 + 60 * std::sin(a) + 30, rgb(255, 240, 180), 90);
    }
    const int alpha = std::clamp(int((t - 1.5) * 200), 0, 255);
    if (alpha > 0)
        text.centred(s, {0, 180, kWidth, 230}, "クイラ・ベレトン", 28, rgb(255, 250, 230),
                     Shadow::On, alpha);
}

// The ending: dawn over the snow hill, a footprint trail and the words.
void paintEnding(TextPainter& text, int f, Surface& s) {
    const double t = f / double(kFps);
    sky(s, 150, t < 1.5 ? TimeOfDay::Dawn : TimeOfDay::Day, 4);
    hills(s, 180, 50, 60, 1.0, rgb(230, 235, 250));
    snowGround(s, 180);
    for (int k = 0; k < std::min(8, int(t * 4)); ++k)
        disc(s, 60 + k * 28, 220 - k * 3 + (k % 2) * 6, 4, rgb(170, 180, 210));
    const int alpha = std::clamp(int((t - 1.0) * 200), 0, 255);
    if (alpha > 0)
        text.centred(s, {0, 60, kWidth, 100}, "おしまい", 26, rgb(60, 60, 100), Shadow::Off, alpha);
}

Pcm openingSound() {
    Pcm pcm = silence(kAudioRate, 2, 3.2);
    Random random(41);
    for (int k = 0; k < 8; ++k)
        playNote(pcm, Instrument::Bell, 0.2 + k * 0.35, 0.9, noteFrequency(60 + (k * 5) % 12 + 12),
                 0.3f, k % 2 ? 0.4f : -0.4f, random);
    playNote(pcm, Instrument::Pad, 0, 3.2, noteFrequency(48), 0.2f, 0, random);
    normalise(pcm, 0.7f);
    return pcm;
}

} // namespace

void addMovies(DemoArchives& archives, TextPainter& text) {
    av_log_set_level(AV_LOG_ERROR);
    const Pcm sound = openingSound();
    archives.add("mov", "op.mpg",
                 encodeMovie(
                     3 * kFps, [&](int f, Surface& s) { paintOpening(text, f, s); }, &sound));
    archives.add("mov", "ed.mpg",
                 encodeMovie(
                     3 * kFps, [&](int f, Surface& s) { paintEnding(text, f, s); }, nullptr));
}

} // namespace quilla::demo
