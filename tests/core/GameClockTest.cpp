#include "core/GameClock.h"
#include "platform/SteadyTimerDevice.h"
#include "platform/headless/VirtualTimerDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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
    // than a period and the millisecond of slack for a sleep counted on
    // another clock, whatever the machine's speed.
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

TEST(GameClock, LaterTicksAreDueAUnitApartAndARestIsAtMostASecond) {
    VirtualTimerDevice device(10);
    GameClock clock;
    ASSERT_TRUE(clock.start(10, device));
    const int next = clock.msUntilTicks(1);
    const int tenth = clock.msUntilTicks(10);
    // Each reading rounds up on its own, a moment apart.
    EXPECT_GE(tenth - next, 85);
    EXPECT_LE(tenth - next, 91);
    EXPECT_EQ(clock.msUntilTicks(kRestUntilInput), 1000);
    EXPECT_GE(clock.msUntilTicks(0), 1) << "a rest of no ticks still waits for the next";
    EXPECT_LE(clock.msUntilTicks(0), 11);
}

namespace {
// Holds ended periods until the clock polls it, as the real timer does
// between readings.
class PendingDevice final : public platform::TimerDevice {
public:
    bool periodRange(unsigned& minMs, unsigned& maxMs) override {
        minMs = 1;
        maxMs = 1000;
        return true;
    }
    bool start(unsigned, std::function<void()> tick) override {
        tick_ = std::move(tick);
        return true;
    }
    void stop() override { tick_ = nullptr; }
    void poll() override {
        for (; pending > 0 && tick_; --pending)
            tick_();
    }
    int pending = 0;

private:
    std::function<void()> tick_;
};
} // namespace

TEST(GameClock, PeriodsEndedBeforeACounterIsSetAreCountedFirst) {
    PendingDevice device;
    GameClock clock;
    ASSERT_TRUE(clock.start(10, device));
    device.pending = 5;
    clock.resetStopwatch(Stopwatch::Wait);
    EXPECT_EQ(clock.stopwatch(Stopwatch::Wait), 0u) << "ticks from before the reset";
    EXPECT_EQ(clock.now(), 5u);
    device.pending = 4;
    clock.setCountdown(Countdown::CursorHide, 3);
    EXPECT_EQ(clock.countdown(Countdown::CursorHide), 3u);
    device.pending = 2;
    EXPECT_EQ(clock.countdown(Countdown::CursorHide), 1u);
    EXPECT_EQ(clock.stopwatch(Stopwatch::Wait), 6u);
}

TEST(GameClock, RealTimerAdvancesWhenRead) {
    platform::SteadyTimerDevice device;
    GameClock clock;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(clock.start(10, device));
    const int rest = clock.msUntilNextTick();
    EXPECT_GE(rest, 1);
    EXPECT_LE(rest, 11);
    // Nobody reads the clock for a while: the periods are still all there.
    std::this_thread::sleep_for(std::chrono::milliseconds(35));
    EXPECT_GE(clock.now(), 3u);
    // Readings on several threads at once never count a period twice.
    std::atomic<bool> go{true};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (go)
                (void)clock.stopwatch(Stopwatch::Game);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    go = false;
    for (auto& reader : readers)
        reader.join();
    clock.stop();
    const auto ticks = clock.now();
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - started)
                               .count();
    EXPECT_GE(ticks, 13u);
    EXPECT_LE(ticks, static_cast<std::uint32_t>(elapsedMs / 10));
    EXPECT_EQ(clock.stopwatch(Stopwatch::Game), ticks);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(clock.now(), ticks);
}
