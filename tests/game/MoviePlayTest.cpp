// Movies played through the program's own assembly: `.movie` and `.movie2`
// from the movie archive, the skip rules of the player's keys and buttons,
// "movieInterrupted", the pictures on the screen at known times, the sound in
// the mix, and damaged movies that end with a trace line while the script
// goes on.
#include "game/GamePlay.h"

#include "app/QuestionBox.h"
#include "media/movie/MovieFixtures.h"
#include "media/picture/PngCodec.h"
#include "media/sound/SoundFixtures.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace quilla;
using demo::MovieContainer;
using test::GameFiles;
using test::GamePlay;
using test::TestMovie;

namespace {

constexpr std::uint32_t kStageColour = 0x406080;
const std::string kMovieStart = "\tmovie\tstart\t";
const std::string kMovieEnd = "\tmovie\tend\t";

// Two seconds of pictures, no sound (50 pictures at 25 a second).
const std::string& twoSeconds() {
    static const std::string movie = test::colourMovie(50);
    return movie;
}

// A game whose start script shows a plain stage, waits 20 ticks, runs
// `movieLine`, then sets "after" so the trace shows the script went on.
GameFiles movieGame(const std::string& movieLine, const std::string& entry = "m.mpg",
                    const std::string& bytes = twoSeconds()) {
    GameFiles files;
    files
        .script("start.sc", ".stage * plain.png 0 0\n.set movieInterrupted = 7\n.wait 20\n" +
                                movieLine + "\n.set after = 1\n.wait 1000\n")
        .picture("bg", "plain.png", test::solid(800, 600, 0xFF000000u | kStageColour))
        .file("mov", entry, bytes);
    return files;
}

long movieStart(GamePlay& play) {
    return play.runUntilTraced(kMovieStart);
}

} // namespace

// --- the skip rules -----------------------------------------------------------

TEST(MoviePlay, KeysAndButtonsSkipAsTheMovieAllows) {
    struct Case {
        const char* what;
        const char* skippable;
        std::string input; // ticks well inside the two-second movie (it starts at about 21)
        const char* outcome;
        bool interruptedSet;
    };
    const Case cases[] = {
        {"no input: played to the end", "1", "", "played", false},
        {"a key pressed and released", "1", "80 key Enter", "interrupted", true},
        {"a left click", "1", "80 click 400 300", "interrupted", true},
        {"a right click", "1", "80 rclick 400 300", "interrupted", true},
        {"a key held from before, released during", "1", "5 keydown Space\n80 keyup Space",
         "played", false},
        {"not skippable: keys and clicks", "0", "60 key Enter\n70 click 400 300\n80 rclick 10 10",
         "played", false},
        {"not skippable: Backspace still ends it", "0", "80 key Backspace", "interrupted", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GamePlay play(movieGame(std::string(".movie 0 m.mpg 800 600 ") + c.skippable), "start.sc",
                      c.input);
        const long start = movieStart(play);
        ASSERT_GT(start, 0);
        const long end = play.runUntilTraced(kMovieEnd);
        ASSERT_GT(end, 0) << play.trace();
        EXPECT_EQ(play.lines(kMovieEnd).front(), std::string("movie\tend\tm.mpg\t") + c.outcome);
        if (std::string(c.outcome) == "played")
            EXPECT_NEAR(end - start, 200, 3);
        else // the input of tick 80 is handled in that tick's pass
            EXPECT_EQ(end, 81);
        // The variable is deleted when the movie starts and set to 1 by a skip.
        const auto vars = play.lines("\tmovieInterrupted\t");
        ASSERT_GE(vars.size(), 2u);
        EXPECT_EQ(vars[1], "var\tgame\tmovieInterrupted\t");
        EXPECT_EQ(vars.back(), c.interruptedSet ? "var\tgame\tmovieInterrupted\t1"
                                                : "var\tgame\tmovieInterrupted\t");
        // The script goes on after the movie, not before.
        EXPECT_GT(play.runUntilTraced("\tafter\t1", 50), end - 1);
        EXPECT_EQ(play.platform().minimised(),
                  std::string(c.input).find("Backspace") != std::string::npos);
    }
}

TEST(MoviePlay, CapitalsInTheExtensionPlayAndBothContainersPlay) {
    for (const auto& [entry, container] :
         {std::pair{std::string("OP.MPG"), MovieContainer::MpegSystem},
          std::pair{std::string("Clip.Avi"), MovieContainer::Avi}}) {
        GamePlay play(
            movieGame(".movie 0 " + entry + " 800 600 1", entry, test::colourMovie(10, container)));
        ASSERT_GT(play.runUntilTraced(kMovieEnd), 0);
        EXPECT_EQ(play.lines(kMovieEnd).front(), "movie\tend\t" + entry + "\tplayed");
    }
}

TEST(MoviePlay, TheCursorIsHiddenDuringTheMovieOnlyWhenTheSettingsAskForItAndNotUnderAQuestion) {
    for (const bool control : {false, true}) {
        SCOPED_TRACE(control ? "cursorControl 1" : "cursorControl 0");
        GameFiles files = movieGame(".movie 0 m.mpg 800 600 1");
        files.save["sysparams.txt"] = std::string("cursorControl\t") + (control ? "1" : "0") + "\n";
        GamePlay play(files);
        ASSERT_GT(movieStart(play), 0);
        play.runUntil(play.now() + 20);
        EXPECT_EQ(play.platform().cursorVisible(), !control);
        // The exit question over the movie wants the pointer.
        play.act("close");
        play.runUntil(play.now() + 2);
        EXPECT_TRUE(play.platform().cursorVisible());
        play.act("key N");
        play.runUntil(play.now() + 2);
        EXPECT_EQ(play.platform().cursorVisible(), !control);
        ASSERT_GT(play.runUntilTraced(kMovieEnd), 0);
        EXPECT_TRUE(play.platform().cursorVisible());
    }
}

// --- pictures -----------------------------------------------------------------

TEST(MoviePlay, ThePictureDueIsOnScreenInItsPlaceAndTheGameComesBackAfter) {
    // 400 x 300 with no place given: centred at (200, 150). Three seconds,
    // longer than the main loop's two-second repaint period.
    GamePlay play(movieGame(".movie 0 m.mpg 400 300 1", "m.mpg", test::colourMovie(75)));
    const long start = movieStart(play);
    ASSERT_GT(start, 0);
    play.platform().clearPresentations();
    for (int picture : {0, 3, 10, 27}) {
        // Picture n is due 40 ms (4 ticks) after picture n - 1.
        play.runUntil(static_cast<std::uint32_t>(start + 4 * picture + 2));
        SCOPED_TRACE(picture);
        EXPECT_TRUE(test::nearColour(play.pixel(400, 300), test::movieColour(picture)))
            << std::hex << play.pixel(400, 300);
        EXPECT_TRUE(test::nearColour(play.pixel(205, 155), test::movieColour(picture)));
        EXPECT_TRUE(test::nearColour(play.pixel(594, 444), test::movieColour(picture)));
        // Outside the picture the game stays as it was.
        EXPECT_EQ(play.pixel(199, 300), kStageColour);
        EXPECT_EQ(play.pixel(400, 450), kStageColour);
    }
    play.runUntil(static_cast<std::uint32_t>(start + 295));
    // While it plays only the movie's pictures are presented: no periodic
    // repaint, no composing over them.
    ASSERT_FALSE(play.platform().presentations().empty());
    for (const auto& shown : play.platform().presentations()) {
        EXPECT_FALSE(shown.full);
        for (const Rect& r : shown.rects)
            EXPECT_EQ(r, (Rect{200, 150, 600, 450}));
    }
    ASSERT_GT(play.runUntilTraced(kMovieEnd), 0);
    // The whole screen is rendered again at once.
    EXPECT_EQ(play.pixel(400, 300), kStageColour);
    EXPECT_TRUE(play.platform().presentations().back().full);
}

TEST(MoviePlay, MissingSizesAndPlacesTakeTheirDefaults) {
    // "*" and text that is no number: 800 x 600, centred at (0, 0); a place
    // that is no number is 0.
    for (const char* line : {".movie 0 m.mpg * * 1 * *", ".movie 0 m.mpg wide tall 1",
                             ".movie 0 m.mpg 400 300 1 x y"}) {
        SCOPED_TRACE(line);
        GamePlay play(movieGame(line));
        const long start = movieStart(play);
        play.runUntil(static_cast<std::uint32_t>(start + 4 * 2 + 2));
        const bool small = std::string(line).ends_with("x y");
        EXPECT_TRUE(test::nearColour(play.pixel(2, 2), test::movieColour(2)));
        EXPECT_TRUE(test::nearColour(play.pixel(397, 297), test::movieColour(2)));
        EXPECT_EQ(test::nearColour(play.pixel(797, 597), test::movieColour(2)), !small);
    }
}

TEST(MoviePlay, APictureReachingPastTheEdgesIsClipped) {
    GamePlay play(movieGame(".movie 0 m.mpg 800 600 1 300 400"));
    const long start = movieStart(play);
    play.runUntil(static_cast<std::uint32_t>(start + 4 * 5 + 2));
    EXPECT_TRUE(test::nearColour(play.pixel(310, 590), test::movieColour(5)));
    EXPECT_TRUE(test::nearColour(play.pixel(790, 400), test::movieColour(5)));
    EXPECT_EQ(play.pixel(290, 500), kStageColour);
    EXPECT_EQ(play.pixel(500, 390), kStageColour);
}

// --- sound --------------------------------------------------------------------

namespace {

// The root mean square of the left channel over ticks [from, to) of a
// recording that began at tick `origin`.
double rms(const std::vector<std::int16_t>& samples, long origin, long from, long to) {
    double sum = 0;
    long n = 0;
    for (long f = (from - origin) * 441; f < (to - origin) * 441; ++f, ++n) {
        if (2 * static_cast<std::size_t>(f) >= samples.size()) break;
        const double v = samples[2 * static_cast<std::size_t>(f)];
        sum += v * v;
    }
    return n ? std::sqrt(sum / double(n)) : -1;
}

} // namespace

TEST(MoviePlay, TheMoviesSoundIsInTheMixAtTheMusicVolumeAndSilentWhenMuted) {
    TestMovie m;
    m.frames = 50;
    m.toneAmplitude = 0.5;
    const std::string movie = test::makeMovie(m);
    const double full = 0.5 * 32767 / std::sqrt(2.0);
    const struct {
        const char* settings;
        double expected;
    } cases[] = {
        {"", full},
        {"volumeBGM\t50\n", full / 2}, // V[50] is -6.02 dB
        {"muteBGM\t1\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        GameFiles files = movieGame(".movie 0 m.mpg 800 600 1", "m.mpg", movie);
        files.save["sysparams.txt"] = c.settings;
        GamePlay play(files);
        play.recordAudio();
        const long origin = static_cast<long>(play.now());
        const long start = movieStart(play);
        const long end = play.runUntilTraced(kMovieEnd);
        ASSERT_GT(end, 0);
        // The sound paces the pictures: two seconds of it.
        EXPECT_NEAR(end - start, 200, 5);
        const auto samples = play.recordedAudio();
        EXPECT_NEAR(rms(samples, origin, start + 20, start + 180), c.expected, full * 0.08);
        // Nothing is left playing after the movie.
        EXPECT_LT(rms(samples, origin, end + 2, end + 20), 1.0);
    }
}

TEST(MoviePlay, AMovieWhoseSoundComesLateKeepsItsPicturesOnTime) {
    // Six seconds of pictures; the only sound, half a second of it, comes
    // four seconds in. The pictures play on the clock meanwhile.
    TestMovie m;
    m.frames = 150;
    m.toneAmplitude = 0.5;
    m.toneSeconds = 0.5;
    m.toneStart = 4.0;
    GamePlay play(movieGame(".movie 0 m.mpg 800 600 1", "m.mpg", test::makeMovie(m)));
    const long start = movieStart(play);
    ASSERT_GT(start, 0);
    for (int picture : {0, 10, 50, 90, 140}) {
        play.runUntil(static_cast<std::uint32_t>(start + 4 * picture + 2));
        SCOPED_TRACE(picture);
        EXPECT_TRUE(test::nearColour(play.pixel(400, 300), test::movieColour(picture)))
            << std::hex << play.pixel(400, 300);
    }
    const long end = play.runUntilTraced(kMovieEnd);
    EXPECT_EQ(play.lines(kMovieEnd).front(), "movie\tend\tm.mpg\tplayed");
    EXPECT_NEAR(end - start, 600, 5);
}

// --- the game around the movie ------------------------------------------------

TEST(MoviePlay, TheGameMakesWayMusicStopsTheAutomaticSaveIsMadeAndMovie2PlaysItsTrack) {
    const std::string music = test::encodeOgg(test::makeTone(44100 * 4, 2, 44100), 2, 44100);
    const std::string track = test::encodeOgg(test::makeTone(44100 * 4, 2, 44100, 2.0), 2, 44100);
    GameFiles files = movieGame(".movie2 m.mpg 800 600 track.ogg 44100 2 1");
    files.scripts["start.sc"] = ".playBGM music.ogg\n" + files.scripts["start.sc"];
    files.file("bgm", "music.ogg", music).file("bgm", "track.ogg", track);
    GamePlay play(files);
    const long start = movieStart(play);
    ASSERT_GT(start, 0);
    // Music stopped, the automatic save made, then the track starts with
    // the movie.
    EXPECT_GE(play.tickOf("\tsound\tstop\t"), 0);
    EXPECT_LE(play.tickOf("\tsound\tstop\t"), start);
    EXPECT_EQ(play.tickOf("\tsave\t"), start);
    EXPECT_EQ(play.tickOf("\tsound\tstart\t", 1), start);
    EXPECT_NE(play.lines("\tsound\tstart\t").at(1).find("track.ogg"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(play.gameDir() / "save" / "quil0000.sav"));
    // The movie (two seconds) ends before its four-second track: the track
    // stops with it.
    const long end = play.runUntilTraced(kMovieEnd);
    EXPECT_NEAR(end - start, 200, 3);
    ASSERT_EQ(play.lines("\tsound\tstop\t").size(), 2u);
    EXPECT_EQ(play.tickOf("\tsound\tstop\t", 1), end);
    EXPECT_NE(play.lines("\tsound\tstop\t").back().find("track.ogg"), std::string::npos);
}

TEST(MoviePlay, BadMoviesEndWithATraceLineAndTheScriptGoesOn) {
    TestMovie m;
    m.frames = 25;
    m.toneAmplitude = 0.3;
    const std::string good = test::makeMovie(m);
    std::string flipped = good;
    for (std::size_t i = 3000; i < flipped.size(); i += 61)
        flipped[i] = static_cast<char>(flipped[i] ^ 0xA5);
    TestMovie soundOnly = m;
    soundOnly.container = MovieContainer::Avi;
    soundOnly.video = false;
    const struct {
        const char* what;
        std::string line;
        std::string entry;
        std::string bytes;
        bool mayPlay; // damage the decoder can live with
    } cases[] = {
        {"a name that is no movie", ".movie 0 m.wmv 800 600 1", "m.wmv", good, false},
        {"not in the archive", ".movie 0 gone.mpg 800 600 1", "m.mpg", good, false},
        {"no video stream", ".movie 0 m.avi 800 600 1", "m.avi", test::makeMovie(soundOnly), false},
        {"not a movie at all", ".movie 0 m.mpg 800 600 1", "m.mpg", std::string(20000, '\x01'),
         false},
        {"an absurd picture size", ".movie 0 m.mpg 100000 600 1", "m.mpg", good, false},
        // Sizes and places at the ends of the int range: nothing to draw, and
        // no arithmetic on them may overflow (the movie plays unseen).
        {"the least sizes, centred", ".movie 0 m.mpg -2147483648 -2147483648 1 -1 -1", "m.mpg",
         good, true},
        {"the farthest place", ".movie 0 m.mpg 800 600 1 2147483647 2147483647", "m.mpg", good,
         true},
        {"truncated", ".movie 0 m.mpg 800 600 1", "m.mpg", good.substr(0, good.size() / 2), true},
        {"damaged bytes", ".movie 0 m.mpg 800 600 1", "m.mpg", flipped, true},
        {"too few arguments", ".movie 0 m.mpg 800", "m.mpg", good, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GamePlay play(movieGame(c.line, c.entry, c.bytes));
        ASSERT_GT(play.runUntilTraced("\tafter\t1", 600), 0) << play.trace();
        const auto ends = play.lines(kMovieEnd);
        if (std::string(c.what) == "too few arguments") {
            EXPECT_TRUE(ends.empty());
            continue;
        }
        ASSERT_EQ(ends.size(), 1u);
        const bool failed = ends[0].ends_with("\tfailed");
        EXPECT_TRUE(failed || (c.mayPlay && ends[0].ends_with("\tplayed"))) << ends[0];
        // A movie that never started leaves the variable as it was.
        if (!c.mayPlay) {
            EXPECT_EQ(play.lines("\tmovieInterrupted\t").back(), "var\tgame\tmovieInterrupted\t7");
        }
        // The game screen is back.
        EXPECT_EQ(play.pixel(400, 300), kStageColour);
    }
}

TEST(MoviePlay, TheExitQuestionShowsOverThePlayingMovieAndTakesThePlayersKeysAndClicks) {
    struct Case {
        const char* what;
        const char* skippable;
        std::string answer; // input, or "click Yes" / "click No" on the box's button
        bool closes;
    };
    const Case cases[] = {
        {"N in a skippable movie", "1", "key N", false},
        {"Esc in a movie that cannot be skipped", "0", "key Esc", false},
        {"Enter takes the default, No", "1", "key Enter", false},
        {"a click on No", "1", "click No", false},
        {"Y", "1", "key Y", true},
        {"a click on Yes", "0", "click Yes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GamePlay play(movieGame(std::string(".movie 0 m.mpg 800 600 ") + c.skippable));
        const long start = movieStart(play);
        ASSERT_GT(start, 0);
        play.runUntil(static_cast<std::uint32_t>(start + 40));
        play.act("close");
        play.runUntil(static_cast<std::uint32_t>(start + 42));
        const QuestionBox* box = play.program().window().questions().current();
        ASSERT_NE(box, nullptr);
        const Rect r = box->boxRect();
        // The box is on the screen over the movie, which plays on around it.
        auto boxShown = [&] {
            for (int y = r.top; y < r.bottom; y += 7)
                for (int x = r.left; x < r.right; x += 11)
                    if (play.pixel(x, y) !=
                        (box->surface()->GetPixelRaw(x - r.left, y - r.top) & 0xFFFFFF))
                        return false;
            return true;
        };
        EXPECT_TRUE(boxShown());
        EXPECT_TRUE(test::nearColour(play.pixel(20, 20), test::movieColour(10)));
        play.runUntil(static_cast<std::uint32_t>(start + 82));
        EXPECT_TRUE(boxShown());
        EXPECT_TRUE(test::nearColour(play.pixel(20, 20), test::movieColour(20)));
        EXPECT_TRUE(play.lines(kMovieEnd).empty());

        if (c.answer.starts_with("click")) {
            const auto wanted =
                c.answer == "click Yes" ? QuestionBox::Answer::Yes : QuestionBox::Answer::No;
            for (int i = 0; i < box->buttonCount(); ++i)
                if (box->buttonAnswer(i) == wanted) {
                    const Rect b = box->buttonRect(i);
                    play.act("click " + std::to_string((b.left + b.right) / 2) + " " +
                             std::to_string((b.top + b.bottom) / 2));
                }
        } else {
            play.act(c.answer);
        }
        play.runUntil(static_cast<std::uint32_t>(start + 86));
        const std::string word = c.closes ? "yes" : "no";
        EXPECT_EQ(play.lines("\tbox\t"), std::vector<std::string>{"box\t114\t" + word});
        if (c.closes) {
            EXPECT_TRUE(play.ended());
            EXPECT_EQ(play.lines(kMovieEnd),
                      std::vector<std::string>{"movie\tend\tm.mpg\tstopped"});
            continue;
        }
        // No: the box is gone, the movie shows where it was, and it plays to
        // its end as if nothing had happened.
        EXPECT_EQ(play.program().window().questions().current(), nullptr);
        EXPECT_TRUE(test::nearColour(play.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2),
                                     test::movieColour(21)));
        const long end = play.runUntilTraced(kMovieEnd);
        EXPECT_EQ(play.lines(kMovieEnd).front(), "movie\tend\tm.mpg\tplayed");
        EXPECT_NEAR(end - start, 200, 3);
        EXPECT_EQ(play.lines("\tmovieInterrupted\t").back(), "var\tgame\tmovieInterrupted\t");
        EXPECT_FALSE(play.ended());
    }
}

TEST(MoviePlay, AcceleratorsAltAndF12DoTheirCommandDuringAMovieAndNeverSkipIt) {
    struct Case {
        const char* what;
        std::string input; // at tick 120, well inside the movie (it starts at about 80)
    };
    const Case cases[] = {
        {"Alt+Enter", "120 key Alt+Enter"},
        {"Alt+Enter, Alt let go first",
         "120 keydown Alt\n120 keydown Alt+Enter\n121 keyup Alt\n122 keyup Enter"},
        {"Alt+C", "120 keydown Alt\n120 key Alt+C\n121 keyup Alt"},
        {"Alt+S", "120 key Alt+S"},
        {"Ctrl+Shift+Alt+M", "120 key Ctrl+Shift+Alt+M"},
        {"Alt alone", "120 key Alt"},
        {"F12", "120 key F12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GamePlay play(movieGame(".movie 0 m.mpg 800 600 1"), "start.sc", c.input);
        const long start = movieStart(play);
        ASSERT_GT(start, 0);
        const long end = play.runUntilTraced(kMovieEnd);
        EXPECT_EQ(play.lines(kMovieEnd).front(), "movie\tend\tm.mpg\tplayed");
        EXPECT_NEAR(end - start, 200, 3);
        EXPECT_EQ(play.lines("\tmovieInterrupted\t").back(), "var\tgame\tmovieInterrupted\t");
        // The game's commands wait for the movie as for an overlay: no
        // screen, no question, no other screen mode.
        EXPECT_TRUE(play.lines("\toverlay\t").empty()) << play.trace();
        EXPECT_TRUE(play.lines("\tbox\t").empty());
        EXPECT_EQ(play.program().engine().platform->screenMode(), platform::ScreenMode::Window);
        if (std::string(c.what) != "F12") continue;
        // The shot is the movie's picture of that moment.
        ASSERT_EQ(play.lines("\tscreenshot\t").size(), 1u);
        const long shotTick = play.tickOf("\tscreenshot\t");
        EXPECT_NEAR(shotTick, 120, 1);
        const auto folder = play.gameDir() / "save" / "screenshots";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            Surface shot;
            ASSERT_TRUE(DecodePngBytes(shot, test::readFile(entry.path()), AlphaMode::Keep));
            const int picture = static_cast<int>(shotTick - start) / 4;
            EXPECT_TRUE(test::nearColour(shot.GetPixelRaw(400, 300) & 0xFFFFFF,
                                         test::movieColour(picture)));
        }
    }
}
