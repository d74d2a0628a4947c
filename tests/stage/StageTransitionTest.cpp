// Stage changes shown through transitions, played through the game scene:
// the script waits while the picture changes, a click completes it, and the
// `.transition` settings persist in the record.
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

using namespace quilla;
using test::countOf;
using test::solid;
using test::StageGamePlay;

namespace {

constexpr std::uint32_t kDark = 0xFF101010u;
constexpr std::uint32_t kLight = 0xFFD0D0D0u;

// A game on `script` with two plain backgrounds and a rule picture.
StageGamePlay::Pictures transitionPictures() {
    StageGamePlay::Pictures pictures;
    pictures["bg"].emplace_back("dark.png", solid(800, 600, kDark));
    pictures["bg"].emplace_back("light.png", solid(800, 600, kLight));
    // A grey rule picture: its black left half goes first.
    Surface rule = solid(800, 600, 0xFFFFFFFFu);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 400; ++x)
            rule.row32(y)[x] = 0xFF000000u;
    pictures["sys"].emplace_back("rule.png", std::move(rule));
    return pictures;
}

struct TransitionGame : StageGamePlay {
    explicit TransitionGame(const std::string& script)
        : StageGamePlay(script, transitionPictures()) {}
};

const std::string kBegun = "\tstage\ttransition\t";
const std::string kEnded = "\tstage\ttransition-end";

TEST(StageTransition, CrossFadeHoldsTheScriptUntilTheNewStageIsOnScreen) {
    TransitionGame g(".stage * dark.png 0 0\n"
                     ".stage * light.png 0 0\n"
                     ".debug after\n"
                     ".wait 500\n");
    g.until(kEnded, 1);
    const std::uint32_t begun = g.until(kBegun, 2);
    EXPECT_EQ(g.runtime().state(), RunState::TransitionWait);
    // Half way the output is between the two pictures, and the screen's
    // layers still hold the old stage.
    for (int i = 0; i < 25; ++i)
        g.pass();
    const std::uint32_t mid = g.stage().transition().output().GetPixelRaw(10, 10) & 0xFF;
    EXPECT_GT(mid, 0x10u);
    EXPECT_LT(mid, 0xD0u);
    EXPECT_EQ(g.screenPixel(10, 10), kDark);
    EXPECT_EQ(g.f.traced.find("\t.debug"), std::string::npos);

    // 256 progress units at 5 a tick, drawn every 5 ticks.
    const std::uint32_t ended = g.until(kEnded, 2);
    EXPECT_GE(ended - begun, 52u);
    EXPECT_LE(ended - begun, 62u);
    EXPECT_EQ(g.screenPixel(10, 10), kLight);
    EXPECT_EQ(g.stage().transition().output().GetPixelRaw(10, 10), kLight);
    EXPECT_NE(g.f.traced.find("\t.debug"), std::string::npos);
}

TEST(StageTransition, AClickCompletesItWithTheWholeNewPicture) {
    TransitionGame g(".stage * dark.png 0 0\n"
                     ".wait 2\n"
                     ".stage * light.png 0 0\n"
                     ".wait 500\n");
    g.until(kBegun, 2);
    g.pass();
    g.pass();
    g.runtime().setAdvanceRequested(true);
    g.pass();
    EXPECT_EQ(countOf(g.f.traced, kEnded), 2) << g.f.traced;
    EXPECT_EQ(g.stage().transition().output().GetPixelRaw(400, 300), kLight);
    EXPECT_EQ(g.screenPixel(400, 300), kLight);
    // The click went to the transition, not to the wait after it.
    EXPECT_EQ(g.runtime().state(), RunState::TimedWait);
}

TEST(StageTransition, RulePictureSettingsPersist) {
    TransitionGame g(".transition 1 rule.png 100\n"
                     ".transition 1 missing.png 30\n"
                     ".stage * dark.png 0 0\n"
                     ".stage * light.png 0 0\n"
                     ".wait 1\n"
                     ".transition 1 x 50\n"
                     ".stage * dark.png 0 0\n"
                     ".wait 1\n"
                     ".transition 3 *\n"
                     ".wait 500\n");
    g.until(kBegun, 2);
    // The missing picture kept the first rule; the method and speed are the
    // last line's.
    EXPECT_TRUE(g.stage().transition().runner().hasRule());
    EXPECT_EQ(g.stageGame->record().transitionParam, 30);
    EXPECT_NE(g.f.traced.find("rule picture missing.png"), std::string::npos);
    // Rule byte 0 (inverted 255) changes first: the left half is nearly
    // new while the right half has hardly begun.
    for (int i = 0; i < 200 && g.stage().transition().runner().progress() < 300; ++i)
        g.pass();
    const Surface& out = g.stage().transition().output();
    EXPECT_GT(out.GetPixelRaw(10, 10) & 0xFF, 0xC0u);
    EXPECT_LT(out.GetPixelRaw(700, 10) & 0xFF, 0x60u);

    // A one-letter rule name empties the rule: the rule fade then ends at
    // its first step.
    const std::uint32_t begun = g.until(kBegun, 3);
    EXPECT_FALSE(g.stage().transition().runner().hasRule());
    const std::uint32_t ended = g.until(kEnded, 3);
    EXPECT_LE(ended - begun, 7u);
    EXPECT_EQ(g.screenPixel(10, 10), kDark);
    // Two arguments change nothing.
    g.until("\t.wait", 3);
    EXPECT_EQ(g.stageGame->record().transitionMethod, 1);
    EXPECT_EQ(g.stageGame->record().transitionRule, "x");
}

// On screen the transition draws into the display's screen and presents each
// step itself; what must draw over the game completes it through the display.
TEST(StageTransition, DrawsIntoTheDisplayAndEndsWhenInterrupted) {
    TransitionGame g(".stage * dark.png 0 0\n"
                     ".wait 2\n"
                     ".stage * light.png 0 0\n"
                     ".wait 500\n");
    platform::HeadlessPlatform platform;
    Surface screen = solid(800, 600, 0xFF000000u);
    DisplayDevice display(platform, g.f.layers, screen);
    g.f.engine.display = &display;
    g.until(kBegun, 2);
    EXPECT_TRUE(display.transitionRunning());
    for (int i = 0; i < 12; ++i)
        g.pass();
    const std::uint32_t mid = screen.GetPixelRaw(10, 10) & 0xFF;
    EXPECT_GT(mid, 0x10u);
    EXPECT_LT(mid, 0xD0u);
    // Rendering waits while the transition owns the screen.
    display.render(true, true);
    EXPECT_EQ(screen.GetPixelRaw(10, 10) & 0xFF, mid);

    display.finishTransition();
    EXPECT_FALSE(display.transitionRunning());
    EXPECT_EQ(countOf(g.f.traced, kEnded), 2);
    EXPECT_EQ(screen.GetPixelRaw(10, 10), kLight);
    display.render(false, true);
    EXPECT_EQ(screen.GetPixelRaw(400, 300), kLight);
    // The game leaves its transition wait at its next pass.
    g.pass();
    EXPECT_EQ(g.runtime().state(), RunState::TimedWait);
}

TEST(StageTransition, SkippingAndSwitchedOffShowStagesAtOnce) {
    for (const bool switchedOff : {true, false}) {
        TransitionGame g(".wait 5\n"
                         ".stage * dark.png 0 0\n"
                         ".stage * light.png 0 0\n"
                         ".wait 500\n");
        g.pass();
        if (switchedOff)
            g.f.settings.setScreenEffect(false);
        else
            g.runtime().SetPlayMode(PlayMode::Skip);
        g.until("\t.wait", 2);
        EXPECT_EQ(countOf(g.f.traced, kBegun), 0) << g.f.traced;
        EXPECT_EQ(g.screenPixel(10, 10), kLight);
    }
}

} // namespace
