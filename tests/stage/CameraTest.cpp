// The camera played through the game scene: scrolls of the background
// window, shakes, rotations and cut-ins, checked by the window position and
// the pixels on the main layer and the screen.
#include "media/display/DisplayDevice.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "script/ScriptSource.h"
#include "stage/Stage.h"
#include "stage/StageGame.h"

#include "StageFixture.h"
#include "StageGameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quilla;
using test::countOf;
using test::solid;
using test::StageGamePlay;

namespace {

// Every pixel of the big background names its own place.
std::uint32_t placeColour(int x, int y) {
    // x takes bits 0 to 11 and y bits 12 to 23, so the two never mix while both stay below 4096.
    // Place (500, 400) gives 0xFF1901F4, and the shake tests read it back with & 0xFFF and >> 12.
    return 0xFF000000u | (static_cast<std::uint32_t>(y) << 12) | static_cast<std::uint32_t>(x);
}

// 1600 by 1200 is twice the 800 by 600 window each way, so window origins from (0, 0) to (800,
// 600) lie wholly inside the picture.
Surface bigBackground() {
    Surface s;
    EXPECT_TRUE(s.Create(1600, 1200, 32));
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            s.row32(y)[x] = placeColour(x, y);
    return s;
}

StageGamePlay::Pictures cameraPictures() {
    StageGamePlay::Pictures pictures;
    pictures["bg"].emplace_back("big.png", bigBackground());
    pictures["bg"].emplace_back("cut.png", solid(800, 600, 0xFF2040A0u));
    return pictures;
}

// Plays a script over the pictures above. `background` is a second copy of big.png from which a
// test can work out the pixels it expects without asking the stage.
struct CameraGame : StageGamePlay {
    Surface background = bigBackground();

    explicit CameraGame(const std::string& script) : StageGamePlay(script, cameraPictures()) {}

    Camera& camera() { return stage().camera(); }
    // Reads the stage's own main buffer, which a shake of the presented screen leaves alone.
    std::uint32_t mainPixel(int x, int y) {
        return stage().buffers().frontSurface(StageBuffers::Pair::Main).GetPixelRaw(x, y);
    }
    // Composes the layers into a fresh surface on each call, so that what lies above the main
    // layer, such as a cut-in, is seen too.
    std::uint32_t composed(int x, int y) {
        Surface shot;
        EXPECT_TRUE(shot.Create(800, 600, 32));
        f.layers.ComposeAll(shot, AnimationLayers::Include, SnapshotLayers::Skip);
        return shot.GetPixelRaw(x, y);
    }
    // The window on the main layer sits at (x, y) of the background.
    void expectWindowAt(int x, int y) {
        // Two opposite corners pin both the origin and the scale. The far one needs x <= 800 and y
        // <= 600, since placeColour does not wrap at the picture's edge.
        EXPECT_EQ(mainPixel(0, 0), placeColour(x, y));
        EXPECT_EQ(mainPixel(799, 599), placeColour(x + 799, y + 599));
    }
};

// Ends in a newline, so a test can append its next command directly. The window starts at (0, 0).
const std::string kStage = ".stage * big.png 0 0\n";

TEST(Camera, ScrollsAgainstTheirSpeedOrToWhereTheyAreEndAtOnce) {
    struct Case {
        const char* line;
        int x, y;
    };
    // The first case asks for row 300 from row 0 at a negative speed, which would lead away from
    // it; the next two name the place the window already has; the last has speed 0.
    for (const Case& c : {Case{".vscroll 300 -10", 0, 300}, Case{".scroll 0 0", 0, 0},
                          Case{".scrollFG 0 0 5", 0, 0}, Case{".hscroll 40 0", 40, 0}}) {
        SCOPED_TRACE(c.line);
        CameraGame g(kStage + c.line + "\n.wait 1000\n");
        const std::string line = c.line;
        g.until("\t" + line.substr(0, line.find(' ')));
        // The command ran in this pass; the first drawn pass ends it.
        EXPECT_TRUE(g.camera().running());
        g.pass();
        EXPECT_FALSE(g.camera().running());
        EXPECT_EQ(g.stage().bgX(), c.x);
        EXPECT_EQ(g.stage().bgY(), c.y);
        g.expectWindowAt(c.x, c.y);
    }
}

TEST(Camera, ScrollWaitHoldsTheScriptUntilTheScrollReachesItsTarget) {
    CameraGame g(kStage + ".hscroll 200 10\n.endScroll 0\n.debug after\n.wait 1000\n");
    const std::uint32_t start = g.until("\t.hscroll");
    g.until("\t.endScroll");
    EXPECT_EQ(g.stageGame->record().bgX, 200); // a save stores the target
    bool sawMiddle = false;
    // The limit is twice the 200 ticks the scroll needs, so a wait that never ends fails the
    // checks below instead of hanging the test.
    while (countOf(g.f.traced, "\t.debug") == 0 && g.f.clock.now() < start + 400) {
        g.pass();
        const int x = g.stage().bgX();
        // Both ends are left out: only a place strictly between them shows that the window
        // travelled and did not jump.
        if (x > 0 && x < 200) {
            sawMiddle = true;
            // One column a tick, drawn every other tick.
            EXPECT_LE(x, static_cast<int>(g.f.clock.now() - start));
            EXPECT_GE(x, static_cast<int>(g.f.clock.now() - start) - 2);
            g.expectWindowAt(x, 0);
        }
    }
    EXPECT_TRUE(sawMiddle);
    EXPECT_EQ(g.runtime().state(), RunState::Ready);
    // 200 columns at one a tick take 200 ticks; the three ticks above that leave room for drawing
    // every other tick and for the script to go on.
    EXPECT_GE(g.f.clock.now() - start, 200u);
    EXPECT_LE(g.f.clock.now() - start, 203u);
    EXPECT_EQ(g.stage().bgX(), 200);
    g.expectWindowAt(200, 0);
}

TEST(Camera, EasedScrollWithNegativeEaseMovesFastFirstAndEndsOnTime) {
    CameraGame g(kStage + ".scrollAcc 800 400 -200\n.wait 1000\n");
    const std::uint32_t start = g.until("\t.scrollAcc");
    while (g.f.clock.now() < start + 50)
        g.pass();
    // Quarter of the time: 1 - 0.75^2 = 44% of the way.
    EXPECT_GE(g.stage().bgX(), 330);
    // The exact place after 50 of 200 ticks is 800 * 0.4375 = 350, so that is the ceiling. The
    // floor of 330 allows for a drawing about three ticks old (331.8 at tick 47).
    EXPECT_LE(g.stage().bgX(), 350);
    // The target is twice as far in x as in y, and both axes share one easing curve, so y stays at
    // half of x.
    EXPECT_EQ(g.stage().bgY(), g.stage().bgX() / 2);
    while (g.f.clock.now() < start + 199)
        g.pass();
    // One tick before the end the curve stands at 799.98. The check below it holds only if the
    // place is cut to a whole column; rounded to the nearest it would already be 800.
    EXPECT_TRUE(g.camera().running());
    EXPECT_LT(g.stage().bgX(), 800);
    while (g.camera().running() && g.f.clock.now() < start + 210)
        g.pass();
    EXPECT_FALSE(g.camera().running());
    EXPECT_EQ(g.stage().bgX(), 800);
    EXPECT_EQ(g.stage().bgY(), 400);
    g.expectWindowAt(800, 400);
}

TEST(Camera, ScrollsTowardTheEndsOfTheIntRangeHeadThatWay) {
    // From (40, 22) neither end of the int range is an int's distance away.
    for (const std::string line : {".scrollAcc -2147483648 2147483647 100",
                                   ".scroll -2147483648 2147483647 5"}) {
        SCOPED_TRACE(line);
        // Starting at column 40 matters: the way to -2147483648 is then -2147483688, which a
        // 32-bit int cannot hold. Wrapped, it would become +2147483608 and send the window right.
        // From column 0 the distance would still fit.
        CameraGame g(".stage * big.png 40 22\n" + line + "\n.wait 1000\n");
        g.until("\t" + line.substr(0, line.find(' ')));
        for (int i = 0; i < 20; ++i)
            g.pass();
        EXPECT_TRUE(g.camera().running());
        EXPECT_LT(g.stage().bgX(), 40);
        EXPECT_GT(g.stage().bgY(), 22);
    }
}

TEST(Camera, EndRequestAndClickJumpToTheTargetUnlessWindIgnoresClicks) {
    enum class How { EndScroll, Click, ClickWithWind };
    for (How how : {How::EndScroll, How::Click, How::ClickWithWind}) {
        SCOPED_TRACE(static_cast<int>(how));
        CameraGame g(kStage + ".hscroll 500 10\n" +
                     (how == How::EndScroll ? ".endScroll t\n" : "") + ".wait 1000\n");
        if (how == How::ClickWithWind) g.f.systemVariables.Set("Wind", "1");
        g.until("\t.wait");
        // Holds for `.endScroll t` as well: the command only asks for the end, and the camera
        // carries it out in a later pass.
        EXPECT_TRUE(g.camera().running());
        if (how != How::EndScroll) {
            // Click returns true with wind too, so its result does not tell whether the scroll was
            // ended; the position below does.
            EXPECT_TRUE(g.runtime().Click());
        }
        // Two passes, because the scroll is drawn every other tick and a single pass may fall on a
        // tick without drawing.
        g.pass();
        g.pass();
        if (how == How::ClickWithWind) {
            EXPECT_TRUE(g.camera().running());
            EXPECT_LT(g.stage().bgX(), 20);
        } else {
            EXPECT_FALSE(g.camera().running());
            EXPECT_EQ(g.stage().bgX(), 500);
            g.expectWindowAt(500, 0);
        }
    }
}

TEST(Camera, NewStageStopsTheScrollWhereTheStageIsBuilt) {
    CameraGame g(kStage + ".hscroll 500 10\n.wait 20\n.stage * big.png 0 100\n.wait 1000\n");
    // The second `.wait` is the one after the new `.stage`. By then the first scroll has run for
    // about 20 of its 500 ticks.
    g.until("\t.wait", 2);
    EXPECT_FALSE(g.camera().running());
    EXPECT_EQ(g.stage().bgX(), 0);
    EXPECT_EQ(g.stage().bgY(), 100);
    // A scroll that had survived the new stage would have moved the window about ten columns by
    // now.
    for (int i = 0; i < 10; ++i)
        g.pass();
    g.expectWindowAt(0, 100);
}

TEST(Camera, PanoramaWrapsAroundAndStopsWhereItIs) {
    CameraGame g(kStage + ".wscroll 800 10\n.wait 3000\n");
    const std::uint32_t start = g.until("\t.wscroll");
    // The window first crosses the right edge at column 800, so tick 1200 is well into the wrapped
    // part.
    while (g.f.clock.now() < start + 1200)
        g.pass();
    const int x = g.stage().bgX();
    // 1200 columns in: the window runs past the right edge into column 0.
    EXPECT_GE(x, 1196);
    EXPECT_LE(x, 1200);
    // expectWindowAt does not fit here, as its far corner would ask for column x + 799, past the
    // last one. With x = 1200, column 0 appears at window column 400, which is 1600 - x.
    const int y = g.stage().bgY();
    EXPECT_EQ(g.mainPixel(0, 0), placeColour(x, y));
    EXPECT_EQ(g.mainPixel(1600 - x, 0), placeColour(0, y));
    EXPECT_TRUE(g.runtime().Click());
    g.pass();
    g.pass();
    EXPECT_FALSE(g.camera().running());
    // Stopped, not jumped: it stays where the click found it.
    const int stopped = g.stage().bgX();
    EXPECT_GE(stopped, x);
    EXPECT_LE(stopped, x + 4);
    for (int i = 0; i < 10; ++i)
        g.pass();
    EXPECT_EQ(g.stage().bgX(), stopped);
}

TEST(Camera, BackgroundShakeMovesOnlyTheMainLayerForItsDuration) {
    // The wait lets the scroll land on (100, 100) before the shake starts. The negative duration
    // selects the shake of the background; the test after this one passes 100 and gets the shake
    // of the screen.
    CameraGame g(kStage + ".scroll 100 100 1000\n.wait 5\n.shakeScreen x 8 -100\n.wait 1000\n");
    const std::uint32_t start = g.until("\t.shakeScreen");
    EXPECT_EQ(g.camera().mode(), CameraMode::BackgroundShake);
    bool moved = false;
    while (g.camera().running() && g.f.clock.now() < start + 150) {
        g.pass();
        // At rest window pixel (400, 300) shows place (500, 400). It lies far enough from the
        // edges that a shift of 8 still lands on the background.
        const std::uint32_t corner = g.mainPixel(400, 300);
        if (corner != placeColour(500, 400)) {
            moved = true;
            // Eight pixels in one or both directions.
            const int x = static_cast<int>(corner & 0xFFF),
                      y = static_cast<int>((corner >> 12) & 0xFFF);
            // Multiple of 8 and at most 8 together leave only 0 and 8 on each axis.
            EXPECT_EQ(std::abs(x - 500) % 8, 0);
            EXPECT_EQ(std::abs(y - 400) % 8, 0);
            EXPECT_LE(std::abs(x - 500), 8);
            EXPECT_LE(std::abs(y - 400), 8);
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_FALSE(g.camera().running());
    EXPECT_GE(g.f.clock.now() - start, 100u);
    EXPECT_LE(g.f.clock.now() - start, 101u);
    g.expectWindowAt(100, 100);
}

TEST(Camera, ScreenShakeMovesThePresentedScreenAndGivesItBack) {
    CameraGame g(kStage + ".wait 5\n.shakeScreen x 8 100\n.wait 1000\n");
    platform::HeadlessPlatform platform;
    Surface screen = solid(800, 600, 0xFF000000u);
    DisplayDevice display(platform, g.f.layers, screen);
    // Set before any pass runs, so the display is there when `.shakeScreen` executes.
    g.f.engine.display = &display;
    const std::uint32_t start = g.until("\t.shakeScreen");
    EXPECT_EQ(g.camera().mode(), CameraMode::RandomShake);
    EXPECT_TRUE(display.transitionRunning());
    g.pass();
    // The main layer keeps the window; the screen shows it moved by 8 with a
    // black strip where it left.
    g.expectWindowAt(0, 0);
    const std::uint32_t centre = screen.GetPixelRaw(400, 300);
    // The window is at (0, 0), so the centre shows (400, 300) at rest and the difference is the
    // shift. The sum of 8 below means that one axis moved and the other did not.
    const int dx = static_cast<int>(centre & 0xFFF) - 400;
    const int dy = static_cast<int>((centre >> 12) & 0xFFF) - 300;
    EXPECT_EQ(std::abs(dx) + std::abs(dy), 8);
    // With dx = 8 the centre shows column 408: the picture moved left, so the black strip is at
    // the right edge, column 799. A negative dx puts it at column 0, and dy works the same way.
    const int edgeX = dx > 0 ? 799 : 0, edgeY = dy > 0 ? 599 : 0;
    EXPECT_EQ(screen.GetPixelRaw(dx != 0 ? edgeX : 400, dy != 0 ? edgeY : 300), 0xFF000000u);
    while (g.camera().running() && g.f.clock.now() < start + 150)
        g.pass();
    EXPECT_GE(g.f.clock.now() - start, 100u);
    EXPECT_LE(g.f.clock.now() - start, 101u);
    EXPECT_FALSE(display.transitionRunning());
    display.render(false, true);
    EXPECT_EQ(screen.GetPixelRaw(400, 300), placeColour(400, 300));
}

TEST(Camera, ShakesNeedScreenEffectsAndThreeArguments) {
    // Two and four arguments, one on each side of the three the command takes.
    for (const char* line : {".shakeScreen h 8", ".shakeScreen h 8 100 1"}) {
        CameraGame g(kStage + line + "\n.wait 1000\n");
        g.until("\t.wait");
        EXPECT_FALSE(g.camera().running()) << line;
    }
    // The arguments are right this time, so only the setting can keep the shake from starting.
    CameraGame g(kStage + ".shakeScreen h 8 100\n.wait 1000\n");
    g.f.settings.setScreenEffect(false);
    g.until("\t.wait");
    EXPECT_FALSE(g.camera().running());
}

TEST(Camera, RotationTheOtherWayEndsExactlyOnItsEndAngle) {
    CameraGame g(kStage + ".rotateBG start 400 300 400 300 0 90 0 100\n.wait 1000\n");
    const std::uint32_t start = g.until("\t.rotateBG");
    // The angle is checked to 0.03 radians, less than the 2.7 degrees (0.047) it turns in one
    // tick, so the rotation must be up to date at this very tick.
    while (g.f.clock.now() < start + 50)
        g.pass();
    // Half way through -270 degrees.
    EXPECT_NEAR(g.stageGame->record().bgRotation.angle, -135.0 * std::numbers::pi / 180.0, 0.03);
    while (g.stage().rotations().running(RotationTarget::Background) &&
           g.f.clock.now() < start + 150)
        g.pass();
    EXPECT_EQ(g.f.clock.now() - start, 100u);
    const double quarter = std::numbers::pi / 2;
    // The turn runs through -270 degrees, the same direction as 90, but the record must finish on
    // the end angle as the script gave it.
    EXPECT_DOUBLE_EQ(g.stageGame->record().bgRotation.angle, quarter);
    Surface expected;
    ASSERT_TRUE(expected.Create(800, 600, 32));
    // Built from the fixture's own copy of the picture. Of the places compared, (10, 10) maps to
    // (690, -90), above the background, so the part without a picture is checked too.
    expected.Rotate(g.background, 400, 300, 400, 300, quarter, 0xFF000000u);
    for (const auto& [x, y] : {std::pair{400, 300}, {10, 10}, {790, 20}, {100, 590}})
        EXPECT_EQ(g.mainPixel(x, y), expected.GetPixelRaw(x, y)) << x << "," << y;
    // Turned a quarter: the pixel right of the centre comes from below it.
    EXPECT_EQ(g.mainPixel(410, 300), placeColour(400, 310));
}

TEST(Camera, RotationWaitEndsWithAClickOnTheEndAngle) {
    CameraGame g(kStage + ".rotateFG start 0 0 0 0 0 45 1 5000\n"
                          ".rotateBG start 400 300 400 300 0 90 1 5000\n"
                          ".rotateBG wait\n.debug after\n.wait 1000\n");
    // The second `.rotateBG` is the wait. Twenty of 5000 ticks turn the background by about 0.36
    // degrees, so the end angles found below can only come from the click.
    g.until("\t.rotateBG", 2);
    for (int i = 0; i < 20; ++i)
        g.pass();
    EXPECT_EQ(g.runtime().state(), RunState::RotateBgWait);
    EXPECT_EQ(countOf(g.f.traced, "\t.debug"), 0);
    EXPECT_TRUE(g.runtime().Click());
    g.pass();
    EXPECT_EQ(countOf(g.f.traced, "\t.debug"), 1);
    EXPECT_DOUBLE_EQ(g.stageGame->record().bgRotation.angle, std::numbers::pi / 2);
    // The script waits for the background only, yet the click also brings the foreground rotation
    // to its end.
    EXPECT_DOUBLE_EQ(g.stageGame->record().fgRotation.angle, std::numbers::pi / 4);
    EXPECT_EQ(g.mainPixel(410, 300), placeColour(400, 310));
}

TEST(Camera, CutinsShowAboveTheStageUntilHiddenOrReleased) {
    // Takes the cut-in away in three ways: `present` without a name, `present` with a name the
    // archive lacks, and `releaseall` while it is shown. Each `.wait` is a point where the test
    // looks.
    CameraGame g(kStage + ".cutin load cut.png\n.cutin present cut.png\n.wait 10\n"
                          ".cutin present\n.wait 10\n.cutin present missing.png\n.wait 10\n"
                          ".cutin present cut.png\n.cutin releaseall\n.wait 1000\n");
    g.until("\t.wait", 1);
    // The cut-in is drawn over the stage with its own (opaque) alpha.
    const std::uint32_t shown = g.composed(5, 5);
    // Compares each colour channel on its own, with one step of slack for rounding in the blend.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((shown >> shift) & 0xFF), (0xFF2040A0u >> shift) & 0xFF, 1);
    EXPECT_EQ(g.stage().cutins().shown(), "cut.png");
    g.until("\t.wait", 2);
    EXPECT_EQ(g.composed(5, 5), placeColour(5, 5));
    // Hiding keeps the loaded picture, so the script can present it again later without another
    // load.
    EXPECT_TRUE(g.stage().cutins().stored("cut.png"));
    g.until("\t.wait", 3);
    EXPECT_EQ(g.stage().cutins().shown(), "");
    EXPECT_FALSE(g.stage().cutins().stored("missing.png"));
    g.until("\t.wait", 4);
    EXPECT_EQ(g.composed(5, 5), placeColour(5, 5));
    // Unlike hiding, `releaseall` also drops the stored picture.
    EXPECT_FALSE(g.stage().cutins().stored("cut.png"));
}

} // namespace
