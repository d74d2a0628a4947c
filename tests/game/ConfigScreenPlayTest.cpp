// The configuration screen played through the program's own assembly: opened
// from a game (Alt+C) and from the title's SYSTEM button, its controls
// clicked and dragged as a player would, and what OK and Cancel leave in the
// settings, the settings file, the display, the text and the sound.
#include "game/GamePlay.h"
#include "game/RestCheck.h"

#include "core/AppState.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "core/SystemParams.h"
#include "media/font/FontLibrary.h"
#include "media/font/FontList.h"
#include "media/font/GlyphFont.h"
#include "media/sound/SoundFixtures.h"
#include "menus/ConfigScreen.h"
#include "platform/Platform.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

// Plays timed input against a small game built in memory and checks what the configuration screen
// does to the settings, the picture, the trace, the settings file and the recorded sound. The
// game's pictures are flat colours, so a single pixel tells which picture lies there. Most tests
// open the screen at tick 10, send their clicks from tick 100 on, and stop a few ticks before or
// after a click to read the live settings and the pixels together. Times have to be kept in step:
// a click during the fade-in, or a look at the screen before its click was handled, tests
// something else.
constexpr std::uint32_t kPage = 0x203040;
constexpr std::uint32_t kKnob = 0xFF0000;
constexpr std::uint32_t kCheck = 0x00FF00;
constexpr std::uint32_t kSmallCheck = 0x0000FF;
constexpr std::uint32_t kRing = 0xFFFF00;
constexpr std::uint32_t kStage = 0x101010;

// A second of a 16-bit mono square wave: a test sound of known loudness.
std::string testWav(int seconds = 1) {
    const int rate = 22050;
    std::vector<std::uint8_t> data;
    for (int i = 0; i < rate * seconds; ++i) {
        // The sign flips after 50 samples, so a period is 100 samples and the tone 22050 / 100 =
        // 220.5 Hz. With samples of 8000 and -8000 the root mean square is 8000 as well, far above
        // the floor the loudness checks ask for.
        const std::int16_t v = (i / 50) % 2 ? 8000 : -8000;
        // WAV samples are stored low byte first: -8000 is 0xE0C0 and goes out as C0, E0.
        data.push_back(static_cast<std::uint8_t>(v & 0xFF));
        data.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return test::wavBytes(data, 1, rate, 16);
}

// A game whose start script is `script`, with the configuration screen's
// pictures in plain colours (`leaveOut` is not written) and its test sounds.
GameFiles configGame(const std::string& script, const std::string& leaveOut = "") {
    GameFiles files;
    files.script("start.sc", script)
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF000000u | kStage));
    const std::pair<const char*, Surface> pictures[] = {
        {"configBase.png", test::solid(800, 600, 0xFF000000u | kPage)},
        {"knob.png", test::solid(16, 20, 0xFF000000u | kKnob)},
        {"checkmark.png", test::solid(28, 28, 0xFF000000u | kCheck)},
        {"checkmark_small.png", test::solid(18, 18, 0xFF000000u | kSmallCheck)},
        {"circle.png", test::solid(112, 54, 0xFF000000u | kRing)},
    };
    for (const auto& [name, picture] : pictures) {
        if (name == leaveOut) continue;
        // The array is const, so its pictures cannot be moved out; a copy is made that can be
        // handed over.
        Surface copy;
        EXPECT_TRUE(copy.CopyFrom(picture));
        files.picture("sys", name, std::move(copy));
    }
    // Three seconds are 300 ticks, so a test sound started at tick 110 is still playing when its
    // loudness is measured up to tick 200.
    for (const char* name : {"BGMtest.wav", "VOICEtest.wav", "SEtest.wav"})
        if (name != leaveOut) files.file("sys", name, testWav(3));
    return files;
}

const std::string kWaiting = ".stage * dark.png 0 0\n.wait 30000\n";
// Alt+C opens the screen at tick 10; its fade-in is over well before 100.
const std::string kOpen = "10 key Alt+C\n";
// The fade-in takes 64 ticks from the opening at about tick 10, so it ends near tick 74. Clicks
// sent from 100 on find the screen shown, with some ticks to spare.
constexpr std::uint32_t kShown = 100;

// Null both when no overlay is open and when the open one is of another type. The tests ask again
// after running on instead of keeping the pointer, since the screen may have closed in between.
ConfigScreen* configScreen(GamePlay& play) {
    return dynamic_cast<ConfigScreen*>(play.program().scenes().overlay());
}

// These are the program's live settings, not the file's: a change made on the screen can be read
// here before OK, and Cancel has to take it back here.
SystemParams& settings(GamePlay& play) {
    return play.program().settings();
}

std::filesystem::path settingsFile(GamePlay& play) {
    return play.gameDir() / "save" / "sysparams.txt";
}

// The screen's layer at full opacity still blends: each channel may come out
// a step below the picture's.
bool near(std::uint32_t pixel, std::uint32_t colour) {
    // The three colour bytes are compared and the top byte, the alpha, is left out, so the
    // constants above need none. A difference of 2 in a channel still passes, 3 does not.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(a - b) > 2) return false;
    }
    return true;
}

// The first x of a run of `colour` on row y between x0 and x1, and its length.
std::pair<int, int> runOf(GamePlay& play, std::uint32_t colour, int y, int x0, int x1) {
    // Without a match the result is -1 and 0. The length counts the matching pixels of the whole
    // range, adjacent or not, so a second knob on the row would show as a length above 16; x1
    // itself is not looked at.
    int first = -1, length = 0;
    for (int x = x0; x < x1; ++x) {
        if (!near(play.pixel(x, y), colour)) continue;
        if (first < 0) first = x;
        ++length;
    }
    return {first, length};
}

// Root mean square of the recorded mix between two ticks.
double loudness(const std::vector<std::int16_t>& mix, int fromTick, int toTick) {
    // A tick is 441 stereo frames, 10 ms at 44100 Hz, so tick 100 starts at sample 88200. Offsets
    // count from the start of the recording, which is why a test has to start recording before it
    // runs the first tick.
    const std::size_t a = static_cast<std::size_t>(fromTick) * 441 * 2;
    const std::size_t b = std::min(mix.size(), static_cast<std::size_t>(toTick) * 441 * 2);
    double sum = 0;
    for (std::size_t i = a; i < b; ++i)
        sum += double(mix[i]) * mix[i];
    // The end is cut to what was recorded, so a window wholly past it is empty and gives 0 instead
    // of a division by zero.
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

// Input lines "TICK verb args" for a list of verbs, one every `gap` ticks
// from `from`.
std::string every(std::uint32_t from, std::uint32_t gap, const std::vector<std::string>& verbs) {
    // The lines can be put straight after kOpen, as each ends in a newline. With from 100 and gap
    // 10 the verbs fall on ticks 100, 110, 120, so a test finds the tick of verb i by the same
    // sum.
    std::string out;
    for (std::size_t i = 0; i < verbs.size(); ++i)
        out += std::to_string(from + gap * i) + " " + verbs[i] + "\n";
    return out;
}

TEST(ConfigScreenPlay, SlidersTakeTheValueUnderThePointerAndDrawTheKnobThere) {
    // knobX and knobY are the top left corner of the knob's picture, not its middle.
    struct Case {
        int x, y; // where the click lands
        std::function<int(SystemParams&)> value;
        int expected;
        int knobX, knobY;
    };
    auto tbr = [](SystemParams& s) { return s.messageSpeedTBR(); };
    auto bgm = [](SystemParams& s) { return s.volumeBGM(); };
    // The expected knob positions are the left end plus value * 214 / 100, rounded down, with the
    // left end at 26 for the speeds and 550 for the volumes. Speed 30 gives 26 + 64 = 90, volume
    // 18 gives 550 + 38 = 588. On the left a click aims at the middle of the 16 pixel knob: 34 is
    // 26 + 8, value 0.
    const Case cases[] = {
        {34, 100, tbr, 0, 26, 94},
        {141, 100, tbr, 50, 133, 94},
        {248, 100, tbr, 100, 240, 94},
        {20, 100, tbr, 0, 26, 94},     // left of the track: 0
        {261, 100, tbr, 100, 240, 94}, // right of it: 100
        {141, 150, [](SystemParams& s) { return s.messageSpeedRead(); }, 50, 133, 164},
        {100, 240, [](SystemParams& s) { return s.messageSpeedAutoPlay(); }, 30, 90, 238},
        {668, 100, bgm, 50, 657, 99},
        {545, 100, bgm, 0, 550, 99},
        {786, 100, bgm, 100, 764, 99},
        {600, 170, [](SystemParams& s) { return s.volumeVoice(); }, 18, 588, 160},
        {700, 230, [](SystemParams& s) { return s.volumeSE(); }, 64, 686, 222},
    };
    std::vector<std::string> clicks;
    for (const Case& c : cases)
        clicks.push_back("click " + std::to_string(c.x) + " " + std::to_string(c.y));
    GamePlay play(configGame(kWaiting), "start.sc", kOpen + every(kShown, 10, clicks));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("click at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        // Three ticks after click i it has been handled and drawn, and the next one is still seven
        // ticks away.
        play.runUntil(kShown + 10 * static_cast<std::uint32_t>(i) + 3);
        ASSERT_NE(configScreen(play), nullptr) << play.trace();
        EXPECT_EQ(c.value(settings(play)), c.expected);
        // The sliders stand in two columns, and the scan is kept to the column of the one tested,
        // 14 to 264 or 539 to 789, so that a knob at the same height in the other column is not
        // counted.
        const int left = c.knobX < 400 ? 14 : 539;
        // Five rows below the knob's top is well inside its 20 rows. A length of 16 shows the
        // whole width was drawn and that no old knob was left beside it.
        const auto [first, length] = runOf(play, kKnob, c.knobY + 5, left, left + 251);
        EXPECT_EQ(first, c.knobX);
        EXPECT_EQ(length, 16);
    }
}

TEST(ConfigScreenPlay, ValuesOutsideTheRangeInTheFileDrawTheKnobAtTheEnds) {
    GameFiles files = configGame(kWaiting);
    // One value lies below the range, one is the largest 32-bit int, which would overflow if
    // multiplied by the track's 214 pixels before being limited, and one is no number. They are
    // expected at the left end, the right end and the left end.
    files.save["sysparams.txt"] = "messageSpeedTBR\t-20\r\nvolumeBGM\t2147483647\r\n"
                                  "volumeSE\tloud\r\n";
    GamePlay play(files, "start.sc", kOpen);
    play.runUntil(kShown);
    ASSERT_NE(configScreen(play), nullptr) << play.trace();
    // The rows are the knob tops of the three sliders plus 5: 94, 99 and 222 become 99, 104 and
    // 227.
    EXPECT_EQ(runOf(play, kKnob, 99, 14, 265), std::make_pair(26, 16));
    EXPECT_EQ(runOf(play, kKnob, 104, 539, 790), std::make_pair(764, 16));
    EXPECT_EQ(runOf(play, kKnob, 227, 539, 790), std::make_pair(550, 16));
}

TEST(ConfigScreenPlay, DraggingFollowsThePointerAndEndsOffTheSlider) {
    // Pressed at 0 (nothing yet), moved to 50 (the first move takes the
    // value), then onto the next slider: the drag ends there, and the value
    // stays 50 wherever the pointer goes and is released.
    GameFiles files = configGame(kWaiting);
    // 70 is neither the 0 under the press nor the 50 of the first move, so a press that took the
    // value at once would show.
    files.save["sysparams.txt"] = "messageSpeedTBR\t70\r\n";
    GamePlay play(files, "start.sc",
                  kOpen + "100 press 34 100\n101 move 141 100\n102 move 248 130\n"
                          "103 move 248 100\n104 release 248 200\n");
    // Running one tick past an input line gives the program the tick in which it handles that
    // line.
    play.runUntil(100 + 1);
    EXPECT_EQ(settings(play).messageSpeedTBR(), 70);
    EXPECT_EQ(configScreen(play)->dragged(), config::code::kSpeedUnread);
    play.runUntil(101 + 1);
    EXPECT_EQ(settings(play).messageSpeedTBR(), 50);
    EXPECT_EQ(configScreen(play)->dragged(), config::code::kSpeedUnread);
    play.runUntil(102 + 1);
    EXPECT_EQ(configScreen(play)->dragged(), 0);
    play.runUntil(110);
    // Had the drag lived on, the move back to 248 at tick 103 would have made this 100. The
    // reading speed is not in the file, so its 50 is the default, untouched by the pointer passing
    // over that slider.
    EXPECT_EQ(settings(play).messageSpeedTBR(), 50);
    EXPECT_EQ(settings(play).messageSpeedRead(), 50);
    EXPECT_EQ(runOf(play, kKnob, 99, 14, 265).first, 133);
}

TEST(ConfigScreenPlay, EachSwitchAndChoiceTogglesItsSettingAndItsMark) {
    using Get = std::function<bool(GamePlay&)>;
    // The getter keeps its own copy of the member pointer, since it is called long after this
    // helper's parameter is gone. The voice codes below are string literals, so keeping their
    // pointers is fine too.
    auto setting = [](bool (SystemParams::*get)() const) -> Get {
        return [get](GamePlay& p) { return (settings(p).*get)(); };
    };
    auto voice = [](const char* code) -> Get {
        return [code](GamePlay& p) { return settings(p).voiceEnabled(code); };
    };
    struct Case {
        int code, x, y;
        Get on;
        int markX, markY;
        std::uint32_t mark;
    };
    // The clicks run on one open screen, so the order counts. Code 7 comes before 6 and 8 before
    // 9, so that the second of each pair has something to change back. Codes 6 and 7 share one
    // setting and are both judged by the mark of 6.
    const Case cases[] = {
        {7, 190, 556, setting(&SystemParams::playMode), 47, 536, kCheck}, // skip: auto's mark goes
        {6, 85, 556, setting(&SystemParams::playMode), 47, 536, kCheck},
        {8, 400, 65, [](GamePlay& p) { return configScreen(p)->screenChoice() == 1; }, 304, 46,
         kCheck},
        {9, 400, 110, [](GamePlay& p) { return configScreen(p)->screenChoice() == 0; }, 304, 88,
         kCheck},
        {10, 400, 200, setting(&SystemParams::screenEffect), 304, 180, kCheck},
        {11, 400, 240, setting(&SystemParams::animation), 304, 220, kCheck},
        {12, 400, 290, setting(&SystemParams::shadow), 304, 265, kCheck},
        {13, 400, 330, setting(&SystemParams::skipShowing), 304, 313, kCheck},
        {14, 400, 420, setting(&SystemParams::backlogVoicePlayback), 304, 405, kCheck},
        {15, 400, 470, setting(&SystemParams::stopVoiceAtNext), 304, 447, kCheck},
        {16, 400, 560, setting(&SystemParams::progressInBackground), 304, 536, kCheck},
        {20, 740, 75, setting(&SystemParams::muteBGM), 715, 64, kSmallCheck},
        {21, 740, 138, setting(&SystemParams::muteVoice), 715, 123, kSmallCheck},
        {22, 740, 204, setting(&SystemParams::muteSE), 715, 187, kSmallCheck},
        {26, 600, 336, voice("or"), 562, 313, kCheck},
        {27, 600, 380, voice("to"), 562, 359, kCheck},
        {28, 600, 424, voice("sa"), 562, 402, kCheck},
        {29, 600, 464, voice("li"), 562, 443, kCheck},
        {30, 720, 336, voice("fe"), 676, 314, kCheck},
        {31, 720, 380, voice("mi"), 676, 359, kCheck},
        {32, 720, 424, voice("ot"), 676, 401, kCheck},
    };
    std::vector<std::string> clicks;
    for (const Case& c : cases)
        clicks.push_back("click " + std::to_string(c.x) + " " + std::to_string(c.y));
    GamePlay play(configGame(kWaiting), "start.sc", kOpen + every(kShown, 10, clicks));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("control " + std::to_string(c.code));
        // Two ticks before click i the one before it is 8 ticks old and drawn, so this reads the
        // state the click starts from.
        play.runUntil(kShown + 10 * static_cast<std::uint32_t>(i) - 2);
        ASSERT_NE(configScreen(play), nullptr) << play.trace();
        const bool before = c.on(play);
        // A point 2 pixels inside the mark's corner has the mark's colour just when the mark is
        // drawn, so the picture is held against the setting both before and after the click.
        EXPECT_EQ(near(play.pixel(c.markX + 2, c.markY + 2), c.mark), before);
        play.runUntil(kShown + 10 * static_cast<std::uint32_t>(i) + 3);
        // Choices set (6 to 9), switches toggle.
        const bool after = c.on(play);
        // Among the choices 7 alone turns its getter false; the other three make theirs true,
        // whatever it was before.
        if (c.code >= 6 && c.code <= 9)
            EXPECT_EQ(after, c.code == 6 || c.code == 8 || c.code == 9);
        else
            EXPECT_EQ(after, !before);
        EXPECT_EQ(near(play.pixel(c.markX + 2, c.markY + 2), c.mark), after);
    }
    // Nothing is saved before OK.
    EXPECT_FALSE(std::filesystem::exists(settingsFile(play)));
}

TEST(ConfigScreenPlay, ASwitchActsOnlyOnAReleaseOverTheControlPressed) {
    // The first press is on the shadow switch and its release on the one below, skipShowing, so
    // neither may change. The second press leaves the switch and comes back before the release,
    // which still counts as a click on it.
    GamePlay play(configGame(kWaiting), "start.sc",
                  kOpen + "100 press 400 290\n101 release 400 330\n110 press 400 290\n"
                          "111 move 400 330\n112 move 400 290\n113 release 400 290\n");
    play.runUntil(105);
    EXPECT_TRUE(settings(play).shadow());
    EXPECT_TRUE(settings(play).skipShowing());
    play.runUntil(115);
    EXPECT_FALSE(settings(play).shadow());
}

TEST(ConfigScreenPlay, CancelEscAndTheRightButtonRestoreTheFileAndWriteNothing) {
    // An unknown face, an unknown key and values off their defaults make a rewrite visible: the
    // file has to match byte for byte afterwards, which writing the settings out anew would hardly
    // give.
    const std::string file = "fontname\tnone such\r\nmessageSpeedTBR\t70\r\nshadow\t0\r\n"
                             "volumeSE\t40\r\nzzUnknown\tkept\r\n";
    const char* closers[] = {"click 720 530", "key Esc", "rclick 400 300"};
    for (const char* closer : closers) {
        SCOPED_TRACE(closer);
        GameFiles files = configGame(kWaiting);
        files.save["sysparams.txt"] = file;
        GamePlay play(files, "start.sc",
                      kOpen +
                          every(kShown, 5,
                                {"click 248 100", "click 400 290", "click 786 230", "click 740 75",
                                 "click 600 336", "click 228 458", "click 190 556", closer}));
        // The closer is the eighth verb, index 7, at tick 135. At 134 the seven changes are in
        // force and nothing has been taken back, which shows that there was something to restore.
        play.runUntil(kShown + 5 * 7 - 1);
        EXPECT_EQ(settings(play).messageSpeedTBR(), 100);
        EXPECT_TRUE(settings(play).shadow());
        ASSERT_GE(play.runUntilTraced("\toverlay\tclosed\tconfig", 200), 0) << play.trace();
        EXPECT_EQ(play.lines("\tconfig\tcancel").size(), 1u);
        EXPECT_EQ(settings(play).messageSpeedTBR(), 70);
        EXPECT_FALSE(settings(play).shadow());
        EXPECT_EQ(settings(play).volumeSE(), 40);
        EXPECT_FALSE(settings(play).muteBGM());
        EXPECT_TRUE(settings(play).voiceEnabled("or"));
        EXPECT_TRUE(settings(play).playMode());
        EXPECT_EQ(settings(play).fontName(), "none such");
        EXPECT_EQ(test::readFile(settingsFile(play)), file);
        // The screen has gone: the game shows again.
        EXPECT_EQ(play.pixel(400, 300), kStage);
    }
}

TEST(ConfigScreenPlay, DuringTheFadeInKeysDoNothingAndTheRightButtonWaitsForTheScreen) {
    // All three inputs fall inside the fade-in, which starts at about tick 10 and lasts 64 ticks.
    // Enter and the click have to be dropped; the right button is kept until the screen is shown.
    GamePlay play(configGame(kWaiting), "start.sc",
                  kOpen + "20 key Enter\n25 click 400 290\n30 rclick 400 300\n");
    const long closed = play.runUntilTraced("\toverlay\tclosed\tconfig", 400);
    ASSERT_GE(closed, 0) << play.trace();
    // Shown after 64 ticks of fade-in, then cancelled, then 64 of fade-out.
    EXPECT_GE(closed - play.tickOf("\toverlay\topen\tconfig"), 128);
    // One line, and it is the cancel: an Enter taken at tick 20 would have left an ok line here.
    EXPECT_EQ(play.lines("\tconfig\t"), std::vector<std::string>{"config\tcancel"});
    EXPECT_TRUE(settings(play).shadow());
}

TEST(ConfigScreenPlay, OkSavesTheChangesTellsTheTraceAndKeepsTheScreenMode) {
    GamePlay play(configGame(kWaiting), "start.sc",
                  kOpen + every(kShown, 5, {"click 668 100", "click 400 290", "key Enter"}));
    ASSERT_GE(play.runUntilTraced("\toverlay\tclosed\tconfig", 300), 0) << play.trace();
    // The trace names just the settings that changed, and not in the order of the clicks, which
    // set the volume first.
    EXPECT_EQ(play.lines("\tconfig\tok"),
              std::vector<std::string>{"config\tok\tshadow=0\tvolumeBGM=50"});
    const std::string saved = test::readFile(settingsFile(play));
    EXPECT_NE(saved.find("volumeBGM\t50\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("shadow\t0\r\n"), std::string::npos) << saved;
    // The face shown as chosen is stored.
    EXPECT_NE(saved.find("fontname\t" + font::defaultFaceName() + "\r\n"), std::string::npos);
    // No change of the screen mode: the display is not switched.
    EXPECT_TRUE(play.lines("\tscreenMode\t").empty()) << play.trace();
    EXPECT_EQ(play.program().engine().platform->screenMode(), platform::ScreenMode::Window);
}

TEST(ConfigScreenPlay, FullScreenChosenWithOkSwitchesTheDisplay) {
    GamePlay play(configGame(kWaiting), "start.sc",
                  kOpen + "100 click 400 65\n110 move 600 530\n120 move 400 400\n"
                          "130 click 600 530\n");
    play.runUntil(112);
    // The ring shows over OK while the pointer is on it.
    EXPECT_TRUE(near(play.pixel(551, 509), kRing));
    // The two points are 125 pixels apart and the ring is 112 wide, so one ring cannot cover both.
    // This one lies by Cancel, which must not be ringed.
    EXPECT_TRUE(near(play.pixel(676, 509), kPage));
    play.runUntil(122);
    EXPECT_TRUE(near(play.pixel(551, 509), kPage));
    ASSERT_GE(play.runUntilTraced("\toverlay\tclosed\tconfig", 300), 0) << play.trace();
    EXPECT_EQ(play.program().engine().platform->screenMode(), platform::ScreenMode::FullScreen);
    EXPECT_EQ(play.lines("\tscreenMode\t"), std::vector<std::string>{"screenMode\tfull"});
    EXPECT_EQ(settings(play).screenMode(), 1);
    EXPECT_NE(test::readFile(settingsFile(play)).find("screenMode\t1\r\n"), std::string::npos);
}

TEST(ConfigScreenPlay, AModeChangeUnderTheOpenScreenMovesItsMarkAndOkKeepsIt) {
    // Started in full screen; another program takes the focus while the
    // screen is open, which goes back to a window.
    GameFiles files = configGame(kWaiting);
    files.save["sysparams.txt"] = "screenMode\t1\r\n";
    GamePlay play(files, "start.sc", kOpen + "105 deactivate\n110 activate\n130 key Enter\n");
    // Both marks have their left edge at 304 and are 28 pixels wide and high, so 318 and markY +
    // 14 are a mark's middle. Tops of 46 and 88 are full screen and window.
    auto marked = [&](int markY) { return near(play.pixel(318, markY + 14), kCheck); };
    play.runUntil(kShown);
    EXPECT_TRUE(marked(46)) << "full screen is marked";
    EXPECT_FALSE(marked(88));
    play.runUntil(120);
    EXPECT_EQ(play.program().engine().platform->screenMode(), platform::ScreenMode::Window);
    // The game scene hears it and passes it on to the screen above it.
    const std::vector<std::string> heard = play.lines("\tscreenModeHeard\t");
    // The first line is from the start in full screen, before the screen was open, so config is
    // missing there. At the loss of focus the game hears the change before the screen above it
    // does.
    EXPECT_EQ(heard, (std::vector<std::string>{"screenModeHeard\tgame\tfull",
                                               "screenModeHeard\tgame\twindow",
                                               "screenModeHeard\tconfig\twindow"}));
    EXPECT_FALSE(marked(46));
    EXPECT_TRUE(marked(88)) << "window is marked now";
    // OK does not switch back to the mode the screen opened with.
    ASSERT_GE(play.runUntilTraced("\toverlay\tclosed\tconfig", 300), 0) << play.trace();
    // Two switches in all, the start and the focus change. OK adds no third one, which it would if
    // it still went by the mode it opened with.
    EXPECT_EQ(play.lines("\tscreenMode\t"),
              (std::vector<std::string>{"screenMode\tfull", "screenMode\twindow"}));
    EXPECT_EQ(play.program().engine().platform->screenMode(), platform::ScreenMode::Window);
    EXPECT_EQ(settings(play).screenMode(), 0);
    EXPECT_NE(test::readFile(settingsFile(play)).find("screenMode\t0\r\n"), std::string::npos);
}

TEST(ConfigScreenPlay, TheScreenModeCannotBeChosenWhileWindowModeIsUnavailable) {
    GamePlay play(configGame(kWaiting), "start.sc", kOpen + "100 click 400 60\n");
    // Set before the game is run on, so that the flag holds by the time the screen opens at tick
    // 10.
    play.program().engine().state->windowedUnavailable = true;
    play.runUntil(110);
    ASSERT_NE(configScreen(play), nullptr);
    // 0 is window and 1 is full screen. The click on the full screen row leaves the choice and its
    // mark where they were.
    EXPECT_EQ(configScreen(play)->screenChoice(), 0);
    EXPECT_TRUE(near(play.pixel(306, 90), kCheck));
    EXPECT_TRUE(near(play.pixel(306, 48), kPage));
}

TEST(ConfigScreenPlay, TheFontListWrapsAtBothEnds) {
    font::FontLibrary library;
    font::FontList list;
    // Built here in the same way as the screen's list is expected to be, so that an index on the
    // screen can be turned into a face name.
    list.build(library, font::FontPitch::Proportional);
    ASSERT_GE(list.count(), 1);
    const int last = list.count() - 1;
    GameFiles files = configGame(kWaiting);
    files.save["sysparams.txt"] = "fontname\t" + list.name(last) + "\r\n";
    // Starting from the last face, the first click steps forward over the end to 0, the second
    // steps back over the start to the last, and the third moves one further back.
    GamePlay play(
        files, "start.sc",
        kOpen + every(kShown, 5, {"click 228 458", "click 228 420", "click 228 420", "key Enter"}));
    play.runUntil(kShown - 1);
    ASSERT_NE(configScreen(play), nullptr);
    EXPECT_EQ(configScreen(play)->fontIndex(), last);
    play.runUntil(kShown + 2);
    EXPECT_EQ(configScreen(play)->fontIndex(), 0);
    play.runUntil(kShown + 7);
    EXPECT_EQ(configScreen(play)->fontIndex(), last);
    play.runUntil(kShown + 12);
    // Adding count - 1 steps back by one without going below zero: of 5 faces the last is 4 and (4
    // + 4) % 5 = 3. With a single face it stays 0.
    const int chosen = (last + list.count() - 1) % list.count();
    EXPECT_EQ(configScreen(play)->fontIndex(), chosen);
    ASSERT_GE(play.runUntilTraced("\toverlay\tclosed\tconfig", 300), 0) << play.trace();
    EXPECT_EQ(settings(play).fontName(), list.name(chosen));
}

TEST(ConfigScreenPlay, AMusicVolumeChangeIsHeardWhenTheGameResumes) {
    const int rate = 44100;
    GameFiles files = configGame(".stage * dark.png 0 0\n.playBGM m01.ogg 0 0\n.wait 30000\n");
    files.file("bgm", "m01.ogg", test::encodeOgg(test::makeTone(8 * rate, 2, rate), 2, rate));
    // Opened at 200, the screen is shown by about 264; Enter at 310 and 64 ticks of fade-out end
    // near 374. The music lasts 8 seconds, 800 ticks, so it does not run out before the recording
    // ends at 600.
    GamePlay play(files, "start.sc", "200 key Alt+C\n300 click 668 100\n310 key Enter\n");
    // Recording has to start before the first tick, or the ticks given to loudness would point at
    // the wrong samples.
    play.recordAudio();
    play.runUntil(220);
    // The music stops while the screen is open ...
    EXPECT_GE(play.tickOf("\tsound\tstop"), 200) << play.trace();
    ASSERT_GE(play.runUntilTraced("\toverlay\tclosed\tconfig", 300), 0) << play.trace();
    play.runUntil(600);
    const auto mix = play.recordedAudio();
    // ... and comes back at the volume chosen: 50 is half the amplitude.
    const double before = loudness(mix, 100, 190);
    const double screen = loudness(mix, 250, 290);
    const double after = loudness(mix, 450, 590);
    ASSERT_GT(before, 100.0);
    EXPECT_LT(screen, before * 0.01);
    EXPECT_NEAR(after / before, 0.5, 0.08) << play.trace();
}

TEST(ConfigScreenPlay, ATestSoundFollowsItsVolumeKnobAndIgnoresTheMute) {
    // Muted music, then its test sound at volume 100, then the knob dragged
    // to 50 while it plays.
    GamePlay play(configGame(kWaiting), "start.sc",
                  kOpen + "100 click 740 75\n110 click 686 76\n150 press 786 100\n"
                          "151 move 668 100\n");
    play.recordAudio();
    play.runUntil(220);
    const auto mix = play.recordedAudio();
    EXPECT_TRUE(settings(play).muteBGM());
    EXPECT_EQ(settings(play).volumeBGM(), 50);
    // Measured after the test sound starts at 110 and before the press at 150; the second window
    // begins once the move at 151 has set 50. The sound is loud in both although the mute was
    // clicked first.
    const double full = loudness(mix, 115, 148);
    const double half = loudness(mix, 155, 200);
    ASSERT_GT(full, 1000.0);
    EXPECT_NEAR(half / full, 0.5, 0.05);
    // The script plays nothing, so before the test sound is clicked the mix has to be silent.
    EXPECT_LT(loudness(mix, 20, 100), 1.0);
}

// The pictures of the message window.
GameFiles& addWindowPictures(GameFiles& files) {
    files.picture("sys", "msgPanel.png", test::solid(800, 200, 0x80404040u))
        .picture("sys", "pauseAnime.png", test::solid(30, 10, 0xFF00FF00u))
        .picture("sys", "pauseAnimeNextPage.png", test::solid(30, 10, 0xFFFF0000u));
    return files;
}

// Full 800 pixel rows from top up to but not including bottom. Rows 0 to 399 are the stage alone
// and 400 to 599 the strip of the 200 pixel high message panel.
std::vector<std::uint32_t> rows(GamePlay& play, int top, int bottom) {
    std::vector<std::uint32_t> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 800; ++x)
            pixels.push_back(play.pixel(x, y));
    return pixels;
}

TEST(ConfigScreenPlay, AnotherFaceChosenWithOkRedrawsTheShownText) {
    // The next face in the list that is drawn from another font file than
    // the default face.
    font::FontLibrary library;
    font::FontList list;
    list.build(library, font::FontPitch::Proportional);
    // indexOf may give a negative number for a face that is not in the list; the search then
    // starts from the first face.
    const int start = std::max(0, list.indexOf(font::defaultFaceName()));
    int clicks = 0;
    for (int i = 1; i < list.count() && clicks == 0; ++i) {
        // i is the number of clicks needed, as the list wraps: from index 3 of 5 faces, i = 1 is
        // face 4 and i = 2 is face 0. The font files are compared because two names that lead to
        // the same file could draw the same text.
        const int at = (start + i) % list.count();
        if (library.resolve(list.name(at)) != library.resolve(font::defaultFaceName())) clicks = i;
    }
    if (clicks == 0) GTEST_SKIP() << "only one font file for Japanese is installed";

    GameFiles files = configGame(".stage * dark.png 0 0\n.panel 1\n"
                                 ".message 1 * * ABCDEFG\\nKLMNOP\n.wait 1000\n");
    addWindowPictures(files);
    // A step of 100 ticks leaves room for the fade-in after Alt+C at 200, so the first click at
    // 300 finds the screen shown. Enter follows one step after the last click.
    std::vector<std::string> input{"key Alt+C"};
    for (int i = 0; i < clicks; ++i)
        input.push_back("click 228 458");
    input.push_back("key Enter");
    GamePlay play(files, "start.sc", every(200, 100, input));
    play.runUntil(190);
    ASSERT_GE(play.tickOf("\tmessage\t1"), 0) << play.trace();
    const auto stageBefore = rows(play, 0, 400);
    const auto textBefore = rows(play, 400, 600);
    // The limit counts from the current tick, 190. With one click Enter comes at 400 and the
    // fade-out ends near 464, within 190 + 400 = 590.
    ASSERT_GE(play.runUntilTraced("\toverlay\tclosed\tconfig", 100 * (clicks + 3)), 0)
        << play.trace();
    play.runUntil(play.now() + 5);
    // The stage has to come back pixel for pixel, so a difference in the lower rows is the text's
    // and not something the screen left behind.
    EXPECT_EQ(rows(play, 0, 400), stageBefore);
    EXPECT_NE(rows(play, 400, 600), textBefore);
}

TEST(ConfigScreenPlay, AMissingPictureClosesTheScreenAtOnce) {
    GamePlay play(
        configGame(".stage * dark.png 0 0\n.wait 100\n.debug resumed\n.wait 3000\n", "circle.png"),
        "start.sc", kOpen);
    const long closed = play.runUntilTraced("\toverlay\tclosed\tconfig", 100);
    ASSERT_GE(closed, 0) << play.trace();
    // Two ticks leave no room for the fades of 64 ticks each: the screen goes without being shown.
    EXPECT_LE(closed - play.tickOf("\toverlay\topen\tconfig"), 2);
    // The debug line follows a wait of 100 ticks, so its arrival shows that the script ran on
    // after the overlay closed.
    EXPECT_GE(play.runUntilTraced("\t.debug", 300), 0) << play.trace();
    EXPECT_EQ(play.pixel(400, 300), kStage);
}

TEST(ConfigScreenPlay, TheTitlesSystemButtonOpensTheScreenAndReturnsToTheTitle) {
    GameFiles files = configGame(kWaiting);
    files.picture("sys", "topmenu.png", test::solid(800, 600, 0xFF336699u));
    for (const char* name : {"mainmenuNewGame.png", "mainmenuLoadGame.png", "mainmenuSystem.png",
                             "mainmenuMemories.png", "mainmenuExit.png"})
        files.picture("sys", name, test::solid(220, 42, 0xFFFFFFFFu));
    GamePlay play(files, "", "150 click 690 150\n600 key Esc\n");
    ASSERT_GE(play.runUntilTraced("\toverlay\topen\tconfig", 500), 0) << play.trace();
    // Stops ten ticks before Esc, with the fades past, so the middle of the picture must be the
    // screen's page and not the title's own colour.
    play.runUntil(590);
    EXPECT_TRUE(near(play.pixel(400, 300), kPage));
    ASSERT_GE(play.runUntilTraced("\toverlay\tclosed\tconfig", 200), 0) << play.trace();
    EXPECT_GE(play.runUntilTraced("\tscene\ttitle", 300, 2), 0) << play.trace();
}

} // namespace

TEST(ConfigScreenPlay, TheScreenBetweenItsFadesLetsTheLoopRestUntilInput) {
    GamePlay play(configGame(".stage * dark.png 0 0\n.message 1 * * Hello\n.wait 30000\n"), "start.sc",
                  kOpen);
    play.runUntil(kShown + 5);
    ASSERT_NE(configScreen(play), nullptr) << play.trace();
    // With nothing moving the loop is expected to sleep up to 20 ticks at a time, and no picture
    // may change meanwhile. A screen that asked to be redrawn while idle would cut the rests
    // short.
    const test::Rests rests = test::restAsTheLoopDoes(play, play.now() + 100);
    EXPECT_EQ(rests.longest, 20u) << "the screen kept the loop awake";
    EXPECT_EQ(rests.changes, 0);
    // Esc fades it out, at every tick.
    play.act("key Esc");
    play.runUntil(play.now() + 2);
    // While the fade-out runs the rest drops to one tick, so that no step of the fade is slept
    // through.
    EXPECT_EQ(play.program().restTicks(), 1u);
}


TEST(ConfigScreenPlay, AltEnterSwitchesTheModeAndLeavesTheScreenOpen) {
    // As the keys come from a keyboard: Alt first, then Enter; let go in
    // either order.
    for (const char* release :
         {"102 keyup Alt+Enter\n103 keyup Alt\n", "102 keyup Alt\n103 keyup Enter\n"}) {
        // In the second order Alt goes up first, so Enter's release arrives as a plain Enter. It
        // must not be taken as OK.
        SCOPED_TRACE(release);
        GamePlay play(configGame(kWaiting), "start.sc",
                      kOpen + "100 keydown Alt\n101 keydown Alt+Enter\n" + release);
        play.runUntil(150);
        EXPECT_EQ(play.program().engine().platform->screenMode(), platform::ScreenMode::FullScreen);
        EXPECT_EQ(play.lines("\tscreenMode\t"), std::vector<std::string>{"screenMode\tfull"});
        ASSERT_NE(configScreen(play), nullptr) << play.trace();
        // By tick 150 a fade-out would still be running, so the open screen alone proves little;
        // the missing ok and cancel lines show that no closing has begun.
        EXPECT_TRUE(play.lines("\tconfig\tok").empty());
        EXPECT_TRUE(play.lines("\tconfig\tcancel").empty());
    }
}
