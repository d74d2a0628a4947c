// The main loop rests until the next tick or event when a pass found nothing
// to do, and never in a pass that may have more to do at once. Played through
// the program's own assembly; the headless platform counts the rests (its
// time is virtual, so a rest costs nothing there).
#include "game/GamePlay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

// The rests of each pass, by the pass's tick, from now until `tick`.
std::map<std::uint32_t, int> restsUntil(GamePlay& play, std::uint32_t tick) {
    std::map<std::uint32_t, int> rests;
    while (!play.ended() && play.now() < tick) {
        const int before = play.platform().waits();
        play.runUntil(play.now() + 1);
        rests[play.now()] = play.platform().waits() - before;
    }
    return rests;
}

} // namespace

TEST(RestPlay, RestsOnlyInPassesThatPolledAWaitAndFoundNoInput) {
    GameFiles files;
    files.script("start.sc", ".set a = 1\n.set b = 2\n.set c = 3\n.wait 50\n.set d = 4\n.wait 3000\n");
    GamePlay play(files);
    const long waitStarts = play.runUntilTraced("\t.wait");
    ASSERT_GE(waitStarts, 0);
    // Every pass so far ran a command or started the game: none rested.
    EXPECT_EQ(play.platform().waits(), 0);

    auto rests = restsUntil(play, static_cast<std::uint32_t>(waitStarts) + 100);
    const long secondWait = play.tickOf("\t.wait", 1);
    ASSERT_GT(secondWait, waitStarts);
    const long fourth = play.tickOf("\t.set", 3);
    ASSERT_GT(fourth, waitStarts);
    for (const auto& [tick, count] : rests) {
        // The pass that ended the wait and ran the next command, and the one
        // that ran the next wait's command, go on at once.
        if (tick == fourth || tick == secondWait) {
            EXPECT_EQ(count, 0) << "tick " << tick;
        } else if (tick > waitStarts + 1 && tick < fourth - 1) {
            EXPECT_EQ(count, 1) << "tick " << tick << ": a pass that only polled the wait";
        }
    }

    // Input comes: the pass that handles it goes on at once, the next rests.
    play.act("click 400 300");
    rests = restsUntil(play, play.now() + 2);
    ASSERT_EQ(rests.size(), 2u);
    EXPECT_EQ(rests.begin()->second, 0) << "the pass that handled the click";
    EXPECT_EQ(rests.rbegin()->second, 1);
}
