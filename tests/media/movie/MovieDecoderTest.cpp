// The movie reader and decoder on movies made in the test: the archive-side
// stream contract, both containers, the picture times the player relies on,
// and damaged input that must end cleanly.
#include "media/movie/MovieDecoder.h"
#include "media/movie/FrameScaler.h"
#include "media/movie/MoviePlayback.h"
#include "media/movie/MovieStream.h"
#include "media/movie/SpanSource.h"

#include "media/movie/MovieFixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/frame.h>
}

#include <span>
#include <vector>

using namespace quilla;
using demo::MovieContainer;
using test::TestMovie;

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Decodes the whole movie; false when it failed.
struct Decoded {
    bool opened = false;
    bool failed = false;
    std::vector<std::int64_t> times;
    std::size_t soundFrames = 0;
};

Decoded decodeAll(const std::string& bytes, MovieKind kind) {
    SpanSource source("m", bytesOf(bytes));
    MovieStream stream(source);
    MovieDecoder decoder;
    Decoded out;
    out.opened = decoder.open(stream, kind);
    if (!out.opened) return out;
    for (int guard = 0; guard < 100000 && decoder.decodeMore(); ++guard) {
        while (!decoder.pictures().empty()) {
            out.times.push_back(decoder.pictures().front().timeMs);
            decoder.dropOldestPicture();
        }
    }
    while (!decoder.pictures().empty()) {
        out.times.push_back(decoder.pictures().front().timeMs);
        decoder.dropOldestPicture();
    }
    out.soundFrames = decoder.sound().size() / 2;
    out.failed = decoder.failed();
    EXPECT_TRUE(decoder.finished() || decoder.failed());
    return out;
}

} // namespace

TEST(MovieStream, ReadsTheEntryAndReportsItsEndNeverMore) {
    const std::string bytes = "0123456789";
    SpanSource source("m", bytesOf(bytes));
    MovieStream stream(source);
    EXPECT_EQ(stream.Size(), 10);
    char buffer[16] = {};
    EXPECT_EQ(stream.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // A read across the end gives what is left, then the end.
    EXPECT_EQ(stream.Read(buffer, 16), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(stream.Read(buffer, 16), 0);
    EXPECT_FALSE(stream.SetPointer(-1));
    EXPECT_FALSE(stream.SetPointer(11));
    EXPECT_EQ(stream.Position(), 10);
    EXPECT_TRUE(stream.SetPointer(10));
    EXPECT_TRUE(stream.SetPointer(3));
    EXPECT_EQ(stream.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "34");

    // Through FFmpeg's I/O context (from the start): size, seeks, end of file.
    ASSERT_TRUE(stream.SetPointer(0));
    AVIOContext* io = stream.ioContext();
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(avio_size(io), 10);
    EXPECT_EQ(avio_seek(io, 8, SEEK_SET), 8);
    unsigned char tail[8] = {};
    EXPECT_EQ(avio_read(io, tail, 8), 2);
    EXPECT_EQ(tail[0], '8');
    EXPECT_TRUE(avio_feof(io));
    EXPECT_LT(avio_seek(io, 20, SEEK_SET), 0);
}

TEST(MovieKind, FollowsTheExtensionInAnyCase) {
    const struct {
        const char* name;
        std::optional<MovieKind> kind;
    } cases[] = {
        {"op.mpg", MovieKind::MpegSystem},
        {"OP.MPG", MovieKind::MpegSystem},
        {"a.b.Mpeg", MovieKind::MpegSystem},
        {"ed.avi", MovieKind::Avi},
        {"ED.AVI", MovieKind::Avi},
        {"op.mp4", std::nullopt},
        {"op", std::nullopt},
        {"op.mpg.txt", std::nullopt},
        {".mpgx", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(movieKindOf(c.name), c.kind) << c.name;
}

TEST(MovieDecoder, DecodesBothContainersWithTheirPictureTimesAndSound) {
    for (auto container : {MovieContainer::MpegSystem, MovieContainer::Avi}) {
        TestMovie m;
        m.container = container;
        m.frames = 10;
        m.toneAmplitude = 0.5;
        const std::string bytes = test::makeMovie(m);
        ASSERT_FALSE(bytes.empty());
        const MovieKind kind =
            container == MovieContainer::Avi ? MovieKind::Avi : MovieKind::MpegSystem;
        const Decoded d = decodeAll(bytes, kind);
        ASSERT_TRUE(d.opened);
        EXPECT_FALSE(d.failed);
        ASSERT_EQ(d.times.size(), 10u);
        // 25 pictures a second, from the start (the sound may lead by a
        // codec's delay).
        EXPECT_LT(d.times[0], 40);
        for (std::size_t i = 1; i < d.times.size(); ++i)
            EXPECT_EQ(d.times[i] - d.times[i - 1], 40) << i;
        // 0.4 s of sound, give or take the codec's last block.
        EXPECT_NEAR(double(d.soundFrames), 0.4 * 44100, 0.05 * 44100);
        // The other container's reader finds no movie in it.
        EXPECT_FALSE(
            decodeAll(bytes, kind == MovieKind::Avi ? MovieKind::MpegSystem : MovieKind::Avi)
                .opened);
    }
}

TEST(MovieDecoder, DamagedInputEndsWithoutCrashOrEndlessWork) {
    TestMovie m;
    m.frames = 12;
    m.toneAmplitude = 0.3;
    const std::string mpeg = test::makeMovie(m);
    m.container = MovieContainer::Avi;
    const std::string avi = test::makeMovie(m);
    TestMovie soundOnly = m;
    soundOnly.video = false;
    ASSERT_FALSE(mpeg.empty());
    ASSERT_FALSE(avi.empty());

    // Wider than any picture the player draws (MPEG-4 allows 8191).
    TestMovie wideMovie;
    wideMovie.container = MovieContainer::Avi;
    wideMovie.width = MovieDecoder::kMaxDimension + 4;
    wideMovie.height = 16;
    wideMovie.frames = 2;
    const std::string wide = test::makeMovie(wideMovie);
    ASSERT_FALSE(wide.empty());

    std::string flipped = mpeg;
    for (std::size_t i = 2000; i < flipped.size(); i += 97)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);

    const struct {
        const char* what;
        std::string bytes;
        MovieKind kind;
        bool mayOpen;
    } cases[] = {
        {"empty", "", MovieKind::MpegSystem, false},
        {"text", std::string(5000, 'x'), MovieKind::MpegSystem, false},
        {"no video stream", test::makeMovie(soundOnly), MovieKind::Avi, false},
        {"absurd width", wide, MovieKind::Avi, false},
        {"truncated mpeg", mpeg.substr(0, mpeg.size() / 2), MovieKind::MpegSystem, true},
        {"truncated avi", avi.substr(0, avi.size() / 2), MovieKind::Avi, true},
        {"flipped bytes", flipped, MovieKind::MpegSystem, true},
    };
    for (const auto& c : cases) {
        const Decoded d = decodeAll(c.bytes, c.kind);
        if (!c.mayOpen) EXPECT_FALSE(d.opened) << c.what;
        EXPECT_LE(d.times.size(), 12u) << c.what;
        // Times never go back and never jump ahead without bound.
        for (std::size_t i = 1; i < d.times.size(); ++i) {
            EXPECT_GE(d.times[i], d.times[i - 1]) << c.what;
            EXPECT_LE(d.times[i] - d.times[i - 1], 5000) << c.what;
        }
    }
}

TEST(MoviePlayback, ShowsThePictureDueOnTheCallersClockDroppingLateOnes) {
    const std::string bytes = test::colourMovie(8);
    SpanSource source("m", bytesOf(bytes));
    MoviePlayback playback;
    ASSERT_TRUE(playback.open(source, MovieKind::MpegSystem, MoviePlayback::Clock::Game));
    FrameScaler scaler;
    std::vector<std::uint32_t> pixels(16 * 12);
    auto shown = [&](const AVFrame* frame) {
        if (!frame) return std::uint32_t(0xFFFFFFFF);
        EXPECT_TRUE(scaler.convert(*frame, pixels.data(), 16 * 4, 16, 12));
        EXPECT_EQ(pixels[0] >> 24, 0xFFu); // opaque
        return pixels[5 * 16 + 7] & 0xFFFFFF;
    };
    // The clock's origin is arbitrary; the first call is the start.
    EXPECT_TRUE(test::nearColour(shown(playback.advance(1000)), test::movieColour(0)));
    EXPECT_EQ(playback.advance(1030), nullptr); // picture 0 is still due
    EXPECT_TRUE(test::nearColour(shown(playback.advance(1040)), test::movieColour(1)));
    // 130 ms later pictures 2 and 3 are late and skipped; 4 is due.
    EXPECT_TRUE(test::nearColour(shown(playback.advance(1170)), test::movieColour(4)));
    EXPECT_EQ(playback.state(), MoviePlayback::State::Playing);
    EXPECT_TRUE(test::nearColour(shown(playback.advance(1280)), test::movieColour(7)));
    // The last picture stays its 40 ms, then the movie has ended.
    EXPECT_EQ(playback.advance(1300), nullptr);
    EXPECT_EQ(playback.state(), MoviePlayback::State::Playing);
    EXPECT_EQ(playback.advance(1320), nullptr);
    EXPECT_EQ(playback.state(), MoviePlayback::State::Ended);
}

TEST(MoviePlayback, TheSoundClockPacesThePicturesAndThenHandsOver) {
    TestMovie m;
    m.frames = 10;
    m.toneAmplitude = 0.5;
    m.toneSeconds = 0.2; // shorter than the 0.4 s of pictures
    const std::string bytes = test::makeMovie(m);
    SpanSource source("m", bytesOf(bytes));
    MoviePlayback playback;
    ASSERT_TRUE(playback.open(source, MovieKind::MpegSystem, MoviePlayback::Clock::Sound));
    MovieAudio* audio = playback.audio();
    ASSERT_NE(audio, nullptr);
    std::vector<std::int32_t> mix(2 * 441 * 10);
    auto pull = [&](int frames) { audio->MixInto(mix.data(), frames, 0); };

    (void)playback.advance(0);
    // The caller's clock runs ahead, but nothing was played: no time passed.
    (void)playback.advance(500);
    EXPECT_EQ(playback.timeMs(), 0);
    EXPECT_GT(audio->BufferedFrames(), 0);
    pull(441 * 9); // 90 ms played
    EXPECT_NE(playback.advance(510), nullptr);
    EXPECT_EQ(playback.timeMs(), 90);
    // The sound plays out (0.2 s and the codec's padding); the caller's clock
    // carries the pictures on from there.
    for (int i = 0; i < 40 && !audio->Drained(); ++i)
        pull(441);
    EXPECT_TRUE(audio->Drained());
    (void)playback.advance(1000);
    const std::int64_t handedOver = playback.timeMs();
    (void)playback.advance(1100);
    EXPECT_EQ(playback.timeMs(), handedOver + 100);
    // The last picture is shown; at the next moment the movie has ended.
    EXPECT_NE(playback.advance(2000), nullptr);
    EXPECT_EQ(playback.advance(2010), nullptr);
    EXPECT_EQ(playback.state(), MoviePlayback::State::Ended);
}

// Sound that comes seconds after the pictures in the stream: the decoder
// must not read ahead to it holding every picture on the way, nor in one
// pass, and the pictures must keep their times while the sound is missing.
TEST(MoviePlayback, ALateSoundKeepsTheQueueAndEachPassBoundedAndThePicturesOnTime) {
    TestMovie m;
    m.frames = 150; // six seconds
    m.toneAmplitude = 0.5;
    m.toneSeconds = 0.5;
    m.toneStart = 4.0;
    const std::string bytes = test::makeMovie(m);
    SpanSource source("m", bytesOf(bytes));
    MoviePlayback playback;
    ASSERT_TRUE(playback.open(source, MovieKind::MpegSystem, MoviePlayback::Clock::Sound));
    // Every look at the work clock finds 10 ms more spent: a pass may read
    // about four packets before its budget is gone.
    std::int64_t workUs = 0;
    playback.setWorkClock([&] { return workUs += 10000; });
    MovieAudio* audio = playback.audio();
    ASSERT_NE(audio, nullptr);
    FrameScaler scaler;
    std::vector<std::uint32_t> pixels(16 * 12);
    std::vector<std::int32_t> mix(2 * 441);

    ASSERT_NE(playback.advance(0), nullptr);
    const std::size_t picture = playback.queueLimit() / MoviePlayback::kQueuePictures;
    ASSERT_GT(picture, 0u);
    EXPECT_LE(playback.queuedBytes(), 5 * picture);

    bool lateSeen = false, soundSeen = false;
    std::int64_t t = 0;
    for (; t < 8000 && playback.state() == MoviePlayback::State::Playing; t += 10) {
        audio->MixInto(mix.data(), 441, 0);
        const AVFrame* frame = playback.advance(t);
        ASSERT_LE(playback.queuedBytes(), playback.queueLimit()) << t;
        if (t < 3500 && playback.soundLate()) lateSeen = true;
        if (t > 4100 && t < 4400 && !playback.soundLate() && audio->BufferedFrames() > 0)
            soundSeen = true;
        // Halfway through each picture's time the one shown is that picture.
        if (frame && t % 40 == 20) {
            ASSERT_TRUE(scaler.convert(*frame, pixels.data(), 16 * 4, 16, 12));
            EXPECT_TRUE(
                test::nearColour(pixels[5 * 16 + 7] & 0xFFFFFF, test::movieColour(int(t / 40))))
                << t;
        }
    }
    EXPECT_TRUE(lateSeen);
    EXPECT_TRUE(soundSeen);
    EXPECT_EQ(playback.state(), MoviePlayback::State::Ended);
    EXPECT_NEAR(double(t), 6000, 100);
}

TEST(MoviePlayback, AMovieWhosePictureCannotFitTheQueueFailsCleanly) {
    const std::string bytes = test::colourMovie(8);
    SpanSource source("m", bytesOf(bytes));
    MoviePlayback playback;
    ASSERT_TRUE(playback.open(source, MovieKind::MpegSystem, MoviePlayback::Clock::Game));
    playback.setMaxQueueBytes(1000); // one 64 x 48 picture needs more
    EXPECT_EQ(playback.advance(0), nullptr);
    EXPECT_EQ(playback.state(), MoviePlayback::State::Failed);
    EXPECT_NE(playback.error().find("too large"), std::string::npos) << playback.error();
    EXPECT_EQ(playback.queuedBytes(), 0u);
}
