#include "ScriptHarness.h"
#include "stage/StageFixture.h"

#include "platform/Events.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quilla {
namespace {

using test::GameArchives;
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

// Backgrounds in the game's archive whose animation files run a sequence: for
// 20 or 50 ticks, or for ever; "still" has none.
GameArchives::Entries animatedBackgrounds(const std::filesystem::path& scratch) {
    const std::string room = test::pngFile(test::solid(800, 600, 0xFF101010u), scratch);
    auto lamp = [](const std::string& script) {
        return test::AniWriter()
            .frame("lamp A", 10, 10, 100, 100, 0xFFFFFF00u)
            .script(script)
            .bytes();
    };
    GameArchives::Entries entries;
    auto& bg = entries["bg"];
    for (const char* name : {"still", "once20", "once50", "loop"})
        bg.emplace_back(std::string(name) + ".png", room);
    bg.emplace_back("once20.ani", lamp("lamp A:20"));
    bg.emplace_back("once50.ani", lamp("lamp A:50"));
    bg.emplace_back("loop.ani", lamp("lamp @;A:2;*:2;~"));
    return entries;
}

TEST(WaitAnimationCommand, EndsWhenTheAnimationStopsOnClickOrAtTheLimit) {
    // The sequences start with the `.stage` before the wait, so a sequence
    // that stops by itself is timed from there; the other ends are timed
    // from the wait.
    struct Case {
        const char* name;
        const char* background;
        const char* line;
        bool click;
        long fromWait;  // ticks from the wait to the command after it, or -1
        long fromStage; // ticks from the `.stage` to that command, or -1
    };
    const Case cases[] = {
        {"no animation ends at once", "still", ".waitAnimation 3", false, 1, -1},
        {"until it stops", "once20", ".waitAnimation 3", false, -1, 20},
        {"a click ends the clickable form", "loop", ".waitAnimation 3 1", true, 1, -1},
        {"a click does not end the plain form", "once50", ".waitAnimation 3 0", true, -1, 50},
        {"an endless animation gives up at the limit", "loop", ".waitAnimation", false,
         static_cast<long>(GameRuntime::kAnimationWaitLimit), -1},
    };
    for (const auto& c : cases) {
        ScriptHarness h;
        h.addArchives(animatedBackgrounds(h.dir.path()));
        h.addLayers();
        // Transitions of speed 0 finish at once, so that the sequences
        // start running with the `.stage`.
        auto& rt = h.start("main.sc", std::string(".transition 0 * 0\n.stage * ") + c.background +
                                          ".png 0 0\n" + c.line + "\n.debug\n");
        while (rt.currentIndex() < 3 && h.pass()) {
        }
        ASSERT_TRUE(rt.state() == RunState::AnimationWait ||
                    rt.state() == RunState::AnimationWaitClickable)
            << c.name << " " << static_cast<int>(rt.state());
        if (c.click) rt.Click();
        h.runToEnd(5000);
        if (c.fromWait >= 0) {
            EXPECT_EQ(tickOfCommand(h, 3) - tickOfCommand(h, 2), c.fromWait) << c.name;
        }
        if (c.fromStage >= 0) {
            EXPECT_EQ(tickOfCommand(h, 3) - tickOfCommand(h, 1), c.fromStage) << c.name;
        }
    }
}

} // namespace
} // namespace quilla
