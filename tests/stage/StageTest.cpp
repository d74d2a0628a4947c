/*
 * Drives the stage directly, with no script or archive, and checks three things: the pixels its
 * layers compose, the record it fills for saving, and the calls it makes on its host. A fixture
 * wires an engine to pictures in memory and to a clock that moves when a test fires the virtual
 * timer. Tests set host answers, settings and extra pictures first, then make the stage, change it
 * and compose the layers afresh for each pixel they look at. Many changes wait for the next
 * setStage, so several tests look at the screen both before and after that call.
 */
#include "stage/Stage.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SystemParams.h"
#include "media/layer/DirtyRegion.h"
#include "media/layer/LayerList.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "script/SeenPictureRegistry.h"
#include "script/VariableStore.h"
#include "util/Random.h"
#include "util/Trace.h"

#include "StageFixture.h"

#include <gtest/gtest.h>

using namespace quilla;
using test::over;
using test::solid;

namespace {
// The same value as the "room" picture. Expected pixels mostly go through over() because even an
// opaque picture leaves a trace of what is below: kRed over kRoom gives red 16 + ((239 x 255) >>
// 8) = 254, so 0xFFFE0000 and not kRed.
constexpr std::uint32_t kRoom = 0xFF101010u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
} // namespace

namespace {

// A host that records what the stage asked of the game.
struct RecordingHost : StageHost {
    // The fields down to speakerText are answers a test sets before it calls the stage; calls and
    // builtPasses are what the stage did in return.
    bool skip = false;
    bool keepFg = false;
    bool waitForTransitions = false;
    // Left empty, the first stand goes where setStage was told to put it.
    std::optional<int> firstStand;
    VoiceLevel voice;
    std::string speakerText;
    // Kept in call order, so a test can compare the whole sequence or just its first and last
    // entries.
    std::vector<std::string> calls;
    int builtPasses = 0;

    bool skipping() const override { return skip; }
    void markShownMessageRead() override { calls.push_back("read"); }
    void clearMessageWindow() override { calls.push_back("clearWindow"); }
    void returnToRunning() override { calls.push_back("running"); }
    void holdGameMenu() override { calls.push_back("menu"); }
    // Counted apart from calls, so building a stage adds no entry to the sequences that tests
    // compare.
    void stageBuilt(Surface*, Surface*, int, int) override { ++builtPasses; }
    void cachesReleased() override { calls.push_back("caches"); }
    void stopRotations() override { calls.push_back("rotations"); }
    bool effectKeepsForegroundPosition() const override { return keepFg; }
    std::optional<int> effectFirstStandPosition() const override { return firstStand; }
    void endCamera() override { calls.push_back("camera"); }
    // False by default, which puts a new stage on the layers as soon as setStage returns; only the
    // test of transition captures turns it on.
    bool beginTransitionWait() override { return waitForTransitions; }
    VoiceLevel voiceLevel() const override { return voice; }
    std::string_view speaker() const override { return speakerText; }
};

struct StageFixture {
    // Member order matters: the engine and the layers hold pointers to members declared above
    // them, and the stage comes after all it is given, so it is destroyed before any of that.
    platform::VirtualTimerDevice timer;
    GameClock clock;
    SystemParams settings{std::filesystem::path()};
    VariableStore systemVariables{VariableScope::System};
    SeenPictureRegistry seen;
    DirtyRegion region;
    LayerList layers{&region};
    Random random{1};
    Trace trace;
    std::string traced;
    Engine engine;
    test::MemoryPictureSource source;
    SaveStateRecord record;
    RecordingHost host;
    std::unique_ptr<Stage> stage;
    Surface screen;

    StageFixture() {
        EXPECT_TRUE(clock.start(GameClock::defaultUnit, timer));
        trace.captureToString(&traced);
        engine.clock = &clock;
        engine.settings = &settings;
        engine.systemVariables = &systemVariables;
        engine.seenPictures = &seen;
        engine.layers = &layers;
        engine.random = &random;
        engine.trace = &trace;
        EXPECT_TRUE(screen.Create(800, 600, 32));
        source.addPicture(PictureKind::Background, "room", solid(800, 600, 0xFF101010u));
        source.addPicture(PictureKind::Background, "hall", solid(800, 600, 0xFF202020u));
        source.addPicture(PictureKind::Background, "window", solid(800, 600, 0xFF0000FFu));
        source.addPicture(PictureKind::Background, "border", solid(800, 600, 0xFF00FF00u));
        source.addPicture(PictureKind::Standing, "girl01", solid(100, 100, 0xFFFF0000u));
        source.addPicture(PictureKind::Standing, "bg_tree", solid(100, 100, 0xFF00FF00u));
        // Every pixel is 200 grey, so as an overlay it turns the room's 16 into 26 wherever a test
        // looks.
        source.addPicture(PictureKind::System, "ov", solid(1, 600, 0xFFC8C8C8u));
    }
    // Separate from the constructor so that a test can first change settings, host answers or
    // pictures. The record and host are lent by reference, which is why tests can read f.record
    // and f.host after each call.
    Stage& make() {
        stage = std::make_unique<Stage>(engine, &source, record, host);
        return *stage;
    }
    // The composed screen, as the display would present it.
    std::uint32_t at(int x, int y) {
        // Cleared first so that no pixel of an earlier call can pass for one the layers drew now.
        screen.Clear();
        layers.ComposeAll(screen, AnimationLayers::Include, SnapshotLayers::Skip);
        return screen.GetPixelRaw(x, y);
    }
    static Stage::Stands stands(std::initializer_list<StageStand> list) {
        // Value-initialised, so slots beyond the list hold no stand. The list must not be longer
        // than Stands.
        Stage::Stands s{};
        std::size_t i = 0;
        for (const auto& stand : list)
            s[i++] = stand;
        return s;
    }
};

} // namespace

// Two stage changes in a row show the double buffering: each one is built in the buffer not on
// screen and then swapped in, so the index goes 0, 1, 0.
TEST(Stage, SetStageRecordsBuildsAndSwaps) {
    StageFixture f;
    Stage& stage = f.make();
    EXPECT_EQ(stage.buffers().index(), 0);
    stage.setStage("", 3, 4, "room", 0, 0, StageFixture::stands({{"girl01", 400, 0}}));
    EXPECT_EQ(stage.buffers().index(), 1);
    EXPECT_EQ(f.record.bgName, "room");
    EXPECT_EQ(f.record.fgX, 3);
    EXPECT_EQ(f.record.stands[0].name, "girl01");
    EXPECT_EQ(f.record.bgRotation, StageRotation{});
    ASSERT_TRUE(stage.current());
    // Nothing is left under construction once the swap is done.
    EXPECT_EQ(stage.building(), nullptr);
    EXPECT_EQ(f.at(10, 10), 0xFF101010u);
    EXPECT_EQ(f.at(400, 590), over(kRoom, kRed));
    EXPECT_TRUE(f.seen.Seen("room"));
    // Compares the whole sequence, so an extra host call or another order fails here too.
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"rotations", "camera", "menu"}));
    EXPECT_EQ(f.host.builtPasses, 1);
    EXPECT_NE(f.traced.find("stage\troom\t\tgirl01\n"), std::string::npos) << f.traced;

    // No stands are passed, so the spot the girl covered must show the plain hall: nothing of the
    // previous stage carries over.
    stage.setStage("", 0, 0, "hall", 0, 0, {});
    EXPECT_EQ(stage.buffers().index(), 0);
    EXPECT_EQ(f.at(400, 590), 0xFF202020u);
    EXPECT_TRUE(f.seen.Seen("hall"));
}

// The tree, whose name starts with bg_, stays in both runs; the girl drops out when skipping
// unless the setting asks for her. Her absence shows as bare room at x 600.
TEST(Stage, SkippingLeavesOutCharacterPicturesUnlessSkipShowing) {
    for (bool skipShowing : {false, true}) {
        StageFixture f;
        f.settings.setSkipShowing(skipShowing);
        f.host.skip = true;
        Stage& stage = f.make();
        stage.setStage("", 0, 0, "room", 0, 0,
                       StageFixture::stands({{"bg_tree", 200, 0}, {"girl01", 600, 0}}));
        EXPECT_EQ(f.at(200, 590), over(kRoom, kGreen)) << skipShowing;
        EXPECT_EQ(f.at(600, 590), skipShowing ? over(kRoom, kRed) : kRoom) << skipShowing;
    }
}

TEST(Stage, EffectsMayHoldTheForegroundAndPlaceTheFirstStand) {
    StageFixture f;
    f.host.keepFg = true;
    f.host.firstStand = 100;
    Stage& stage = f.make();
    stage.setStage("", 40, 50, "room", 0, 0, StageFixture::stands({{"girl01", 600, 0}}));
    // The foreground stays at its earlier position, 0, and the held position is also what gets
    // recorded. The first stand differs: its moved place, 100, reaches the screen but not the
    // record.
    EXPECT_EQ(stage.fgX(), 0);
    EXPECT_EQ(f.record.fgY, 0);
    EXPECT_EQ(f.record.stands[0].position, 600); // the record keeps the script's
    EXPECT_EQ(f.at(100, 590), over(kRoom, kRed));
    EXPECT_EQ(f.at(600, 590), kRoom);
}

// Each picture is larger than the one above it, so one pixel per ring shows the order: (10, 10)
// lies under the 50-pixel frame, (100, 100) only under the 200 and 400 ones, (300, 300) only under
// the 400 one.
TEST(Stage, ForegroundSitsAboveStandsAndBelowTheFrame) {
    StageFixture f;
    f.source.addPicture(PictureKind::Background, "front1", solid(200, 200, 0xFF0000FFu));
    f.source.addPicture(PictureKind::Background, "front2", solid(400, 400, 0xFF00FFFFu));
    f.source.addPicture(PictureKind::Background, "deco", solid(50, 50, 0xFFFFFFFFu));
    Stage& stage = f.make();
    stage.setFrame("deco", FrameChange::Pending);
    EXPECT_EQ(stage.currentFrame(), nullptr); // waits for the next stage
    stage.setStage("front1+front2", 0, 0, "room", 0, 0, StageFixture::stands({{"girl01", 50, 0}}));
    EXPECT_EQ(f.record.frameName, "deco");
    ASSERT_NE(stage.currentFrame(), nullptr);
    // Blended from the bottom up, as the stage draws, since the rounding depends on the order.
    // front2 over the room is 0xFF00FEFE; front1 over that is 0xFF0000FE, its blue 254 because (1
    // x 255) >> 8 adds nothing.
    const std::uint32_t front2 = over(kRoom, 0xFF00FFFFu);
    const std::uint32_t front1 = over(front2, 0xFF0000FFu);
    EXPECT_EQ(f.at(10, 10), over(front1, 0xFFFFFFFFu)); // frame on top
    EXPECT_EQ(f.at(100, 100), front1);                  // front1 over front2
    EXPECT_EQ(f.at(300, 300), front2);
    EXPECT_EQ(f.at(50, 560), over(kRoom, kRed)); // the stand where no FG covers it
    EXPECT_EQ(f.at(500, 500), kRoom);
    // An empty frame name empties the next layer; it goes at the next stage.
    stage.setFrame("", FrameChange::Pending);
    EXPECT_EQ(f.at(10, 10), over(front1, 0xFFFFFFFFu));
    stage.setStage("", 0, 0, "room", 0, 0, {});
    EXPECT_EQ(stage.currentFrame(), nullptr);
    EXPECT_EQ(f.at(10, 10), 0xFF101010u);
    // Immediate frames show at once; a missing one is a blank pending frame.
    stage.setFrame("deco", FrameChange::Immediate);
    EXPECT_EQ(f.at(10, 10), over(kRoom, 0xFFFFFFFFu));
    stage.setFrame("nothere", FrameChange::Immediate);
    // A missing picture gives a frame object with an empty name, not a null pointer, and it takes
    // the old decoration off the screen at once.
    ASSERT_NE(stage.pendingFrame(), nullptr);
    EXPECT_EQ(stage.pendingFrame()->name(), "");
    EXPECT_EQ(f.at(10, 10), 0xFF101010u);
}

// The record and the filter pictures change within the call; the pixels change with the next
// setStage.
TEST(Stage, FiltersAndColourWaitForTheNextStage) {
    StageFixture f;
    Stage& stage = f.make();
    stage.setStage("", 0, 0, "room", 0, 0, {});
    stage.setOverlay("*", "ov", "missing");
    EXPECT_EQ(f.record.overlayFg, "");
    EXPECT_EQ(f.record.overlayBg, "ov");
    // The record keeps the name even though the picture could not be loaded and no filter came of
    // it.
    EXPECT_EQ(f.record.overlaySt, "missing");
    EXPECT_EQ(stage.filter(Stage::Filter::OverlayFg), nullptr);
    ASSERT_NE(stage.filter(Stage::Filter::OverlayBg), nullptr);
    EXPECT_EQ(stage.filter(Stage::Filter::OverlaySt), nullptr); // failed to load
    stage.setHsvFilter(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(f.record.stV, 6);
    EXPECT_EQ(f.at(0, 0), 0xFF101010u); // nothing redrawn yet
    // Same name again: not loaded a second time.
    stage.setOverlay("", "ov", "");
    EXPECT_EQ(f.source.loads("ov"), 1);
    // All zeros means no colour change, so the pixel checked after the next stage shows the
    // overlay alone.
    stage.setHsvFilter(0, 0, 0, 0, 0, 0);
    stage.setStage("", 0, 0, "room", 0, 0, {});
    // Overlay of 16 with 200: 2 x ((16 x 200 + 255) >> 8) = 26.
    EXPECT_EQ(f.at(0, 0), 0xFF1A1A1Au);
    stage.setOverlay("", "", "");
    EXPECT_EQ(stage.filter(Stage::Filter::OverlayBg), nullptr);
}

TEST(Stage, ResetStageFiltersOnlyWithWind) {
    for (bool wind : {false, true}) {
        StageFixture f;
        if (wind) f.systemVariables.Set("Wind", "1");
        Stage& stage = f.make();
        stage.setOverlay("", "ov", "");
        stage.setHsvFilter(1, 1, 1, 1, 1, 1);
        stage.setStage("", 0, 0, "room", 0, 0, {});
        // Drops what setStage reported, so front() and back() below speak of resetStageFilters
        // alone.
        f.host.calls.clear();
        stage.resetStageFilters();
        EXPECT_EQ(f.record.overlayBg, wind ? "" : "ov");
        EXPECT_EQ(f.record.bgH, wind ? 0 : 1);
        EXPECT_EQ(f.record.bgName, wind ? "" : "room");
        EXPECT_EQ(f.host.calls.front(), "read");
        // Without the variable the first and last calls are the same "read": the message is
        // marked, the filters and background stay, and the game is not sent back to running.
        EXPECT_EQ(f.host.calls.back(), wind ? "running" : "read");
    }
}

TEST(Stage, ReleasePictureCachesEmptiesBoth) {
    StageFixture f;
    Stage& stage = f.make();
    stage.setStage("", 0, 0, "room", 0, 0, StageFixture::stands({{"girl01", 400, 0}}));
    // Backgrounds and stands are cached apart, and find() gives -1 for a name that is not held.
    // These two checks prove the entries were there before the release.
    EXPECT_NE(stage.bgCache().find("room"), -1);
    EXPECT_NE(stage.stCache().find("girl01"), -1);
    stage.releasePictureCaches();
    EXPECT_EQ(stage.bgCache().find("room"), -1);
    EXPECT_EQ(stage.stCache().find("girl01"), -1);
    EXPECT_EQ(f.host.calls.back(), "caches");
    // The stage on screen keeps its pictures.
    EXPECT_EQ(f.at(400, 590), over(kRoom, kRed));
}

// The animation file is found by the picture's name with .ani for .png, hence a "room.png" beside
// the fixture's "room". Frame A shows for two ticks and is then hidden for two, so tick 3 falls in
// the hidden part.
TEST(Stage, AnimationsMoveOnlyWhileTheSettingIsOn) {
    StageFixture f;
    f.source.addPicture(PictureKind::Background, "room.png", solid(800, 600, 0xFF101010u));
    f.source.addFile(PictureKind::Background, "room.ani",
                     test::AniWriter()
                         .frame("lamp A", 10, 10, 100, 100, 0xFFFFFF00u)
                         .script("lamp @;A:2;*:2;~")
                         .bytes());
    Stage& stage = f.make();
    stage.setStage("", 0, 0, "room.png", 0, 0, {});
    const std::uint32_t lamp = over(kRoom, 0xFFFFFF00u);
    EXPECT_EQ(f.at(105, 105), lamp);
    EXPECT_TRUE(stage.anySequenceRunning());
    f.settings.setAnimation(false);
    for (int i = 0; i < 3; ++i) {
        f.timer.fire();
        stage.updateAnimations();
    }
    EXPECT_EQ(f.at(105, 105), lamp);
    // The sequence goes by the clock, not by the number of updates: ticks that pass while the
    // setting is off still count, and a single update catches up with all three.
    f.settings.setAnimation(true);
    stage.updateAnimations(); // three ticks on: hidden
    EXPECT_EQ(f.at(105, 105), 0xFF101010u);
}

TEST(Stage, BackgroundScrollOffsetsItsAnimations) {
    StageFixture f;
    f.source.addPicture(PictureKind::Background, "wide.png", solid(1600, 700, 0xFF101010u));
    f.source.addFile(
        PictureKind::Background, "wide.ani",
        test::AniWriter().frame("eyes " + test::kEyeOpen, 4, 4, 900, 200, 0xFFFFFFFFu).bytes());
    Stage& stage = f.make();
    // A 1600 x 700 picture lets the 800 x 600 window move by at most (800, 100), so x 5000 becomes
    // 800 while y 50 stands.
    stage.setStage("", 0, 0, "wide.png", 5000, 50, {});
    // The window was clamped to (800, 50): the frame at (900, 200) of the
    // picture shows at (100, 150).
    EXPECT_EQ(f.at(100, 150), over(kRoom, 0xFFFFFFFFu));
    // One pixel left of the frame, which pins its edge exactly.
    EXPECT_EQ(f.at(99, 150), 0xFF101010u);
}

TEST(Stage, FilteredBackgroundIsReusedUntilItsInputsChange) {
    StageFixture f;
    Stage& stage = f.make();
    stage.setOverlay("", "ov", "");
    stage.setStage("", 0, 0, "room", 0, 0, {});
    // Kept for its address only. The same address later means the filtered picture was reused; the
    // pixels could not tell, as filtering again gives the same grey.
    const Surface* first = stage.current()->bgPicture();
    stage.setStage("", 0, 0, "room", 0, 0, StageFixture::stands({{"girl01", 400, 0}}));
    EXPECT_EQ(stage.current()->bgPicture(), first);
    EXPECT_EQ(f.at(0, 0), 0xFF1A1A1Au);
    // A colour change, another filter or a reloaded picture filters again.
    stage.setHsvFilter(0, 0, 0, 0, 0, 0);
    // Taking away saturation leaves a grey pixel as it was, so only the new address shows that the
    // filter ran again.
    stage.setHsvFilter(0, -100, 0, 0, 0, 0);
    stage.setStage("", 0, 0, "room", 0, 0, {});
    EXPECT_NE(stage.current()->bgPicture(), first);
    EXPECT_EQ(f.at(0, 0), 0xFF1A1A1Au); // grey stays grey
    stage.setHsvFilter(0, 0, 0, 0, 0, 0);
    stage.setOverlay("", "", "");
    stage.setStage("", 0, 0, "room", 0, 0, {});
    EXPECT_EQ(f.at(0, 0), kRoom);
    stage.setOverlay("", "ov", "");
    stage.setStage("", 0, 0, "room", 0, 0, {});
    const Surface* filtered = stage.current()->bgPicture();
    // Names and filter settings stay the same here; only the loaded picture is new. Reuse must
    // therefore depend on the picture itself and not just on its name.
    stage.releasePictureCaches();
    stage.setStage("", 0, 0, "room", 0, 0, {});
    EXPECT_NE(stage.current()->bgPicture(), filtered);
    EXPECT_EQ(f.at(0, 0), 0xFF1A1A1Au);
}

TEST(Stage, ScrollsThatCannotMoveTowardsTheirTargetEndThereAtOnce) {
    struct Case {
        CameraMode mode;
        int from, to, speed;
    };
    // Speed is signed, and its sign must point at the target. Speed 0 never gets there, -10 from 0
    // to 300 and +10 from 400 to 100 lead away from it, and from 50 to 50 there is no way to go.
    const Case cases[] = {
        {CameraMode::VerticalScroll, 300, 0, 0},      {CameraMode::VerticalScroll, 0, 300, 0},
        {CameraMode::HorizontalScroll, 400, 100, 0},  {CameraMode::VerticalScroll, 0, 300, -10},
        {CameraMode::HorizontalScroll, 400, 100, 10}, {CameraMode::HorizontalScroll, 50, 50, 10},
    };
    for (const Case& c : cases) {
        const bool vertical = c.mode == CameraMode::VerticalScroll;
        SCOPED_TRACE(testing::Message() << (vertical ? "vscroll " : "hscroll ") << c.from << " to "
                                        << c.to << " speed " << c.speed);
        StageFixture f;
        // Leaves the window 800 x 600 pixels of travel, so every start and target in the table is
        // reachable without clamping.
        f.source.addPicture(PictureKind::Background, "big", solid(1600, 1200, kRoom));
        Stage& stage = f.make();
        stage.setStage("", 0, 0, "big", vertical ? 0 : c.from, vertical ? c.from : 0, {});
        // The target is passed for both axes, but the mode moves one; the last check of the loop
        // makes sure the other stays at 0.
        stage.camera().startScroll(c.mode, c.to, c.to, c.speed);
        // Starting does not itself end a hopeless scroll. The first update after a tick does, by
        // jumping to the target.
        ASSERT_TRUE(stage.camera().running());
        f.timer.fire();
        stage.updateCamera();
        EXPECT_FALSE(stage.camera().running());
        EXPECT_EQ(vertical ? stage.bgY() : stage.bgX(), c.to);
        EXPECT_EQ(vertical ? stage.bgX() : stage.bgY(), 0);
    }
}

namespace {

// A foreground picture with an eye part at (500, 300), and a clear one.
void addAnimatedForeground(StageFixture& f) {
    // Alpha 0 adds nothing when blended, so this part only takes up the first place and makes the
    // animated picture the second.
    f.source.addPicture(PictureKind::Background, "clear.png", solid(800, 600, 0));
    // Transparent as well, so only the eye is visible. Its size lets the window move by up to
    // (200, 100).
    f.source.addPicture(PictureKind::Background, "anim.png", solid(1000, 700, 0));
    f.source.addFile(
        PictureKind::Background, "anim.ani",
        test::AniWriter().frame("eyes " + test::kEyeOpen, 4, 4, 500, 300, kGreen).bytes());
}

} // namespace

// The eye's place on screen is its place in the picture less the window's: with the window at
// (100, 50), the pixel (501, 301) shows at (401, 251).
TEST(Stage, ForegroundAnimationsFollowTheirPartsWindow) {
    // The animated picture as the first part, then as the second.
    for (const int part : {0, 1}) {
        SCOPED_TRACE(part);
        StageFixture f;
        addAnimatedForeground(f);
        Stage& stage = f.make();
        stage.setStage(part == 0 ? "anim.png" : "clear.png+anim.png", 0, 0, "room", 0, 0, {});
        ASSERT_EQ(f.at(501, 301), over(kRoom, kGreen));
        stage.moveForegroundPart(part, 100, 50);
        EXPECT_EQ(f.at(401, 251), over(kRoom, kGreen));
        EXPECT_EQ(f.at(501, 301), kRoom);
        // The window stops at the picture's edge, and so does the eye.
        stage.moveForegroundPart(part, 900, 900);
        // The window stopped at (200, 100), so 501 - 200 = 301 and 301 - 100 = 201.
        EXPECT_EQ(f.at(301, 201), over(kRoom, kGreen));
    }
}

// The old picture is taken when the new foreground is already known to the stage. If its
// animations were drawn too, the eye would be there from the first step and not fade in with the
// new stage.
TEST(Stage, OldPictureOfATransitionLeavesOutTheNewForegroundsAnimations) {
    for (const char* fg : {"anim.png", "clear.png+anim.png"}) {
        SCOPED_TRACE(fg);
        StageFixture f;
        addAnimatedForeground(f);
        f.host.waitForTransitions = true;
        Stage& stage = f.make();
        stage.setStage("", 0, 0, "room", 0, 0, {});
        (void)stage.transitionPass(true);
        // The room's own transition has been completed by now, so this change starts one whose old
        // picture is the plain room.
        stage.setStage(fg, 0, 0, "room", 0, 0, {});
        ASSERT_TRUE(stage.transitionRunning());
        const StageTransition& transition = stage.transition();
        EXPECT_EQ(transition.oldCapture().GetPixelRaw(501, 301), kRoom);
        EXPECT_EQ(transition.newCapture().GetPixelRaw(501, 301), over(kRoom, kGreen));
        // Captured again where the screen changed during the transition.
        f.layers.Invalidate();
        // The pass is not asked to complete the transition, so it goes on and takes both captures
        // again; the eye must stay out of the old one then as well.
        EXPECT_TRUE(stage.transitionPass(false));
        EXPECT_EQ(transition.oldCapture().GetPixelRaw(501, 301), kRoom);
        EXPECT_EQ(transition.newCapture().GetPixelRaw(501, 301), over(kRoom, kGreen));
    }
}
