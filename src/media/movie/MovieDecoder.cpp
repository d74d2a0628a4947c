/*
 * Reads a movie through FFmpeg and turns it into a queue of timed pictures and a buffer of
 * interleaved 16-bit stereo sound. After open() succeeds, each decodeMore() reads one packet and
 * passes it to sendVideo or sendAudio, which empty the decoder into takePicture or takeSound.
 * Times are in milliseconds from the movie's start, with doubtful picture times replaced. A video
 * error ends decoding through fail(), while sound errors only cost sound. FFmpeg calls go through
 * av_, which open() must set first.
 */
#include "media/movie/MovieDecoder.h"

#include "media/movie/FfmpegLibrary.h"
#include "media/movie/MovieStream.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace quilla {

namespace {

// A picture time further than this past the previous one is damage, not a
// pause: the picture follows the previous one instead, so a broken time stamp
// can never hold a movie on screen for hours.
constexpr std::int64_t kMaxPictureGapMs = 5000;
// Sound that starts this much after the pictures is delayed by silence; a
// later start is damage and plays at once.
constexpr std::int64_t kMaxSoundDelayMs = 2000;
// Limits that takeSound applies to a decoded frame before building a resampler or reserving memory
// from its figures.
constexpr int kMaxSoundRate = 384000;
constexpr int kMaxSoundChannels = 16;
constexpr int kMaxSoundFrameSamples = 1 << 20;

// The memory a decoded picture holds: its planes' buffers.
std::size_t frameBytes(const AVFrame* frame) {
    // Counts whole buffers, which can exceed the visible pixels because of padding. A cloned frame
    // refers to the same buffers and gives the same sum.
    std::size_t bytes = 0;
    for (const AVBufferRef* buffer : frame->buf)
        if (buffer) bytes += buffer->size;
    // FFmpeg puts references here when a frame has more than its fixed buf array can hold.
    for (int i = 0; i < frame->nb_extended_buf; ++i)
        if (frame->extended_buf[i]) bytes += frame->extended_buf[i]->size;
    return bytes;
}

// The dot stays in the result: "Clip.MPG" gives ".mpg". A name without a dot gives an empty
// string, which matches no movie kind.
std::string lowerExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot));
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

std::optional<MovieKind> movieKindOf(std::string_view name) {
    const std::string ext = lowerExtension(name);
    if (ext == ".mpg" || ext == ".mpeg") return MovieKind::MpegSystem;
    if (ext == ".avi") return MovieKind::Avi;
    return std::nullopt;
}

MovieDecoder::MovieDecoder() = default;

MovieDecoder::~MovieDecoder() {
    release();
}

// Runs from the destructor and at the start of open(). FFmpeg's free functions accept null and
// null the pointers they are given, so this also copes with a half-finished open() and with being
// called twice. Pictures handed out by takeOldestPicture are no longer in the queue and are not
// freed here.
void MovieDecoder::release() {
    // Nothing was made without the library.
    if (!av_) return;
    for (auto& p : pictures_)
        av_->av_frame_free(&p.frame);
    pictures_.clear();
    queuedBytes_ = 0;
    av_->swr_free(&resampler_);
    av_->avcodec_free_context(&video_);
    av_->avcodec_free_context(&audio_);
    av_->av_packet_free(&packet_);
    av_->av_frame_free(&frame_);
    if (format_) {
        // The I/O context belongs to the stream.
        format_->pb = nullptr;
        av_->avformat_close_input(&format_);
    }
}

// Keeps the first reason, as later errors are often consequences of it. Returning false lets
// callers write "return fail(...)".
bool MovieDecoder::fail(std::string why) {
    failed_ = true;
    if (error_.empty()) error_ = std::move(why);
    return false;
}

// A failure part-way leaves what was already made in the members, for release() to free. The order
// matters: openAudio needs the video stream's index, and the discard loop needs both.
bool MovieDecoder::open(MovieStream& stream, MovieKind kind) {
    release();
    std::string why;
    av_ = FfmpegLibrary::get(&why);
    if (!av_) return fail(why);
    // Damage is reported through error(); FFmpeg's own messages would only
    // clutter the player's output.
    av_->av_log_set_level(AV_LOG_QUIET);
    AVIOContext* io = stream.ioContext();
    const AVInputFormat* input = av_->av_find_input_format(kind == MovieKind::Avi ? "avi" : "mpeg");
    format_ = av_->avformat_alloc_context();
    packet_ = av_->av_packet_alloc();
    frame_ = av_->av_frame_alloc();
    if (!io || !input || !format_ || !packet_ || !frame_) return fail("out of memory");
    format_->pb = io;
    // Tells FFmpeg that the I/O context is the caller's, so it does not close it.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (av_->avformat_open_input(&format_, nullptr, input, nullptr) < 0) {
        // avformat_open_input frees the context on failure.
        format_ = nullptr;
        return fail("not a movie of its kind");
    }
    if (av_->avformat_find_stream_info(format_, nullptr) < 0)
        return fail("no streams could be read");
    if (!openVideo()) return false;
    openAudio();
    // Streams that are not decoded are dropped in the demuxer, which saves returning their packets
    // to decodeMore.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (static_cast<int>(i) != videoStream_ && static_cast<int>(i) != audioStream_)
            format_->streams[i]->discard = AVDISCARD_ALL;
    // start_time counts in AV_TIME_BASE units, microseconds: 500000 becomes an origin of 500 ms,
    // which timeOf subtracts so that the movie begins near 0.
    if (format_->start_time != AV_NOPTS_VALUE)
        originMs_ = av_->av_rescale(format_->start_time, 1000, AV_TIME_BASE);
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        durationMs_ = av_->av_rescale(format_->duration, 1000, AV_TIME_BASE);
    return true;
}

bool MovieDecoder::openVideo() {
    const int index = av_->av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return fail("no video stream");
    AVStream* stream = format_->streams[index];
    const AVCodecParameters* par = stream->codecpar;
    // Checks the size the container declares before a decoder is opened; sendVideo checks the
    // decoded frames again, since their size may differ.
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxDimension ||
        par->height > kMaxDimension)
        return fail("absurd picture size " + std::to_string(par->width) + "x" +
                    std::to_string(par->height));
    const AVCodec* codec = av_->avcodec_find_decoder(par->codec_id);
    if (!codec) return fail("no decoder for the video");
    video_ = av_->avcodec_alloc_context3(codec);
    if (!video_ || av_->avcodec_parameters_to_context(video_, par) < 0)
        return fail("out of memory");
    // One thread: the movie decodes on the main loop's pass, deterministically.
    video_->thread_count = 1;
    if (av_->avcodec_open2(video_, codec, nullptr) < 0)
        return fail("the video decoder refused the stream");
    videoStream_ = index;
    width_ = par->width;
    height_ = par->height;
    // The average rate is preferred, and r_frame_rate serves when the average is unknown.
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        // Time per picture, rounded: 25/1 gives 40 ms and 30000/1001 gives 33 ms. A rate of 1/5
        // would give 5000 ms, outside the accepted range, so frameMs_ keeps its earlier value.
        const std::int64_t ms = av_->av_rescale(1000, rate.den, rate.num);
        if (ms >= 1 && ms <= 1000) frameMs_ = ms;
    }
    return true;
}

// Returns without calling fail() when anything goes wrong. The context stays in a local until it
// is open, so a non-null audio_ means a decoder ready for use, and decodeMore relies on that.
void MovieDecoder::openAudio() {
    const int index =
        av_->av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
    if (index < 0) return;
    const AVCodecParameters* par = format_->streams[index]->codecpar;
    const AVCodec* codec = av_->avcodec_find_decoder(par->codec_id);
    if (!codec) return;
    AVCodecContext* c = av_->avcodec_alloc_context3(codec);
    if (!c || av_->avcodec_parameters_to_context(c, par) < 0) {
        av_->avcodec_free_context(&c);
        return;
    }
    c->thread_count = 1;
    if (av_->avcodec_open2(c, codec, nullptr) < 0) {
        av_->avcodec_free_context(&c);
        return;
    }
    // A movie whose sound cannot be played plays without it.
    audio_ = c;
    audioStream_ = index;
}

// Example: stamp 180000 in a 1/90000 time base is 2000 ms, and with an origin of 500 the result is
// 1500. A missing stamp or unusable base yields AV_NOPTS_VALUE, which callers must test for; a
// stamp before the origin gives a negative time.
std::int64_t MovieDecoder::timeOf(std::int64_t stamp, int stream) const {
    const AVRational base = format_->streams[stream]->time_base;
    if (stamp == AV_NOPTS_VALUE || base.num <= 0 || base.den <= 0) return AV_NOPTS_VALUE;
    return av_->av_rescale_q(stamp, base, AVRational{1, 1000}) - originMs_;
}

// False means either the end or a failure; finished_ and failed_ tell them apart. The call that
// reaches the end can still add pictures and sound before it returns false.
bool MovieDecoder::decodeMore() {
    if (finished_ || failed_ || !format_) return false;
    const int r = av_->av_read_frame(format_, packet_);
    if (r == AVERROR_EOF) {
        // The end: what the decoders still hold comes out.
        if (!sendVideo(nullptr)) return false;
        if (audio_ && !sendAudio(nullptr)) return false;
        finished_ = true;
        return false;
    }
    if (r < 0) return fail("the movie could not be read");
    bool ok = true;
    if (packet_->stream_index == videoStream_)
        ok = sendVideo(packet_);
    else if (audio_ && packet_->stream_index == audioStream_)
        ok = sendAudio(packet_);
    // The result is held in ok so that the packet's data is released on the failure path too.
    av_->av_packet_unref(packet_);
    return ok;
}

bool MovieDecoder::sendVideo(const AVPacket* packet) {
    if (av_->avcodec_send_packet(video_, packet) < 0) return fail("the video could not be decoded");
    // Receiving until the decoder asks for more input leaves it ready to accept the next packet.
    // AVERROR_EOF comes instead once it has been drained.
    for (;;) {
        const int r = av_->avcodec_receive_frame(video_, frame_);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return fail("the video could not be decoded");
        if (frame_->width <= 0 || frame_->height <= 0 || frame_->width > kMaxDimension ||
            frame_->height > kMaxDimension) {
            av_->av_frame_unref(frame_);
            return fail("absurd picture size");
        }
        takePicture(frame_);
    }
}

void MovieDecoder::takePicture(AVFrame* frame) {
    // The clone is a new reference to the same buffers, not a copy of the pixels, so frame_ can be
    // reused for the next picture.
    AVFrame* kept = av_->av_frame_clone(frame);
    // Read before the unref below, which resets the frame's fields.
    std::int64_t t = timeOf(frame->best_effort_timestamp, videoStream_);
    av_->av_frame_unref(frame);
    // Out of memory costs this one picture; the time of the last picture stays as it was.
    if (!kept) return;
    const std::int64_t next = lastPictureMs_ < 0 ? 0 : lastPictureMs_ + frameMs_;
    // Example: with the last picture at 1000 and 40 ms per picture, times of 900 or 6001 become
    // 1040, while 6000 is still accepted.
    if (t == AV_NOPTS_VALUE || t < lastPictureMs_ ||
        t > std::max<std::int64_t>(lastPictureMs_, 0) + kMaxPictureGapMs)
        t = next;
    // A negative lastPictureMs_ stands for no picture yet, so a kept picture must not leave one
    // behind.
    if (t < 0) t = 0;
    lastPictureMs_ = t;
    const std::size_t bytes = frameBytes(kept);
    // A high-water mark: it does not fall when pictures leave the queue, unlike queuedBytes_.
    largestPictureBytes_ = std::max(largestPictureBytes_, bytes);
    queuedBytes_ += bytes;
    // The size is stored with the picture so that removing it subtracts exactly what was added.
    pictures_.push_back({kept, t, bytes});
}

void MovieDecoder::dropOldestPicture() {
    if (AVFrame* frame = takeOldestPicture()) av_->av_frame_free(&frame);
}

// Ownership passes to the caller, who must free the frame with av_frame_free; an empty queue gives
// null.
AVFrame* MovieDecoder::takeOldestPicture() {
    if (pictures_.empty()) return nullptr;
    AVFrame* frame = pictures_.front().frame;
    queuedBytes_ -= pictures_.front().bytes;
    pictures_.pop_front();
    return frame;
}

bool MovieDecoder::sendAudio(const AVPacket* packet) {
    // Sound that cannot be decoded falls silent; the pictures go on.
    if (av_->avcodec_send_packet(audio_, packet) < 0) return true;
    for (;;) {
        const int r = av_->avcodec_receive_frame(audio_, frame_);
        // Needing more input, the end of draining and real errors are treated alike: there is no
        // more sound from this packet.
        if (r < 0) return true;
        const bool ok = takeSound(frame_);
        av_->av_frame_unref(frame_);
        if (!ok) return true;
    }
}

// Appends one decoded frame to sound_ as stereo at kOutputRate. False means the frame could not be
// used, which makes sendAudio stop with the current packet.
bool MovieDecoder::takeSound(const AVFrame* frame) {
    const int rate = frame->sample_rate;
    const int channels = frame->ch_layout.nb_channels;
    if (rate <= 0 || rate > kMaxSoundRate || channels <= 0 || channels > kMaxSoundChannels ||
        frame->nb_samples <= 0 || frame->nb_samples > kMaxSoundFrameSamples)
        return false;
    // A stream whose format changes midway gets a resampler for the new one.
    if (resampler_ && (rate != resamplerRate_ || channels != resamplerChannels_ ||
                       frame->format != resamplerFormat_))
        av_->swr_free(&resampler_);
    if (!resampler_) {
        resamplerRate_ = rate;
        resamplerChannels_ = channels;
        resamplerFormat_ = frame->format;
        AVChannelLayout in{};
        // A stream may give only a channel count without saying which speakers are meant; the
        // default layout for that count is used then, stereo for 2.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_->av_channel_layout_default(&in, channels);
        else if (av_->av_channel_layout_copy(&in, &frame->ch_layout) < 0)
            return false;
        AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
        const int made =
            av_->swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_S16, kOutputRate, &in,
                                     static_cast<AVSampleFormat>(frame->format), rate, 0, nullptr);
        // A copied layout can own memory. The resampler holds its own copy by now, so this one is
        // released whether or not creation worked.
        av_->av_channel_layout_uninit(&in);
        if (made < 0 || av_->swr_init(resampler_) < 0) {
            // Leaves resampler_ null, so the next frame tries again instead of using one that was
            // never initialised.
            av_->swr_free(&resampler_);
            return false;
        }
    }
    if (!soundStarted_) {
        soundStarted_ = true;
        // Sound that starts after the pictures waits behind silence, so the
        // sound's clock and the pictures' times agree.
        const std::int64_t start = timeOf(frame->best_effort_timestamp, audioStream_);
        // Example: a start of 500 ms adds half of kOutputRate in silent frames, at two samples a
        // frame. This happens once for the movie, even if the resampler is rebuilt later.
        if (start != AV_NOPTS_VALUE && start > 0 && start <= kMaxSoundDelayMs)
            sound_.resize(sound_.size() + 2 * static_cast<std::size_t>(start * kOutputRate / 1000),
                          0);
    }
    // An upper bound on the output frames, including what the resampler still holds from earlier
    // input.
    const int capacity = av_->swr_get_out_samples(resampler_, frame->nb_samples);
    if (capacity <= 0) return false;
    const std::size_t at = sound_.size();
    sound_.resize(at + 2 * static_cast<std::size_t>(capacity));
    // Taken after the resize, which may move the storage; for the same reason the start is
    // remembered as an index, not a pointer.
    auto* out = reinterpret_cast<std::uint8_t*>(sound_.data() + at);
    const int got =
        av_->swr_convert(resampler_, &out, capacity,
                         const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    // Cuts the buffer back to what was written: a capacity of 1200 with 1152 frames produced grows
    // sound_ by 2400 samples, then leaves 2304. On an error got is negative, counts as 0, and the
    // buffer returns to its former length.
    sound_.resize(at + 2 * static_cast<std::size_t>(std::max(got, 0)));
    return got >= 0;
}

} // namespace quilla
