#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
}

namespace quilla {

class MovieStream;
struct FfmpegLibrary;

// The two containers a movie may come in, chosen by the name's extension.
enum class MovieKind { MpegSystem, Avi };

// ".mpg" and ".mpeg" (any case) are MPEG-1 system streams, ".avi" is AVI;
// any other name is no movie.
std::optional<MovieKind> movieKindOf(std::string_view name);

// Demuxes and decodes one movie read through a MovieStream: the first video
// stream into decoded pictures with their times, the first audio stream (when
// there is one) into 44.1 kHz 16-bit stereo. The container format is fixed by
// the kind (never probed), and every size and time the file carries is
// checked before it is used, so damaged input ends the movie with an error
// rather than a crash, a huge allocation or an endless wait.
class MovieDecoder {
  public:
    // Pictures larger than this either way are refused as damaged.
    static constexpr int kMaxDimension = 4096;
    static constexpr int kOutputRate = 44100;

    struct Picture {
        AVFrame* frame = nullptr; // owned by the decoder
        std::int64_t timeMs = 0;  // from the start of the movie
        std::size_t bytes = 0;    // the memory its planes hold
    };

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Opens the container and its decoders. False, with error() saying why,
    // when the data is not such a movie, has no video or absurd dimensions.
    [[nodiscard]] bool open(MovieStream& stream, MovieKind kind);

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAudio() const { return audio_ != nullptr; }
    // The container's own length in milliseconds; -1 when it does not say.
    std::int64_t durationMs() const { return durationMs_; }
    // Milliseconds one picture stays on screen (from the stream's rate).
    std::int64_t frameMs() const { return frameMs_; }

    // Reads one packet and decodes what it yields. False once the movie has
    // no more to give: at its end (finished()) or on a read or decode error
    // (failed()).
    bool decodeMore();
    bool finished() const { return finished_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

    // Decoded pictures, oldest first.
    const std::deque<Picture>& pictures() const { return pictures_; }
    // The memory the queued pictures hold, and the largest one picture has
    // needed so far (0 before the first).
    std::size_t queuedBytes() const { return queuedBytes_; }
    std::size_t largestPictureBytes() const { return largestPictureBytes_; }
    void dropOldestPicture();
    // Hands the oldest picture's frame to the caller (who frees it with
    // av_frame_free) and removes it from the queue.
    AVFrame* takeOldestPicture();
    // Decoded sound not yet taken: interleaved stereo frames.
    std::vector<std::int16_t>& sound() { return sound_; }
    const std::vector<std::int16_t>& sound() const { return sound_; }

  private:
    bool fail(std::string why);
    bool openVideo();
    void openAudio();
    bool sendVideo(const AVPacket* packet);
    bool sendAudio(const AVPacket* packet);
    void takePicture(AVFrame* frame);
    bool takeSound(const AVFrame* frame);
    std::int64_t timeOf(std::int64_t stamp, int stream) const;
    void release();

    const FfmpegLibrary* av_ = nullptr; // set by open()
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int resamplerRate_ = 0;
    int resamplerChannels_ = 0;
    int resamplerFormat_ = -1;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    int width_ = 0;
    int height_ = 0;
    std::int64_t durationMs_ = -1;
    std::int64_t frameMs_ = 40;
    std::int64_t originMs_ = 0;
    std::int64_t lastPictureMs_ = -1;
    bool soundStarted_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::string error_;
    std::deque<Picture> pictures_;
    std::size_t queuedBytes_ = 0;
    std::size_t largestPictureBytes_ = 0;
    std::vector<std::int16_t> sound_;
};

} // namespace quilla
