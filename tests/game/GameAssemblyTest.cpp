// Small games played through the program's own assembly (the Program on the
// headless platform, driven as quilla-run drives it): the waits, clicks and
// commands where the stage, the text, the sound and the saves meet.
#include "game/GamePlay.h"

#include "core/Scene.h"
#include "media/picture/PngCodec.h"
#include "media/sound/SoundFixtures.h"
#include "script/GameSound.h"
#include "core/SceneManager.h"
#include "save/SaveFile.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

// Every pixel of the big background names its own place.
std::uint32_t placeColour(int x, int y) {
    return (static_cast<std::uint32_t>(y) << 12) | static_cast<std::uint32_t>(x);
}

Surface placePicture(int width, int height) {
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = 0xFF000000u | placeColour(x, y);
    return s;
}

constexpr std::uint32_t kCut = 0x2040A0;
constexpr std::uint32_t kDark = 0x202020;
constexpr std::uint32_t kLight = 0xE0E0E0;

// A game whose start script is `script`, with a 1600x1200 background whose
// pixels name their place, a cut-in picture and two plain backgrounds.
GameFiles stageGame(const std::string& script) {
    GameFiles files;
    files.script("start.sc", script)
        .picture("bg", "big.png", placePicture(1600, 1200))
        .picture("bg", "cut.png", test::solid(800, 600, 0xFF000000u | kCut))
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF000000u | kDark))
        .picture("bg", "light.png", test::solid(800, 600, 0xFF000000u | kLight));
    return files;
}

GameScene* gameScene(GamePlay& play) {
    return dynamic_cast<GameScene*>(play.program().scenes().current());
}

const std::string kBig = ".stage * big.png 0 0\n";
const std::string kTransitionBegun = "\tstage\ttransition\t";
const std::string kTransitionEnded = "\tstage\ttransition-end";

// --- waits that hold the script -------------------------------------------------

TEST(GameAssembly, CameraAndRotationWaitsHoldTheScriptUntilTheyEnd) {
    struct Case {
        const char* name;
        std::string script;
        const char* from; // the command the wait is measured from
        std::string input;
        long atLeast, atMost; // ticks from `from` to the ".debug" after the wait
        int x, y;             // a screen point and the background place it shows then
        int placeX, placeY;
    };
    const std::string rotate = kBig + ".rotateBG start 400 300 400 300 0 90 1 300\n";
    const Case cases[] = {
        {"a 300-tick scroll then .endScroll 0", kBig + ".vscroll 300 10\n.endScroll 0\n",
         "\t.vscroll", "", 295, 306, 0, 0, 0, 300},
        {"a 300-tick rotation then its wait", rotate + ".rotateBG wait\n", "\t.rotateBG", "",
         295, 306, 410, 300, 400, 310},
        {"a click ends the rotation on its end angle", rotate + ".rotateBG wait\n",
         "\t.rotateBG", "150 click 400 300\n", 88, 96, 410, 300, 400, 310},
        {"a scroll at speed 0 ends at once on its target", kBig + ".vscroll 300 0\n.endScroll 0\n",
         "\t.vscroll", "", 0, 3, 0, 0, 0, 300},
        {"a scroll whose start is beyond its target ends at once",
         ".stage * big.png 0 400\n.vscroll 300 10\n.endScroll 0\n", "\t.vscroll", "", 0, 3, 0, 0,
         0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePlay play(stageGame(c.script + ".debug after\n.wait 3000\n"), "start.sc", c.input);
        ASSERT_GE(play.runUntilTraced("\t.debug", 2000), 0) << play.trace();
        const long waited = play.tickOf("\t.debug") - play.tickOf(c.from);
        EXPECT_GE(waited, c.atLeast);
        EXPECT_LE(waited, c.atMost);
        play.runUntil(play.now() + 3);
        EXPECT_EQ(play.pixel(c.x, c.y), placeColour(c.placeX, c.placeY));
    }
}

TEST(GameAssembly, TheOldPictureOfATransitionLeavesOutTheNewSecondForegroundsAnimation) {
    // The second foreground part carries an eye (green) at (500, 300): it
    // belongs to the new picture only, so it fades in with it.
    GameFiles files = stageGame(".stage * dark.png 0 0\n.wait 5\n"
                                ".stage clear.png+anim.png dark.png 0 0\n.wait 1000\n");
    files.picture("bg", "clear.png", test::solid(800, 600, 0))
        .picture("bg", "anim.png", test::solid(1000, 700, 0))
        .file("bg", "anim.ani",
              test::AniWriter().frame("eyes " + test::kEyeOpen, 4, 4, 500, 300, 0xFF00FF00u).bytes());
    GamePlay play(files);
    const long begun = play.runUntilTraced(kTransitionBegun, 500, 2);
    ASSERT_GE(begun, 0) << play.trace();
    play.runUntil(static_cast<std::uint32_t>(begun) + 6);
    EXPECT_LT((play.pixel(501, 301) >> 8) & 0xFF, 0x80u) << std::hex << play.pixel(501, 301);
    ASSERT_GE(play.runUntilTraced(kTransitionEnded, 500, 2), 0);
    play.runUntil(play.now() + 2);
    EXPECT_GE((play.pixel(501, 301) >> 8) & 0xFF, 0xFEu) << std::hex << play.pixel(501, 301);
}

TEST(GameAssembly, TheSecondForegroundsAnimationSwaysWithIt) {
    // The swaying second part: a blue mark painted at (520, 300) and its eye
    // (green) at (500, 300); wherever the sway takes the part, the eye stays
    // 20 pixels left of the mark.
    Surface anim = test::solid(1000, 700, 0);
    for (int y = 300; y < 304; ++y)
        for (int x = 520; x < 524; ++x)
            anim.row32(y)[x] = 0xFF0000FFu;
    GameFiles files = stageGame(".stage clear.png+anim.png dark.png 0 0\n"
                                ".effect WScroll3 big.png 100 100 10\n.wait 1000\n");
    files.picture("bg", "clear.png", test::solid(800, 600, 0))
        .picture("bg", "anim.png", std::move(anim))
        .file("bg", "anim.ani",
              test::AniWriter().frame("eyes " + test::kEyeOpen, 4, 4, 500, 300, 0xFF00FF00u).bytes());
    GamePlay play(files);
    const long begun = play.runUntilTraced("\t.effect");
    ASSERT_GE(begun, 0) << play.trace();
    play.runUntil(static_cast<std::uint32_t>(begun) + 30);
    int markX = -1, markY = -1;
    for (int y = 0; y < 600 && markX < 0; ++y)
        for (int x = 0; x < 800; ++x)
            if (const std::uint32_t p = play.pixel(x, y); (p & 0xFF) >= 0xF0 && p >> 8 == 0) {
                markX = x;
                markY = y;
                break;
            }
    ASSERT_GE(markX, 0) << "the mark is not on screen";
    EXPECT_NE(std::pair(markX, markY), std::pair(520, 300)) << "the part did not sway";
    EXPECT_GE((play.pixel(markX - 20, markY) >> 8) & 0xFF, 0xFEu)
        << std::hex << play.pixel(markX - 20, markY);
}

TEST(GameAssembly, StartingOrChainingAScriptClearsTheCutins) {
    GamePlay play(stageGame(kBig + ".cutin load cut.png\n.cutin present cut.png\n.wait 10\n"
                                   ".debug\n.wait 10\n.chain next.sc\n")
                      .script("next.sc", ".wait 1000\n"));
    ASSERT_GE(play.runUntilTraced("\t.debug"), 0) << play.trace();
    play.runUntil(play.now() + 2);
    // The opaque cut-in covers the stage (blending may round by one).
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((play.pixel(400, 300) >> shift) & 0xFF),
                    static_cast<int>((kCut >> shift) & 0xFF), 1);
    ASSERT_GE(play.runUntilTraced("\tchain\tnext.sc"), 0) << play.trace();
    play.runUntil(play.now() + 3);
    EXPECT_EQ(play.pixel(400, 300), placeColour(400, 300));
}

TEST(GameAssembly, TheScrollingPanoramaRunsBothWays) {
    // Each column of the panorama names itself; SPEED 10 is a column a tick.
    for (const int speed : {10, -10}) {
        Surface wide;
        ASSERT_TRUE(wide.Create(1000, 600, 32));
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1000; ++x)
                wide.row32(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(x);
        SCOPED_TRACE(speed);
        GameFiles files = stageGame(".stage * dark.png 0 0\n.effect WScroll wide.png:900 100 " +
                                    std::to_string(speed) + " -1\n.wait 1000\n");
        files.picture("bg", "wide.png", std::move(wide));
        GamePlay play(files);
        const long begun = play.runUntilTraced("\t.effect");
        ASSERT_GE(begun, 0) << play.trace();
        play.runUntil(static_cast<std::uint32_t>(begun) + 150);
        const int column = static_cast<int>(play.pixel(0, 0));
        // The layer is drawn every effect interval (10 ticks), so the window
        // may be up to that many columns behind.
        const int expected = ((900 + speed / 10 * 150) % 1000 + 1000) % 1000;
        EXPECT_NEAR(column, expected, 10);
    }
}

TEST(GameAssembly, BlowingSnowIsBornAcrossTheWholeScreen) {
    // Flakes blown from the left start anywhere on the screen, the right
    // edge included, not only where they could have blown to.
    GameFiles files = stageGame(".stage * dark.png 0 0\n.effect Snow2H flake 200 5\n.wait 1000\n");
    for (const char* name : {"flakeS.png", "flakeM.png", "flakeL.png"})
        files.picture("sys", name, test::solid(4, 4, 0xFFFFFFFFu));
    GamePlay play(files);
    const long begun = play.runUntilTraced("\t.effect");
    ASSERT_GE(begun, 0) << play.trace();
    // A flake moves at most about a pixel a tick: in 100 ticks none born
    // left of 600 gets to the right edge.
    play.runUntil(static_cast<std::uint32_t>(begun) + 100);
    int right = 0, left = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (play.pixel(x, y) != kDark) ++(x >= 750 ? right : left);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

// --- the menus' commands ----------------------------------------------------------

TEST(GameAssembly, ACommandFromTheMenusFinishesATransitionOrAScrollFirst) {
    // Alt+H hides the message panel: a command given by name.
    {
        GamePlay play(stageGame(".stage * dark.png 0 0\n.wait 2\n.stage * light.png 0 0\n"
                                ".wait 3000\n"),
                      "start.sc", "100 key Alt+H\n");
        play.runUntil(110);
        const long key = play.tickOf("\tcommand\t32784");
        ASSERT_GE(key, 0) << play.trace();
        ASSERT_GE(play.tickOf(kTransitionBegun, 1), 0) << play.trace();
        ASSERT_LT(play.tickOf(kTransitionBegun, 1), key) << "the transition had not begun";
        const long ended = play.tickOf(kTransitionEnded, 1);
        ASSERT_GE(ended, 0) << play.trace();
        EXPECT_LE(ended, key + 1);
        EXPECT_EQ(play.pixel(400, 300), kLight);
    }
    {
        GamePlay play(stageGame(kBig + ".hscroll 500 1\n.wait 3000\n"), "start.sc",
                      "100 key Alt+H\n");
        play.runUntil(104);
        EXPECT_EQ(play.pixel(0, 0), placeColour(500, 0));
    }
}

TEST(GameAssembly, AutoSkipAndHideAreRefusedWhileAnOverlayIsOpen) {
    GamePlay play(stageGame(kBig + ".wait 3000\n"), "start.sc",
                  "50 key Alt+S\n60 key Alt+A\n70 key Alt+K\n");
    play.runUntil(80);
    ASSERT_GE(play.tickOf("\toverlay\topen"), 0) << play.trace();
    ASSERT_LT(play.tickOf("\toverlay\tclosed"), 0) << "the save screen closed by itself";
    ASSERT_GE(play.tickOf("\tcommand\t32783"), 0);
    GameScene* scene = gameScene(play);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->runtime()->playMode(), PlayMode::Normal);
}

TEST(GameAssembly, TheConfigCommandStopsAutoPlayAndOpensTheScreen) {
    // The game has no configuration pictures: the screen closes at once.
    GamePlay play(stageGame(kBig + ".wait 3000\n"), "start.sc", "50 key Alt+A\n60 key Alt+C\n");
    play.runUntil(70);
    ASSERT_GE(play.tickOf("\tcommand\t32781"), 0) << play.trace();
    EXPECT_GE(play.tickOf("\toverlay\topen\tconfig"), 0) << play.trace();
    EXPECT_GE(play.tickOf("\toverlay\tclosed\tconfig"), 0) << play.trace();
    EXPECT_EQ(gameScene(play)->runtime()->playMode(), PlayMode::Normal);
}

// --- voices -------------------------------------------------------------------------

TEST(GameAssembly, StoppingTheVoiceShutsTheSpeakersMouthAtOnce) {
    // A standing picture whose whole face is its mouth: red closed, green
    // half open, blue open; the speaker "Mika" drives the part "aMika".
    const std::string closed = "\x95\xC2\x82\xB6\x8C\xFB", half = "\x92\x86\x8C\xFB",
                      open = "\x8A\x4A\x82\xAB\x8C\xFB";
    auto frame = [](const std::string& header, std::uint32_t argb) {
        std::string e = header + '\0';
        for (int v : {200, 600, 32, 0, 0}) {
            e += static_cast<char>(v & 0xFF);
            e += static_cast<char>((v >> 8) & 0xFF);
        }
        for (int i = 0; i < 200 * 600; ++i)
            for (int b = 0; b < 4; ++b)
                e += static_cast<char>((argb >> (8 * b)) & 0xFF);
        return e;
    };
    std::string ani = std::string("\x00\x01\x03\x00", 4) + std::string(4, '\0');
    ani += frame("aMika " + closed, 0xFFFF0000u) + frame("aMika " + half, 0xFF00FF00u) +
           frame("aMika " + open, 0xFF0000FFu);
    const int rate = 44100;
    GameFiles files = stageGame(".stage * dark.png 0 0 girl.png 400\n"
                                ".message 1 mk0001.ogg Mika Hello\n.wait 1000\n");
    files.picture("st", "girl.png", test::solid(200, 600, 0xFF808080u))
        .file("st", "girl.ani", ani)
        .file("voice", "mk0001.ogg",
              test::encodeOgg(test::makeTone(3 * rate, 1, rate), 1, rate));
    GamePlay play(files, "start.sc", "150 click 400 300\n");
    play.program().settings().setStopVoiceAtNext(true);
    play.runUntil(149);
    ASSERT_GE(play.tickOf("\tmessage\t1"), 0) << play.trace();
    ASSERT_GE(play.tickOf("\tsound\tstart\t0\tmk0001.ogg"), 0) << play.trace();
    // Speaking: half open or open (the frame is blended, so a channel may
    // round to 0xFE).
    const std::uint32_t speaking = play.pixel(400, 300);
    EXPECT_LT(speaking & 0xFF0000u, 0x10000u) << std::hex << speaking;
    // The click at the end wait stops the voice; the mouth shuts in that
    // same pass instead of closing over the following ones.
    const long advanced = play.runUntilTraced("\t.wait", 100);
    ASSERT_GE(advanced, 0) << play.trace();
    EXPECT_GE(play.tickOf("\tsound\tstop"), 0) << play.trace();
    EXPECT_GE(play.pixel(400, 300) & 0xFF0000u, 0xFE0000u) << std::hex << play.pixel(400, 300);
    EXPECT_EQ(play.pixel(400, 300) & 0xFFFFu, 0u);
}

// --- the message window -----------------------------------------------------------

// The pictures of the message window and its buttons, in the system archive.
GameFiles& addWindowPictures(GameFiles& files) {
    files.picture("sys", "msgPanel.png", test::solid(800, 200, 0x80404040u))
        .picture("sys", "fullPanel.png", test::solid(800, 600, 0xC0000000u))
        .picture("sys", "pauseAnime.png", test::solid(30, 10, 0xFF00FF00u))
        .picture("sys", "pauseAnimeNextPage.png", test::solid(30, 10, 0xFFFF0000u));
    return files;
}

// The screen's text area: where the message window draws its text.
std::vector<std::uint32_t> textArea(GamePlay& play) {
    std::vector<std::uint32_t> pixels;
    for (int y = 400; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
            pixels.push_back(play.pixel(x, y));
    return pixels;
}

TEST(GameAssembly, TextSettingsChangedWhileAMessageIsShownRedrawItsText) {
    // The message as a game started without the shadow shows it, and the same
    // message after the shadow was switched off while it was on screen.
    const std::string script = ".stage * dark.png 0 0\n.panel 1\n"
                               ".message 1 * * ABCDEFG\\#FF0000HIJ\\nKLMNOP\n.wait 1000\n";
    GameFiles files = stageGame(script);
    addWindowPictures(files);
    GamePlay plain(files);
    plain.program().settings().setShadow(false);
    GamePlay changed(files);
    plain.runUntil(300);
    changed.runUntil(250);
    const auto shadowed = textArea(changed);
    changed.program().settings().setShadow(false);
    changed.program().scenes().current()->onTextSettingsChanged();
    changed.runUntil(300);
    ASSERT_GE(changed.tickOf("\tmessage\t1"), 0) << changed.trace();
    const auto redrawn = textArea(changed);
    EXPECT_NE(redrawn, shadowed);
    EXPECT_EQ(redrawn, textArea(plain));
}

TEST(GameAssembly, HidingThePanelDuringAStyleCrossFadeHidesTheNewStyleToo) {
    GameFiles files = stageGame(".stage * dark.png 0 0\n.panel 1\n.wait 20\n.panel 2\n"
                                ".wait 1000\n");
    addWindowPictures(files);
    GamePlay play(files);
    ASSERT_GE(play.runUntilTraced("\t.panel", 500, 2), 0) << play.trace();
    play.runUntil(play.now() + 3);
    play.program().scenes().current()->systemCommand("hideMessage");
    play.runUntil(play.now() + 60);
    // Neither style darkens the stage once the fade is over.
    EXPECT_EQ(play.pixel(400, 100), kDark);
    EXPECT_EQ(play.pixel(400, 550), kDark);
}

TEST(GameAssembly, ClosingAnOverlayPlaysTheRecordedSoundsAgain) {
    const int rate = 44100;
    GameFiles files = stageGame(kBig + ".playBGM m01.ogg\n.wait 3000\n");
    files.file("bgm", "m01.ogg", test::encodeOgg(test::makeTone(rate, 2, rate), 2, rate));
    GamePlay play(files, "start.sc", "100 key Alt+S\n400 key Esc\n");
    play.runUntil(120);
    ASSERT_GE(play.tickOf("\toverlay\topen"), 0) << play.trace();
    const auto started = play.lines("\tsound\tstart").size();
    ASSERT_GE(started, 1u) << play.trace();
    // The music stops while the overlay is open, as the configuration screen
    // stops it, while the game's record still names it.
    auto& sounds = dynamic_cast<SoundHost&>(gameScene(play)->runtime()->hooks()).gameSound();
    sounds.stopMusic();
    ASSERT_EQ(sounds.record().music, "m01.ogg");
    ASSERT_GE(play.runUntilTraced("\toverlay\tclosed", 500), 0) << play.trace();
    play.runUntil(play.now() + 2);
    EXPECT_EQ(play.lines("\tsound\tstart").size(), started + 1) << play.trace();
    EXPECT_NE(play.trace().rfind("m01.ogg"), std::string::npos);
}

TEST(GameAssembly, MusicVolumesAtTheEndsOfTheIntRangePlayWithoutOverflow) {
    // The settings' base volume and the script's percentage multiply; both
    // are outside input, so the product must not leave the int range.
    const int rate = 44100;
    GameFiles files = stageGame(".playBGM m01.ogg 0 0 2147483647\n.wait 50\n"
                                ".playBGM m01.ogg[100,0] 0 0 -2147483648\n.wait 50\n"
                                ".playBGM m01.ogg 0 0 100\n.debug\n.wait 3000\n");
    files.file("bgm", "m01.ogg", test::encodeOgg(test::makeTone(rate, 2, rate), 2, rate));
    files.save["sysparams.txt"] = "volumeBGM\t2000000000\n";
    GamePlay play(files);
    ASSERT_GE(play.runUntilTraced("\t.debug"), 0) << play.trace();
    EXPECT_GE(play.tickOf("\tsound\tstart"), 0) << play.trace();
    auto& sounds = dynamic_cast<SoundHost&>(gameScene(play)->runtime()->hooks()).gameSound();
    EXPECT_EQ(sounds.record().music, "m01.ogg");
}

TEST(GameAssembly, AFailedAutomaticSaveIsTriedAgainAtTheNextMessage) {
    // Every third command may save; the automatic slot cannot be written (a
    // folder stands in its place), so each message start tries again instead
    // of waiting for a whole new cycle.
    GameFiles files = stageGame(".wait 1\n.wait 1\n.wait 1\n.message 1 * * one\n"
                                ".message 2 * * two\n.message 3 * * three\n");
    files.save["sysparams.txt"] = "autoSaveCycle\t3\n";
    GamePlay play(files, "start.sc", "200 advance\n300 advance\n");
    const auto slot = saveFilePath(play.program().engine().saveDirectory, 0);
    std::filesystem::create_directories(slot / "in the way");
    play.runUntil(400);
    ASSERT_GE(play.tickOf("\tmessage\t3"), 0) << play.trace();
    EXPECT_EQ(play.lines("cannot save").size(), 3u) << play.trace();
    EXPECT_TRUE(std::filesystem::is_directory(slot));
}

TEST(GameAssembly, StandsAtTheEndsOfTheIntRangeAreSimplyOffTheScreen) {
    GameFiles files = stageGame(".stage * dark.png 0 0 girl.png 2147483647 girl.png "
                                "-2147483648,2147483647 girl.png 400,-2147483648\n"
                                ".wait 5\n.debug\n.wait 1000\n");
    files.picture("st", "girl.png", test::solid(200, 600, 0xFF808080u));
    GamePlay play(files);
    ASSERT_GE(play.runUntilTraced("\t.debug", 500), 0) << play.trace();
    EXPECT_EQ(play.pixel(10, 300), kDark);
    EXPECT_EQ(play.pixel(790, 300), kDark);
}

TEST(GameAssembly, TheProgramSweepsUpWhatAKilledSaveLeftBehind) {
    GameFiles files = stageGame(kBig + ".wait 1000\n");
    files.save = {{"quil0001.sav.new4242-0", "half a save"},
                  {"system.dat.tmp4242-7", "half a file"},
                  {"notes.txt", "the player's own"}};
    GamePlay play(files);
    play.runUntil(5);
    const auto& dir = play.program().engine().saveDirectory;
    EXPECT_FALSE(std::filesystem::exists(dir / "quil0001.sav.new4242-0"));
    EXPECT_FALSE(std::filesystem::exists(dir / "system.dat.tmp4242-7"));
    EXPECT_TRUE(std::filesystem::exists(dir / "notes.txt"));
}

TEST(GameAssembly, StartUpCompletesASavePairAKillLeftBetweenItsRenames) {
    // The new save went in, its thumbnail still waits under its staging
    // name and the old one lies aside: the program puts the new thumbnail
    // beside the new save before the player sees the slot.
    test::TempDir scratch;
    const Surface oldPicture = test::solid(kThumbnailWidth, kThumbnailHeight, 0xFF101010u);
    const Surface newPicture = test::solid(kThumbnailWidth, kThumbnailHeight, 0xFFF0F0F0u);
    ASSERT_TRUE(writeSave(scratch / "new.sav", scratch / "new.png", SaveHeader{"new", 0},
                          "<begin variables>\n<end variables>\n", &newPicture));
    ASSERT_TRUE(SaveAsPng(oldPicture, scratch / "old.png"));
    GameFiles files = stageGame(kBig + ".wait 1000\n");
    files.save = {{"quil0012.sav", test::readFile(scratch / "new.sav")},
                  {"quil0012.png.new4242-1", test::readFile(scratch / "new.png")},
                  {"quil0012.png.old4242-3", test::readFile(scratch / "old.png")}};
    GamePlay play(files);
    play.runUntil(5);
    const auto& dir = play.program().engine().saveDirectory;
    EXPECT_EQ(test::readFile(dir / "quil0012.png"), test::readFile(scratch / "new.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "quil0012.png.new4242-1"));
    EXPECT_FALSE(std::filesystem::exists(dir / "quil0012.png.old4242-3"));
}

// --- loose files ----------------------------------------------------------------

TEST(GameAssembly, LooseFilesReplaceTheArchivesEntriesInAPlayedGame) {
    // The archive's script shows the dark picture; the author's loose copy
    // shows a loose picture that is in no archive, read as a plain PNG.
    test::TempDir loose;
    std::filesystem::create_directories(loose.path() / "scr");
    std::filesystem::create_directories(loose.path() / "bg");
    test::writeFile(loose.path() / "scr" / "start.sc", ".stage * edited.png 0 0\n.wait 1000\n");
    ASSERT_TRUE(SaveAsPng(test::solid(800, 600, 0xFF30C060u), loose.path() / "bg" / "edited.png"));
    const GameFiles files = stageGame(".stage * dark.png 0 0\n.wait 1000\n");

    GamePlay archived(files);
    archived.runUntil(100);
    EXPECT_EQ(archived.pixel(400, 300), kDark);

    GamePlay edited(files, "start.sc", "", loose.path());
    edited.runUntil(100);
    EXPECT_NE(edited.trace().find("\tstage\tedited.png"), std::string::npos) << edited.trace();
    EXPECT_EQ(edited.pixel(400, 300), 0x30C060u);
}

// --- saves ------------------------------------------------------------------------

TEST(GameAssembly, TheFirstStageAfterALoadRunsItsTransition) {
    GamePlay play(stageGame(".stage * dark.png 0 0\n.wait 200\n.debug\n"
                            ".stage * light.png 0 0\n.wait 3000\n"),
                  "start.sc", "100 key Alt+Q\n");
    ASSERT_GE(play.runUntilTraced("\tsave\t"), 0) << play.trace();
    play.runUntil(play.now() + 300);
    const auto file = saveFilePath(play.program().engine().saveDirectory, 1);
    ASSERT_TRUE(std::filesystem::exists(file)) << play.trace();
    const int before = static_cast<int>(play.lines(kTransitionBegun).size());
    ASSERT_TRUE(gameScene(play)->loadFromFile(file.string()));
    // The load itself shows the saved stage at once...
    play.runUntil(play.now() + 1);
    EXPECT_EQ(play.pixel(400, 300), kDark);
    EXPECT_EQ(static_cast<int>(play.lines(kTransitionBegun).size()), before);
    // ...and the next stage change goes through its transition.
    const long begun = play.runUntilTraced("\tcmd\t3\t.stage", 400, 2);
    ASSERT_GE(begun, 0) << play.trace();
    EXPECT_EQ(play.tickOf(kTransitionBegun, before), begun) << play.trace();
    play.runUntil(static_cast<std::uint32_t>(begun) + 20);
    const std::uint32_t mid = play.pixel(400, 300) & 0xFF;
    EXPECT_GT(mid, kDark & 0xFF);
    EXPECT_LT(mid, kLight & 0xFF);
}

// The save's body as lines, and a save written from such lines.
std::vector<std::string> saveLines(const std::filesystem::path& file, SaveHeader& header) {
    SaveFileReader reader;
    EXPECT_TRUE(reader.open(file));
    header = reader.header();
    std::vector<std::string> lines;
    while (auto line = reader.nextLine())
        lines.push_back(*line);
    return lines;
}

TEST(GameAssembly, TheExtraListOfALoadedGameTravelsIntoItsNextSaveAsItCame) {
    GamePlay play(stageGame(".stage * dark.png 0 0\n.wait 3000\n"), "start.sc", "100 key Alt+Q\n");
    ASSERT_GE(play.runUntilTraced("\tsave\t"), 0) << play.trace();
    const auto dir = play.program().engine().saveDirectory;
    SaveHeader header;
    std::vector<std::string> lines = saveLines(saveFilePath(dir, 1), header);
    ASSERT_FALSE(lines.empty());
    // Out of key order, one key twice: nothing may sort or merge them.
    const std::vector<std::string> extras = {"!chL_0\t9\tnine", "!chL_1\t3\tthree",
                                             "!chL_2\t3\tagain"};
    lines.insert(lines.begin() + 1, extras.begin(), extras.end());
    std::string body;
    for (const auto& line : lines)
        body += line + '\n';
    const auto edited = saveFilePath(dir, 50);
    ASSERT_TRUE(writeSave(edited, thumbnailPath(dir, 50), header, body, nullptr));
    ASSERT_TRUE(gameScene(play)->loadFromFile(edited.string()));
    play.runUntil(play.now() + 20);

    Scene::SaveRequest request;
    request.file = saveFilePath(dir, 51).string();
    request.thumbnailFile = thumbnailPath(dir, 51).string();
    ASSERT_TRUE(gameScene(play)->saveToFile(request));
    std::vector<std::string> saved;
    for (const auto& line : saveLines(request.file, header))
        if (line.rfind("!chL_", 0) == 0) saved.push_back(line);
    EXPECT_EQ(saved, extras);
}

TEST(GameAssembly, AChoiceAutoSaveWithNoEarlierMessageResumesAtTheChoice) {
    GameFiles files = stageGame(".debug\n.wait 5\n.select one:L1 two:L2\n.wait 3000\n"
                                "*L1\n.wait 3000\n*L2\n.wait 3000\n");
    for (const char* name : {"SelectBlur.png", "SelectFocus.png", "SelectActive.png"})
        files.picture("sys", name, test::solid(400, 40, 0xFF303030u));
    GamePlay play(files);
    ASSERT_GE(play.runUntilTraced("\tsave\t"), 0) << play.trace();
    const auto file = saveFilePath(play.program().engine().saveDirectory, 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(play.lines("\t.debug").size(), 1u);
    ASSERT_TRUE(gameScene(play)->loadFromFile(file.string()));
    play.runUntil(play.now() + 20);
    // The script resumed at the choice, not at its top.
    EXPECT_EQ(play.lines("\t.debug").size(), 1u) << play.trace();
    EXPECT_EQ(gameScene(play)->runtime()->state(), RunState::ChoiceWait);
}

} // namespace
