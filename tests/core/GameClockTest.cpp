#include "core/GameClock.h"
#include "platform/ThreadTimerDevice.h"
#include "platform/headless/VirtualTimerDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace quilla;
using platform::VirtualTimerDevice;

TEST(GameClock, CoarseDeviceStillYieldsExactTicks) {
    // A device whose minimum period is 15 ms: every timer call adds 1 or 2
    // ticks, and the remainder is carried, so 2 calls give exactly 3 ticks.
    VirtualTimerDevice device(15);
    GameClock clock;
    ASSERT_TRUE(clock.start(10, device));
    EXPECT_EQ(clock.periodMs(), 15u);
    std::uint32_t expected[] = {1, 3, 4, 6, 7, 9};
    for (auto e : expected) {
        device.fire();
        EXPECT_EQ(clock.now(), e);
    }
    // 100 calls of 15 ms are 1500 ms: exactly 150 ticks in all.
    for (int i = 0; i < 94; ++i)
        device.fire();
    EXPECT_EQ(clock.now(), 150u);
}

TEST(GameClock, FineDeviceRunsAtTheUnit) {
    // A device that could go down to 1 ms still runs at the 10-ms unit: one
    // call, one tick.
    VirtualTimerDevice device(1);
    GameClock clock;
    ASSERT_TRUE(clock.start(10, device));
    EXPECT_EQ(clock.periodMs(), 10u);
    device.fire();
    EXPECT_EQ(clock.now(), 1u);
}

TEST(GameClock, StopwatchesAndCountdowns) {
    VirtualTimerDevice device;
    GameClock clock;
    ASSERT_TRUE(clock.start(10, device));
    clock.setCountdown(Countdown::CursorHide, 3);
    for (int i = 0; i < 5; ++i)
        device.fire();
    EXPECT_EQ(clock.now(), 5u);
    EXPECT_EQ(clock.stopwatch(Stopwatch::Menu), 5u);
    EXPECT_EQ(clock.countdown(Countdown::CursorHide), 0u); // stops at 0, never wraps
    clock.resetStopwatch(Stopwatch::Menu);
    device.fire();
    EXPECT_EQ(clock.stopwatch(Stopwatch::Menu), 1u);
    EXPECT_EQ(clock.stopwatch(Stopwatch::Game), 6u);
}

TEST(GameClock, RestartZeroesEverything) {
    VirtualTimerDevice device;
    GameClock clock;
    ASSERT_TRUE(clock.start(10, device));
    device.fire();
    clock.setCountdown(Countdown::Spare1, 50);
    ASSERT_TRUE(clock.start(10, device));
    EXPECT_EQ(clock.now(), 0u);
    EXPECT_EQ(clock.countdown(Countdown::Spare1), 0u);
}

namespace {
class BrokenDevice final : public platform::TimerDevice {
public:
    bool periodRange(unsigned&, unsigned&) override { return false; }
    bool start(unsigned, std::function<void()>) override { return true; }
    void stop() override {}
};
} // namespace

TEST(GameClock, UnqueryableDeviceLeavesClockAtZero) {
    BrokenDevice device;
    GameClock clock;
    EXPECT_FALSE(clock.start(10, device));
    EXPECT_FALSE(clock.running());
    EXPECT_EQ(clock.now(), 0u);
    EXPECT_EQ(clock.msUntilNextTick(), 0) << "no tick will come";
}

TEST(GameClock, NextTickIsDueAPeriodAfterTheLastTimerCall) {
    // The main loop rests this long: never 0 (that would spin), never more
    // than a period and the millisecond of slack for a late timer thread,
    // whatever the machine's speed.
    VirtualTimerDevice device(15);
    GameClock clock;
    ASSERT_TRUE(clock.start(10, device));
    for (int i = 0; i < 3; ++i) {
        const int ms = clock.msUntilNextTick();
        EXPECT_GE(ms, 1);
        EXPECT_LE(ms, 16);
        device.fire();
    }
    // A timer call long overdue: the rest is the shortest one.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(clock.msUntilNextTick(), 1);
}

TEST(GameClock, RealTimerThreadAdvances) {
    platform::ThreadTimerDevice device;
    GameClock clock;
    ASSERT_TRUE(clock.start(10, device));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (clock.now() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(clock.now(), 3u);
    clock.stop();
    auto stopped = clock.now();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(clock.now(), stopped);
}
