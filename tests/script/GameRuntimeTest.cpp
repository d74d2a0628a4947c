/*
 * Runs short script texts through a runtime and checks when it waits, when it moves on and what it
 * leaves in the trace. The harness starts a script, pass() drives it step by step and runUntil()
 * carries it to a wanted state, while clicks, keys and play modes are applied between passes.
 * Progress is read from currentIndex(), which has already moved past the command whose wait is in
 * force: 1 means that command 0 has been executed. Archives, settings and variables that a script
 * depends on are set up before start().
 */
#include "ScriptHarness.h"
#include "media/sound/SoundFixtures.h"

#include "core/SceneManager.h"
#include "platform/Events.h"
#include "script/ScriptPool.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

using test::ScriptHarness;

// The star leaves the voice field empty, so the first message is traced without a voice and the
// second with v02. The commands have indices 0, 1 and 2.
const char* kTwoMessages = ".message 1 * A one\n.message 2 v02 B two\n.end\n";

TEST(GameRuntime, MessageWaitsForClickOrEnter) {
    ScriptHarness h;
    auto& rt = h.start("main.sc", kTwoMessages);
    h.runUntil(RunState::MessageEndWait);
    // Fifty passes without input show that a page in Normal mode does not time out.
    for (int i = 0; i < 50; ++i)
        h.pass();
    EXPECT_EQ(rt.currentIndex(), 1); // still waiting
    rt.Click();
    h.runUntil(RunState::MessageEndWait);
    EXPECT_EQ(rt.currentIndex(), 2);
    // An ordinary key is reported as not handled and must not advance the page; Return counts like
    // a click.
    EXPECT_FALSE(rt.KeyDown('A'));
    EXPECT_TRUE(rt.KeyDown(platform::vk::Return));
    h.runToEnd();
    // Message, pre-text delay, reveal (no window yet: passes straight to the
    // end wait), then the click.
    EXPECT_EQ(h.events("state"), (std::vector<std::string>{
                                     "state\t3", "state\t4", "state\t4\tpassed\tmessage window",
                                     "state\t10", "state\t0", "state\t3", "state\t4",
                                     "state\t4\tpassed\tmessage window", "state\t10", "state\t0"}));
    EXPECT_EQ(h.events("message"),
              (std::vector<std::string>{"message\t1\tA\t\t0", "message\t2\tB\tv02\t0"}));
}

TEST(GameRuntime, AClickDuringTheWaitDoesNotSkipTheNextMessage) {
    ScriptHarness h;
    // The extra .wait takes index 0 and pushes the messages to 1 and 2, so the first message is
    // waiting when the index is 2. A click kept over from the timed wait would push it on to 3.
    auto& rt = h.start("main.sc", std::string(".wait 20\n") + kTwoMessages);
    h.pass();
    rt.Click(); // lands in the timed wait, which ignores it
    h.runUntil(RunState::MessageEndWait);
    for (int i = 0; i < 30; ++i)
        h.pass();
    EXPECT_EQ(rt.currentIndex(), 2);
    EXPECT_EQ(rt.state(), RunState::MessageEndWait);
}

// Showing a message does not mark it as read. The flag for message 1 is set once message 2 has
// replaced it, and since message 2 has no successor, .end has to set its flag.
TEST(GameRuntime, PreviousMessageBecomesReadAndEndMarksTheCurrentOne) {
    ScriptHarness h;
    auto& rt = h.start("main.sc", kTwoMessages);
    ScriptPool& pool = *rt.pool();
    h.runUntil(RunState::MessageEndWait);
    EXPECT_FALSE(pool.IsRead(1));
    rt.Click();
    h.runUntil(RunState::MessageEndWait);
    EXPECT_TRUE(pool.IsRead(1));
    EXPECT_FALSE(pool.IsRead(2));
    EXPECT_EQ(rt.currentMessage(), 2);
    rt.Click();
    h.pass();
    h.pass(); // .end
    EXPECT_TRUE(pool.IsRead(2));
}

TEST(GameRuntime, SkipModeStopsAtTheFirstUnreadMessage) {
    ScriptHarness h;
    auto& rt = h.start("main.sc", kTwoMessages);
    // The flag has to be set before the first pass, because skipping depends on whether the
    // message was read earlier.
    rt.pool()->SetRead(1, true);
    rt.SetPlayMode(PlayMode::Skip);
    h.runUntil(RunState::MessageEndWait);
    // Message 1 was read: skipped through; message 2 was not: skip stops.
    EXPECT_EQ(rt.currentIndex(), 2);
    EXPECT_EQ(rt.playMode(), PlayMode::Normal);
    // Further passes show that the stop is lasting: with the mode back at Normal, message 2 waits
    // for input like any other page.
    for (int i = 0; i < 20; ++i)
        h.pass();
    EXPECT_EQ(rt.currentIndex(), 2);
}

// The input that ends Auto or Skip is used up by doing so. It returns true but leaves no advance
// request, otherwise the same click would also turn the page. Escape leaves Skip in the same way.
TEST(GameRuntime, AClickOrEnterLeavesAutoAndSkipAndIsConsumed) {
    ScriptHarness h;
    auto& rt = h.start("main.sc", kTwoMessages);
    h.runUntil(RunState::MessageEndWait);
    rt.SetPlayMode(PlayMode::Auto);
    EXPECT_TRUE(rt.Click());
    EXPECT_EQ(rt.playMode(), PlayMode::Normal);
    EXPECT_FALSE(rt.advanceRequested());
    rt.SetPlayMode(PlayMode::Skip);
    EXPECT_TRUE(rt.KeyDown(platform::vk::Escape));
    EXPECT_EQ(rt.playMode(), PlayMode::Normal);
}

// Auto play needs two conditions, the end of the voice and the end of the delay. The first message
// has a voice longer than the delay, so the voice decides; the second has none, so the delay alone
// decides.
TEST(GameRuntime, AutoPlayAdvancesOnceTheVoiceEndedAndTheDelayPassed) {
    ScriptHarness h;
    // A voice of three seconds in the voice archive, played by the program's
    // sound system on the virtual device.
    h.addArchives(
        {{"voice",
          {{"or0001.ogg", test::encodeOgg(test::makeTone(3 * 44100, 1, 44100), 1, 44100)}}}});
    h.addSound();
    h.settings.setMessageSpeedAutoPlay(5); // 50 ticks
    auto& rt = h.start("main.sc", ".message 1 or0001.ogg A one\n.message 2 * B two\n.end\n");
    rt.SetPlayMode(PlayMode::Auto);
    h.runUntil(RunState::MessageEndWait);
    ASSERT_TRUE(h.gameSound().voicePlaying());
    int passes = 0;
    // The limit on passes turns a voice that never ends into a failed check instead of an endless
    // loop.
    while (h.gameSound().voicePlaying() && passes < 1000) {
        ASSERT_EQ(rt.currentIndex(), 1) << passes; // the voice still plays
        h.pass();
        ++passes;
    }
    // More than 100 passes means that the 50 ticks ran out while the voice was still playing, so
    // the voice alone was holding the page.
    EXPECT_GT(passes, 100);
    // The loop ends right after the pass in which the voice stopped. The runtime notices this in
    // the following pass, which is why the index is still 1 here.
    EXPECT_EQ(rt.currentIndex(), 1);
    h.pass();
    EXPECT_EQ(rt.currentIndex(), 2); // the delay had long passed
    h.runUntil(RunState::MessageEndWait);
    passes = 0;
    while (rt.currentIndex() == 2 && passes < 200) {
        h.pass();
        ++passes;
    }
    // The delay has to be exceeded, not just reached: 50 passes still hold the page and the 51st
    // turns it.
    EXPECT_EQ(passes, 51); // more than 50 ticks after the page was complete
}

// An overlay that takes no input and never reports itself finished, so it stays open until the
// test shuts the scene manager down.
class NullOverlay : public Overlay {
  public:
    bool onMouse(int, int, ButtonState, MouseMotion) override { return false; }
    bool onRightButton() override { return false; }
    bool onKeyUp(int) override { return false; }
    void update() override {}
    bool finished() const override { return false; }
    void onScreenModeChanged(bool) override {}
    std::string_view typeName() const override { return "null"; }
};

TEST(GameRuntime, AnOverlayFreezesCommandsButWaitsKeepCounting) {
    ScriptHarness h;
    SceneManager scenes;
    h.engine.scenes = &scenes;
    auto& rt = h.start("main.sc", ".wait 100\n.debug\n");
    h.pass();
    ASSERT_TRUE(scenes.openOverlay(std::make_unique<NullOverlay>()));
    // 150 passes outlast the wait of 100, so afterwards the overlay is the one thing that holds
    // back .debug. The command count of 1 proves that it did not run unseen.
    for (int i = 0; i < 150; ++i)
        EXPECT_TRUE(h.pass());
    EXPECT_EQ(rt.currentIndex(), 1);
    EXPECT_EQ(rt.commandsExecuted(), 1u);
    scenes.shutdown();
    h.pass(); // the wait is long over: the next command runs at once
    EXPECT_EQ(rt.currentIndex(), 2);
    EXPECT_EQ(rt.commandsExecuted(), 2u);
}

// The label sits at index 1, where the script starts. A missing file is a failure and leaves the
// very same pool in place, while an unknown label is not: the script then starts at index 0.
TEST(GameRuntime, StartScriptTakesALabelAndKeepsTheOldPoolOnFailure) {
    ScriptHarness h;
    h.scripts.add("a.sc", ".debug\n.label here\n.debug\n");
    auto& rt = h.start("a.sc#here");
    EXPECT_EQ(rt.currentIndex(), 1);
    ScriptPool* before = rt.pool();
    EXPECT_FALSE(rt.StartScript("missing.sc"));
    EXPECT_EQ(rt.pool(), before);
    EXPECT_TRUE(rt.StartScript("a.sc#nowhere"));
    EXPECT_EQ(rt.currentIndex(), 0);
}

// A number, with or without a minus sign, is returned as its own text. Otherwise the name is
// looked up among the game variables first, so "both" gives "game" although a system variable has
// the same name. An unknown name gives nullopt, not an empty text.
TEST(GameRuntime, ResolveValueTakesNumbersThenGameThenSystemVariables) {
    ScriptHarness h;
    h.gameVariables.Set("both", "game");
    h.systemVariables.Set("both", "system");
    h.systemVariables.Set("sys", "s");
    auto& rt = h.start("a.sc", ".end\n");
    EXPECT_EQ(rt.ResolveValue("12"), "12");
    EXPECT_EQ(rt.ResolveValue("-3"), "-3");
    EXPECT_EQ(rt.ResolveValue("both"), "game");
    EXPECT_EQ(rt.ResolveValue("sys"), "s");
    EXPECT_EQ(rt.ResolveValue("-x"), std::nullopt);
    EXPECT_EQ(rt.ResolveValue("nothing"), std::nullopt);
}

TEST(GameRuntime, StatesOfSubsystemsNotBuiltPassAtOnce) {
    for (RunState s : {RunState::ChoiceWait, RunState::PanelWait}) {
        // A fresh harness for each state keeps the event count from including the previous round.
        ScriptHarness h;
        auto& rt = h.start("a.sc", ".debug\n.debug\n");
        // The first pass runs command 0. The second must both leave the wait and run command 1,
        // which is why the index has to be 2 after it.
        h.pass();
        rt.SetState(s);
        h.pass();
        EXPECT_EQ(rt.currentIndex(), 2) << static_cast<int>(s);
        EXPECT_EQ(h.events("state").size(), 3u) << static_cast<int>(s); // entered, passed, 0
    }
}

// On a stage with nothing built no camera mode or rotation runs: their waits
// end at once.
TEST(GameRuntime, CameraAndRotationWaitsOnAnEmptyStageEndAtOnce) {
    for (RunState s : {RunState::ScrollWait, RunState::RotateBgWait, RunState::RotateFgWait}) {
        ScriptHarness h;
        auto& rt = h.start("a.sc", ".debug\n.debug\n");
        h.pass();
        // The state is forced from outside, since neither .debug command would enter it. Index 2
        // after one more pass shows that the wait cost no pass of its own.
        rt.SetState(s);
        h.pass();
        EXPECT_EQ(rt.currentIndex(), 2) << static_cast<int>(s);
        EXPECT_EQ(rt.state(), RunState::Ready) << static_cast<int>(s);
    }
}

// On a stage with nothing built no transition runs: its wait ends at once and
// the script goes on in the same pass.
TEST(GameRuntime, TransitionWaitOnAnEmptyStageEndsAtOnce) {
    ScriptHarness h;
    auto& rt = h.start("a.sc", ".debug\n.debug\n");
    h.pass();
    // This wait is entered through its own method instead of SetState().
    rt.BeginTransitionWait();
    h.pass();
    EXPECT_EQ(rt.currentIndex(), 2);
    EXPECT_EQ(rt.state(), RunState::Ready);
}

} // namespace
} // namespace quilla
