/*
 * Turns painted pictures and float sound into a complete AVI or MPEG file held in memory, using
 * FFmpeg's encoders and muxer. encodeMovie sets the muxer over a Sink, opens the codecs, writes
 * the header, then alternates sound chunks and pictures by time, with drain carrying frames
 * through a codec to the muxer. Streams must exist before the header is written, and open codecs
 * are flushed before the trailer. A failed step returns an empty string, and the owning pointers
 * release what was built so far.
 */
#include "demo/encode/MovieEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace quilla::demo {
namespace {

constexpr int kAudioRate = 44100;

// The muxer writes into a string through a custom I/O context.
struct Sink {
    std::string bytes;
    // Where the next write lands; it can lie before the end of bytes, because the muxer may seek
    // back to patch fields it wrote earlier.
    std::int64_t position = 0;
};

int writeSink(void* opaque, std::uint8_t* data, int size) {
    Sink& sink = *static_cast<Sink*>(opaque);
    const std::size_t end = std::size_t(sink.position) + std::size_t(size);
    // Grow only when the write passes the end, so a write after a seek back overwrites in place
    // and keeps the bytes behind it. A gap left by a seek past the end is filled with zeros.
    if (sink.bytes.size() < end) sink.bytes.resize(end);
    std::memcpy(sink.bytes.data() + sink.position, data, std::size_t(size));
    sink.position = std::int64_t(end);
    return size;
}

std::int64_t seekSink(void* opaque, std::int64_t offset, int whence) {
    Sink& sink = *static_cast<Sink*>(opaque);
    // AVSEEK_FORCE is only a hint that may be or'ed into whence, so it is masked off before the
    // comparison.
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
    // A size query, not a move: position must stay as it is.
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
            // avio_context_free does not free the I/O buffer, so it goes first. It is reached
            // through pb because FFmpeg may have replaced the one first allocated. Nothing is
            // flushed here, which matters because the Sink in encodeMovie is already destroyed
            // when this runs.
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
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;

// Sends one frame (or the flush) to an encoder and writes what comes out.
bool drain(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return false;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    for (;;) {
        const int r = avcodec_receive_packet(codec, packet.get());
        // EAGAIN means the encoder wants another frame, EOF that a flush (null frame) has
        // finished; both end a successful call.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // The encoder counts in its own time base, while the muxer may have chosen another for the
        // stream when the header was written.
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the loop can
        // reuse it.
        if (av_interleaved_write_frame(format, packet.get()) < 0) return false;
    }
}

// ARGB pixels to the encoder's YUV 4:2:0 planes (BT.601, studio range).
void toYuv(const std::vector<std::uint32_t>& argb, int width, int height, AVFrame* frame) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            // Rows are addressed by linesize, which may be wider than the picture. White gives
            // (220 * 255 + 128) / 256 + 16 = 235 and black gives 16; alpha is ignored.
            frame->data[0][y * frame->linesize[0] + x] =
                std::uint8_t((66 * r + 129 * g + 25 * b + 128) / 256 + 16);
            // True only when x and y are both even, so the top-left pixel of a 2 x 2 block
            // supplies the colour for all four.
            if ((x | y) % 2 == 0) {
                frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = std::uint8_t(
                    std::clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128, 0, 255));
                frame->data[2][(y / 2) * frame->linesize[2] + x / 2] =
                    std::uint8_t(std::clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128, 0, 255));
            }
        }
}

Codec openVideo(const MovieRecipe& recipe, AVFormatContext* format, AVStream*& stream) {
    const AVCodec* codec = avcodec_find_encoder(
        recipe.container == MovieContainer::Avi ? AV_CODEC_ID_MPEG4 : AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return nullptr;
    Codec c(avcodec_alloc_context3(codec));
    c->width = recipe.width;
    c->height = recipe.height;
    c->time_base = {1, recipe.fps};
    c->framerate = {recipe.fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = recipe.bitRate;
    c->gop_size = 12;
    // Without B-frames, packets leave the encoder in display order.
    c->max_b_frames = 0;
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    // Must be set before avcodec_open2: such containers keep the codec headers in the file header
    // rather than in the packets.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c.get(), codec, nullptr) < 0) return nullptr;
    stream = avformat_new_stream(format, nullptr);
    // Copied after opening, since the encoder fills in its extra data then. The stream belongs to
    // the format context, even when this fails.
    if (!stream || avcodec_parameters_from_context(stream->codecpar, c.get()) < 0) return nullptr;
    stream->time_base = c->time_base;
    return c;
}

Codec openAudio(const MovieRecipe& recipe, AVFormatContext* format, AVStream*& stream) {
    const bool avi = recipe.container == MovieContainer::Avi;
    const AVCodec* codec = avcodec_find_encoder(avi ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_MP2);
    if (!codec) return nullptr;
    Codec c(avcodec_alloc_context3(codec));
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = kAudioRate;
    av_channel_layout_default(&c->ch_layout, 2);
    if (!avi) c->bit_rate = 192000;
    // One tick is one sample, so audio timestamps are plain sample counts.
    c->time_base = {1, kAudioRate};
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(c.get(), codec, nullptr) < 0) return nullptr;
    stream = avformat_new_stream(format, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, c.get()) < 0) return nullptr;
    stream->time_base = c->time_base;
    return c;
}

} // namespace

std::string encodeMovie(const MovieRecipe& recipe) {
    // Odd sizes are refused because chroma planes are halved both ways. A paint function is
    // required even for a recipe without video; zero frames is allowed.
    if (recipe.width <= 0 || recipe.height <= 0 || recipe.width % 2 || recipe.height % 2 || recipe.fps <= 0 ||
        recipe.frames < 0 || !recipe.paint)
        return {};
    av_log_set_level(AV_LOG_ERROR);
    // Declared before the codecs and frames, so it is destroyed after them.
    std::unique_ptr<AVFormatContext, FormatDeleter> format;
    {
        AVFormatContext* raw = nullptr;
        const char* name = recipe.container == MovieContainer::Avi ? "avi" : "mpeg";
        if (avformat_alloc_output_context2(&raw, nullptr, name, nullptr) < 0 || !raw) return {};
        format.reset(raw);
    }
    format->flags |= AVFMT_FLAG_BITEXACT;
    Sink sink;
    constexpr int kBuffer = 65536;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBuffer));
    format->pb = avio_alloc_context(buffer, kBuffer, 1, &sink, nullptr, writeSink, seekSink);
    if (!format->pb) {
        // Until the context exists nothing else owns the buffer; afterwards FormatDeleter frees
        // it.
        av_free(buffer);
        return {};
    }
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    Codec video;
    if (recipe.video) {
        video = openVideo(recipe, format.get(), videoStream);
        if (!video) return {};
    }
    Codec audio;
    if (!recipe.sound.empty()) {
        audio = openAudio(recipe, format.get(), audioStream);
        if (!audio) return {};
    }
    if (avformat_write_header(format.get(), nullptr) < 0) return {};

    std::unique_ptr<AVFrame, FrameDeleter> picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = recipe.width;
    picture->height = recipe.height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) return {};
    std::unique_ptr<AVFrame, FrameDeleter> samples(av_frame_alloc());
    const std::int64_t soundStart = std::max<std::int64_t>(recipe.soundStart, 0);
    // Two floats make one stereo sample; a negative start counts as zero.
    const std::int64_t soundEnd = soundStart + std::int64_t(recipe.sound.size() / 2);
    std::int64_t audioPts = soundStart;
    // MP2 dictates its frame size, while PCM reports 0 and takes 1024.
    const int chunk = audio ? (audio->frame_size > 0 ? audio->frame_size : 1024) : 0;
    if (audio) {
        samples->format = AV_SAMPLE_FMT_S16;
        samples->sample_rate = kAudioRate;
        samples->nb_samples = chunk;
        av_channel_layout_default(&samples->ch_layout, 2);
        if (av_frame_get_buffer(samples.get(), 0) < 0) return {};
    }

    std::vector<std::uint32_t> canvas(std::size_t(recipe.width) * std::size_t(recipe.height));
    // One pass more than there are pictures: the last writes only the remaining sound. At 25 fps,
    // picture 0 is preceded by sound starting before sample 1764, so with chunks of 1152 those at
    // 0 and 1152 go first.
    for (int f = 0; f <= recipe.frames; ++f) {
        // Sound up to the time of this picture (all of it after the last),
        // so the streams interleave.
        while (audio && audioPts < soundEnd &&
               (f == recipe.frames || audioPts * recipe.fps < std::int64_t(f + 1) * kAudioRate)) {
            // The encoder may still hold a reference to the previous contents, so they must not be
            // overwritten in place.
            if (av_frame_make_writable(samples.get()) < 0) return {};
            auto* out = reinterpret_cast<std::int16_t*>(samples->data[0]);
            for (int i = 0; i < chunk; ++i)
                for (int c = 0; c < 2; ++c) {
                    const std::int64_t at = audioPts + i - soundStart;
                    // The last chunk is padded with silence to full length.
                    const float v = audioPts + i < soundEnd
                                        ? recipe.sound[std::size_t(at) * 2 + std::size_t(c)]
                                        : 0.0f;
                    out[i * 2 + c] = std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
                }
            samples->pts = audioPts;
            audioPts += chunk;
            if (!drain(format.get(), audio.get(), audioStream, samples.get())) return {};
        }
        if (f == recipe.frames) break;
        if (!video) continue;
        if (av_frame_make_writable(picture.get()) < 0) return {};
        // Pixels that paint leaves alone come out black instead of showing the previous picture.
        std::fill(canvas.begin(), canvas.end(), 0xFF000000u);
        recipe.paint(f, canvas.data());
        toYuv(canvas, recipe.width, recipe.height, picture.get());
        picture->pts = f;
        if (!drain(format.get(), video.get(), videoStream, picture.get())) return {};
    }
    // A null frame makes the encoder give up packets it still holds.
    if (video && !drain(format.get(), video.get(), videoStream, nullptr)) return {};
    if (audio && !drain(format.get(), audio.get(), audioStream, nullptr)) return {};
    if (av_write_trailer(format.get()) < 0) return {};
    avio_flush(format->pb);
    return sink.bytes;
}

} // namespace quilla::demo
