// The main loop rests until the next tick or event when a pass found nothing
// to do, and never in a pass that may have more to do at once. Played through
// the program's own assembly; the headless platform counts the rests (its
// time is virtual, so a rest costs nothing there).
#include "game/GamePlay.h"
#include "game/RestCheck.h"
#include "app/TitleMenuScene.h"
#include "media/sound/SoundFixtures.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;
using test::restAsTheLoopDoes;
using test::Rests;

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

// A dark stage and a message window whose wait mark (unless left out) has
// three frames of different colours, so that every frame changes the screen.
GameFiles markGame(const std::string& script, bool withMark = true) {
    Surface mark = test::solid(30, 10, 0xFF00FF00u);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 30; ++x)
            mark.row32(y)[x] = x < 20 ? 0xFFFF0000u : 0xFF0000FFu;
    GameFiles files;
    files.script("start.sc", script)
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF101010u))
        .picture("sys", "msgPanel.png", test::solid(800, 200, 0x80404040u));
    if (withMark) files.picture("sys", "pauseAnime.png", std::move(mark));
    return files;
}

GameFiles& addMusic(GameFiles& files, const std::string& name) {
    const int rate = 44100;
    return files.file("bgm", name, test::encodeOgg(test::makeTone(5 * rate, 2, rate), 2, rate));
}

} // namespace

TEST(RestPlay, AtAClickWaitTheLoopRestsUntilTheWaitMarkOrTheSnowMovesOn) {
    const struct {
        const char* what;
        const char* before; // script lines before the message
        bool mark;
    } cases[] = {
        {"in silence", "", true},
        {"with music playing", ".playBGM m01.ogg\n", true},
        // Without the mark, so that only the snow's own pace ends a rest.
        {"with snow falling", ".effect Snow\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFiles files = markGame(std::string(".stage * dark.png 0 0\n") + c.before +
                                   ".panel 1\n.message 1 * * Hello\n.message 2 * * Two\n",
                                   c.mark);
        addMusic(files, "m01.ogg");
        for (const char* size : {"S", "M", "L"})
            files.picture("sys", std::string("snow") + size + ".png", test::solid(4, 4, 0xFFFFFFFFu));
        GamePlay play(files);
        ASSERT_GE(play.runUntilTraced("\tstate\t10"), 0) << play.trace();
        play.runUntil(play.now() + 2);
        const Rests rests = restAsTheLoopDoes(play, 400);
        EXPECT_GE(rests.longest, 5u) << "the loop woke at every tick";
        // A frame of the mark or the snow every 10 ticks from the wait on.
        EXPECT_GE(rests.changes, 25);
        // Input wakes the loop, and the message goes on.
        play.act("click 400 300");
        ASSERT_GE(play.runUntilTraced("\tmessage\t2", 100), 0) << play.trace();
    }
}

TEST(RestPlay, AtAClickWaitThePartsThatMoveOnTheirOwnSetTheRest) {
    // No wait mark: only the part itself ends a rest. Each row's part changes
    // the screen at its own pace, and never inside a rest.
    // A panorama whose every column differs from its neighbours.
    auto wide = [] {
        Surface picture;
        EXPECT_TRUE(picture.Create(1000, 600, 32));
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1000; ++x)
                picture.row32(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(x * 16);
        return picture;
    };
    const auto eyes = test::AniWriter()
                          .frame("eyes " + test::kEyeOpen, 8, 8, 500, 300, 0xFF00FF00u)
                          .frame("eyes " + test::kEyeHalf, 8, 8, 500, 300, 0xFFFFFF00u)
                          .frame("eyes " + test::kEyeClosed, 8, 8, 500, 300, 0xFFFF0000u)
                          .bytes();
    const auto lamp = test::AniWriter()
                          .frame("lamp A", 8, 8, 100, 100, 0xFFFFFF00u)
                          .script("lamp @;A:7;*:13;~")
                          .bytes();
    const struct {
        const char* what;
        std::string stage; // the lines before the message
        RestTicks longestAtLeast;
        int changesAtLeast; // over 300 ticks
        // (The window's pointer check may cut a rest short: at most 20 ticks.)
    } cases[] = {
        // Sequence 2 holds the eyes open 150 to 650 ticks a cycle, then
        // blinks in four steps of 10 to 20 ticks.
        {"blinking eyes", ".stage * eyes.png 0 0\n", 20, 4},
        {"a sequence animation", ".stage * lamp.png 0 0\n", 10, 25},
        {"cross-fading pictures", ".stage * dark.png 0 0\n.effect CrossFade a.png:b.png 16 6\n", 6, 40},
        {"the crossing signal", ".stage * dark.png 0 0\n.effect Crossing\n", 10, 5},
        {"a panorama", ".stage * dark.png 0 0\n.effect WScroll wide.png:0 -1 10\n", 10, 25},
        {"a cut-in held for a while", ".stage * dark.png 0 0\n.effect Cutin cut.png 100 150\n", 4,
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFiles files = markGame(c.stage + ".panel 1\n.message 1 * * Hello\n.message 2 * * Two\n",
                                   false);
        files.picture("bg", "eyes.png", test::solid(800, 600, 0xFF202020u))
            .file("bg", "eyes.ani", eyes)
            .picture("bg", "lamp.png", test::solid(800, 600, 0xFF202020u))
            .file("bg", "lamp.ani", lamp)
            .picture("bg", "a.png", test::solid(800, 600, 0xFF0000FFu))
            .picture("bg", "b.png", test::solid(800, 600, 0xFFFF8000u))
            .picture("bg", "cut.png", test::solid(800, 200, 0xFF00FFFFu))
            .picture("bg", "wide.png", wide())
            .picture("sys", "crossing1.png", test::solid(40, 40, 0xFFFF0000u))
            .picture("sys", "crossing2.png", test::solid(40, 40, 0xFFFFFF00u));
        GamePlay play(files);
        ASSERT_GE(play.runUntilTraced("\tstate\t10"), 0) << play.trace();
        play.runUntil(play.now() + 2);
        const Rests rests = restAsTheLoopDoes(play, play.now() + 300);
        EXPECT_GE(rests.longest, c.longestAtLeast) << "the loop woke before the part was due";
        EXPECT_GE(rests.changes, c.changesAtLeast) << "the part stopped moving";
        play.act("click 400 300");
        ASSERT_GE(play.runUntilTraced("\tmessage\t2", 100), 0) << play.trace();
    }
}

TEST(RestPlay, TheGameMenuOpenAndStillRestsUntilThePointerMoves) {
    GameFiles files = markGame(".stage * dark.png 0 0\n.panel 1\n.message 1 * * Hello\n.message 2 * * Two\n");
    files.picture("sys", "gameMenuBack.png", test::solid(160, 160, 0xFF3050A0u));
    for (const char* item : {"Skip", "Auto", "QSave", "System", "Load", "Save"})
        files.picture("sys", std::string("gameMenu") + item + ".png", test::solid(30, 20, 0xFFFF0000u));
    GamePlay play(files, "start.sc", "140 move 780 580\n");
    // Grown after 16 ticks, the items faded in to their rest opacity after 83.
    play.runUntil(300);
    ASSERT_EQ(play.tickOf("\tgamemenu\tphase\tclosing"), -1) << play.trace();
    ASSERT_GE(play.tickOf("\tgamemenu\tphase\topen"), 0) << play.trace();
    Rests rests = restAsTheLoopDoes(play, play.now() + 100);
    EXPECT_GE(rests.longest, 5u) << "the open menu kept the loop awake";
    // An item under the pointer brightens at every tick.
    play.act("move 740 455"); // quick save
    play.runUntil(play.now() + 1);
    EXPECT_EQ(play.program().restTicks(), 1u);
}

TEST(RestPlay, TheTitleRestsBetweenItsFadesWithItsMusicPlaying) {
    GameFiles files = markGame(".wait 3000\n");
    files.picture("sys", "topmenu.png", test::solid(800, 600, 0xFF336699u));
    for (const auto& b : TitleMenuScene::kButtons)
        files.picture("sys", std::string(b.picture),
                      test::solid(b.hitArea.width(), b.hitArea.height(), 0xFF808080u));
    addMusic(files, std::string(TitleMenuScene::kMusic));
    GamePlay play(files, "");
    ASSERT_GE(play.runUntilTraced("\tscene\ttitle", 100), 0) << play.trace();
    // Faded in.
    play.runUntil(play.now() + 100);
    ASSERT_GE(play.tickOf("\tsound\tstart"), 0) << play.trace();
    const Rests rests = restAsTheLoopDoes(play, play.now() + 200);
    EXPECT_EQ(rests.longest, 10u) << "the music's reaping sets the longest rest";
    EXPECT_EQ(rests.changes, 0);
    play.act("click 690 65");
    EXPECT_GE(play.runUntilTraced("\tscene\tgame", 500), 0) << play.trace();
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
        {"auto mode at a click wait", ".stage * dark.png 0 0\n" + clickWait, "", true},
        // The corner menu grows for 16 ticks from the touch.
        {"the game menu opening", ".stage * dark.png 0 0\n" + clickWait, "140 move 780 580\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFiles files = markGame(c.script);
        files.picture("sys", "gameMenuBack.png", test::solid(160, 160, 0xFF3050A0u));
        for (const char* item : {"Skip", "Auto", "QSave", "System", "Load", "Save"})
            files.picture("sys", std::string("gameMenu") + item + ".png", test::solid(30, 20, 0xFFFF0000u));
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

TEST(RestPlay, SkippingGoesOnFromPassToPassWithoutPausing) {
    std::string script = ".panel 1\n";
    for (int i = 1; i <= 40; ++i)
        script += ".message " + std::to_string(i) + " * * line" + std::to_string(i) + "\n";
    GameFiles files;
    files.script("start.sc", script + ".wait 3000\n");
    // Read on by clicks, the loop pauses between the passes that show the
    // messages; skipping with Ctrl held, it does not.
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "Ctrl held" : "clicking");
        std::string input = skip ? "20 keydown ctrl\n" : "";
        for (int i = 0; !skip && i < 120; ++i)
            input += std::to_string(20 + 5 * i) + " advance\n";
        GamePlay play(files, "start.sc", input);
        ASSERT_GE(play.runUntilTraced("\tmessage\t5"), 0) << play.trace();
        const int before = play.platform().pauses();
        ASSERT_GE(play.runUntilTraced("\tmessage\t35", 1000), 0) << play.trace();
        if (skip) {
            EXPECT_EQ(play.platform().pauses(), before);
        } else {
            EXPECT_GE(play.platform().pauses(), before + 30);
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
