#include "ScriptHarness.h"

#include "platform/Events.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quilla {
namespace {

using test::ScriptHarness;

// The tick at which the trace shows command `index` executing.
long tickOfCommand(const ScriptHarness& h, int index) {
    std::istringstream in(h.traced);
    std::string line;
    const std::string needle = "\tcmd\t" + std::to_string(index) + "\t";
    while (std::getline(in, line))
        if (line.find(needle) != std::string::npos)
            return std::stol(line.substr(0, line.find('\t')));
    ADD_FAILURE() << "command " << index << " never ran";
    return -1;
}

enum class During {
    Nothing,
    Clicks,
    SkipMode,
    CtrlHeld,
    CtrlHeldSkipDisabled,
    CtrlHeldClsOff,
    CtrlHeldSinceActivation
};

TEST(WaitCommand, WaitsItsTicksUnlessSkipping) {
    struct Case {
        const char* name;
        During during;
        long elapsed; // ticks from the .wait to the command after it
    };
    const Case cases[] = {
        {"plain", During::Nothing, 300},
        {"clicks do not shorten it", During::Clicks, 300},
        {"skip mode ends it at once", During::SkipMode, 1},
        {"Ctrl ends it at once", During::CtrlHeld, 1},
        {"Ctrl with skipping disabled", During::CtrlHeldSkipDisabled, 300},
        {"Ctrl with cls off", During::CtrlHeldClsOff, 300},
        {"Ctrl held since the window was activated", During::CtrlHeldSinceActivation, 300},
    };
    for (const auto& c : cases) {
        ScriptHarness h;
        const bool disable = c.during == During::CtrlHeldSkipDisabled;
        auto& rt = h.start("main.sc", std::string(disable ? ".pragma skip_disable\n" : ".debug\n") +
                                          ".wait 300\n.debug\n");
        h.settings.setCls(c.during != During::CtrlHeldClsOff);
        h.pass();
        h.pass(); // the wait starts
        ASSERT_EQ(rt.state(), RunState::TimedWait) << c.name;
        switch (c.during) {
        case During::SkipMode:
            rt.SetPlayMode(PlayMode::Skip);
            break;
        case During::CtrlHeld:
        case During::CtrlHeldSkipDisabled:
        case During::CtrlHeldClsOff:
            h.keyboard.hold(platform::vk::Control);
            break;
        case During::CtrlHeldSinceActivation:
            h.keyboard.hold(platform::vk::Control);
            h.app.controlHeld = true;
            break;
        default:
            break;
        }
        for (int i = 0; i < 400 && rt.currentIndex() < 3; ++i) {
            if (c.during == During::Clicks) {
                rt.Click();
                rt.KeyDown(platform::vk::Return);
            }
            h.pass();
        }
        EXPECT_EQ(tickOfCommand(h, 2) - tickOfCommand(h, 1), c.elapsed) << c.name;
    }
}

TEST(WaitCommand, CtrlPressedAgainAfterActivationSkips) {
    ScriptHarness h;
    auto& rt = h.start("main.sc", ".wait 300\n.debug\n");
    h.keyboard.hold(platform::vk::Control);
    h.app.controlHeld = true;
    h.pass();
    EXPECT_FALSE(rt.IsSkipping());
    h.keyboard.release(platform::vk::Control); // released: the activation mark goes
    EXPECT_FALSE(rt.IsSkipping());
    EXPECT_FALSE(h.app.controlHeld);
    h.keyboard.hold(platform::vk::Control);
    EXPECT_TRUE(rt.IsSkipping());
    h.app.active = false; // not the foreground window
    EXPECT_FALSE(rt.IsSkipping());
    h.settings.setProgressInBackground(true);
    rt.SetPlayMode(PlayMode::Skip);
    EXPECT_TRUE(rt.IsSkipping());
}

TEST(TimerCommands, WaitTimerCountsFromSetTimerAcrossSlowCommands) {
    struct Case {
        int between;  // ticks the commands between take
        long elapsed; // from .setTimer to the command after .waitTimer
    };
    for (const Case c : {Case{120, 300}, Case{0, 300}, Case{400, 402}}) {
        ScriptHarness h;
        h.start("main.sc",
                ".setTimer 0\n.wait " + std::to_string(c.between) + "\n.waitTimer 300\n.debug\n");
        h.runToEnd();
        EXPECT_EQ(tickOfCommand(h, 3) - tickOfCommand(h, 0), c.elapsed) << c.between;
    }
}

TEST(TimerCommands, WaitBgmCountsFromTheMusicStart) {
    ScriptHarness h;
    h.start("main.sc", ".waitBGM 50\n.debug\n");
    h.clock.setStopwatch(Stopwatch::Music, 20);
    h.runToEnd();
    // It waits while the music stopwatch is at or below 50.
    EXPECT_EQ(tickOfCommand(h, 1) - tickOfCommand(h, 0), 30);
}

class AnimationHooks : public GameHooks {
  public:
    int running = 0; // passes left
    int asked = -2;
    bool animationRunning(int number) override {
        asked = number;
        return running-- > 0;
    }
};

TEST(WaitAnimationCommand, EndsWhenTheAnimationStopsOnClickOrAtTheLimit) {
    struct Case {
        const char* name;
        const char* line;
        int running;
        bool click;
        long elapsed;
        int asked; // the number the hooks were asked about (-2: never asked)
    };
    const Case cases[] = {
        {"no animation ends at once", ".waitAnimation 3", 0, false, 1, 3},
        {"until it stops", ".waitAnimation 3", 20, false, 21, 3},
        {"a click ends the clickable form", ".waitAnimation 3 1", 1 << 30, true, 1, -2},
        {"a click does not end the plain form", ".waitAnimation 3 0", 50, true, 51, 3},
        {"an endless animation gives up at the limit", ".waitAnimation", 1 << 30, false,
         static_cast<long>(GameRuntime::kAnimationWaitLimit), -1},
    };
    for (const auto& c : cases) {
        ScriptHarness h;
        auto& rt = h.start("main.sc", std::string(c.line) + "\n.debug\n");
        auto hooks = std::make_unique<AnimationHooks>();
        AnimationHooks* seen = hooks.get();
        seen->running = c.running;
        rt.setHooks(std::move(hooks));
        h.pass();
        if (c.click) rt.Click();
        h.runToEnd(5000);
        EXPECT_EQ(tickOfCommand(h, 1) - tickOfCommand(h, 0), c.elapsed) << c.name;
        EXPECT_EQ(seen->asked, c.asked) << c.name;
    }
}

} // namespace
} // namespace quilla
