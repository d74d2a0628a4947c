// The main loop rests until the next tick or event when a pass found nothing
// to do, and never in a pass that may have more to do at once. Played through
// the program's own assembly; the headless platform counts the rests (its
// time is virtual, so a rest costs nothing there).
#include "game/GamePlay.h"
#include "media/sound/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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

// A dark stage and a message window whose wait mark has three frames of
// different colours, so that every frame it shows changes the screen.
GameFiles markGame(const std::string& script) {
    Surface mark = test::solid(30, 10, 0xFF00FF00u);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 30; ++x)
            mark.row32(y)[x] = x < 20 ? 0xFFFF0000u : 0xFF0000FFu;
    GameFiles files;
    files.script("start.sc", script)
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF101010u))
        .picture("sys", "msgPanel.png", test::solid(800, 200, 0x80404040u))
        .picture("sys", "pauseAnime.png", std::move(mark));
    return files;
}

// The part of the screen the message window covers.
std::vector<std::uint32_t> windowArea(GamePlay& play) {
    std::vector<std::uint32_t> pixels;
    for (int y = 380; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            pixels.push_back(play.pixel(x, y));
    return pixels;
}

} // namespace

TEST(RestPlay, AtAStillClickWaitTheLoopRestsUntilTheWaitMarkMovesOn) {
    GamePlay play(markGame(".stage * dark.png 0 0\n.panel 1\n.message 1 * * Hello\n"
                           ".message 2 * * Two\n"));
    ASSERT_GE(play.runUntilTraced("\tstate\t10"), 0) << play.trace();
    play.runUntil(play.now() + 2);
    // Rest by rest, as the loop rests: nothing may change on screen before
    // the tick a rest ends at, and the mark must go on changing.
    RestTicks longest = 0;
    int changes = 0;
    auto shown = windowArea(play);
    while (play.now() < 400) {
        const std::uint32_t tick = play.now();
        const RestTicks rest = play.program().restTicks();
        ASSERT_GE(rest, 1u);
        ASSERT_LE(rest, 20u) << "the pointer check comes at least every 200 ms";
        longest = std::max(longest, rest);
        for (std::uint32_t t = 1; t < rest; ++t) {
            play.runUntil(tick + t);
            ASSERT_EQ(windowArea(play), shown) << "the screen changed " << t << " ticks into a rest of "
                                               << rest << " at tick " << tick;
        }
        play.runUntil(tick + rest);
        const auto now = windowArea(play);
        changes += now != shown;
        shown = now;
    }
    EXPECT_GE(longest, 5u) << "the loop woke at every tick";
    // A frame every 10 ticks from the wait on.
    EXPECT_GE(changes, 25);
    // Input wakes the loop, and the message goes on.
    play.act("click 400 300");
    ASSERT_GE(play.runUntilTraced("\tmessage\t2", 100), 0) << play.trace();
}

TEST(RestPlay, WhatMovesOnItsOwnKeepsTheLoopAwakeAtEveryTick) {
    const std::string clickWait = ".panel 1\n.message 1 * * Hello\n.message 2 * * Two\n";
    const struct {
        const char* what;
        std::string script;
        std::string input; // runner lines
        bool autoMode;
    } cases[] = {
        {"a timed wait", ".stage * dark.png 0 0\n.wait 3000\n", "", false},
        {"snow falling at a click wait", ".stage * dark.png 0 0\n.effect Snow\n" + clickWait, "", false},
        {"auto mode at a click wait", ".stage * dark.png 0 0\n" + clickWait, "", true},
        // Its end is told to the scene in the pass that finds it.
        {"music playing at a click wait", ".playBGM m01.ogg\n.stage * dark.png 0 0\n" + clickWait, "", false},
        // The corner menu grows for 16 ticks from the touch.
        {"the game menu opening", ".stage * dark.png 0 0\n" + clickWait, "140 move 780 580\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFiles files = markGame(c.script);
        files.picture("sys", "gameMenuBack.png", test::solid(160, 160, 0xFF3050A0u));
        for (const char* item : {"Skip", "Auto", "QSave", "System", "Load", "Save"})
            files.picture("sys", std::string("gameMenu") + item + ".png", test::solid(30, 20, 0xFFFF0000u));
        const int rate = 44100;
        files.file("bgm", "m01.ogg", test::encodeOgg(test::makeTone(5 * rate, 2, rate), 2, rate));
        GamePlay play(files, "start.sc", c.input);
        play.runUntil(150);
        if (c.autoMode) {
            ASSERT_GE(play.tickOf("\tstate\t10"), 0) << play.trace();
            play.program().scenes().current()->systemCommand("auto");
            play.runUntil(play.now() + 1);
            ASSERT_LT(play.tickOf("\tmessage\t2"), 0) << "auto mode went on at once";
        }
        if (!c.input.empty()) {
            ASSERT_GE(play.tickOf("\tgamemenu\tphase\topening"), 0) << play.trace();
        }
        // Over a whole cycle of the wait mark, which rests 10 ticks alone.
        for (int tick = 0; tick < 12; ++tick) {
            ASSERT_EQ(play.program().restTicks(), 1u) << "tick " << play.now() << "\n" << play.trace();
            play.runUntil(play.now() + 1);
        }
    }
}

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
