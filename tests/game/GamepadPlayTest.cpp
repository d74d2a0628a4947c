// A game controller played through the program's own assembly: the runner's
// pad buttons give what the SDL platform's pads give (the same mapping), and
// each button does its job in the game; the settings can turn pads off.
#include "game/GamePlay.h"

#include "app/GameWorld.h"
#include "app/TitleMenuScene.h"
#include "core/SceneManager.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "text/BacklogView.h"
#include "text/GameText.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

// Texts appear at once, nothing saves by itself.
const std::string kSettings = "messageSpeedTBR\t0\nmessageSpeedRead\t0\nautoSaveCycle\t0\n";

// Each message waits for the player, so the number of the latest message traced tells how many
// presses got through.
const std::string kThreeMessages = ".panel 1\n.message 1 * A one\n.message 2 * B two\n"
                                   ".message 3 * C three\n.wait 3000\n";

GameFiles padGame(const std::string& script, const std::string& settings = kSettings) {
    GameFiles files;
    files.script("start.sc", ".stage * dark.png 0 0\n" + script)
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF202020u))
        .picture("sys", "msgPanel.png", test::solid(800, 200, 0xFF404040u));
    // The pictures for a choice are put into every game here, though just one test shows a choice.
    for (const char* name : {"SelectBlur.png", "SelectFocus.png", "SelectActive.png"})
        files.picture("sys", name, test::solid(400, 40, 0xFF303030u));
    // The settings given take the place of the defaults as a whole, so a test that wants one more
    // line appends it to kSettings.
    files.save["sysparams.txt"] = settings;
    return files;
}

// Null outside the game scene, at the title for example, and the callers do not check.
GameScene* sceneOf(GamePlay& play) {
    return dynamic_cast<GameScene*>(play.program().scenes().current());
}

GameWorld& world(GamePlay& play) {
    return dynamic_cast<GameWorld&>(sceneOf(play)->runtime()->hooks());
}

TEST(GamepadPlay, AAdvancesAClickWaitUnlessTheSettingsTurnPadsOff) {
    struct Case {
        const char* setting; // the "gamepad" line, or none
        // A missing line leaves pads on, and so does 5 as well as 1: of the values tried, 0 alone
        // turns them off.
        bool advances;
    } cases[] = {{nullptr, true}, {"1", true}, {"5", true}, {"0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "absent");
        std::string settings = kSettings;
        if (c.setting) settings += std::string("gamepad\t") + c.setting + "\n";
        GamePlay play(padGame(kThreeMessages, settings), "start.sc", "100 pad a\n");
        play.runUntil(150);
        // The first message must have been shown, or the absence of the second would prove
        // nothing.
        ASSERT_EQ(play.lines("\tmessage\t1").size(), 1u) << play.trace();
        EXPECT_EQ(play.lines("\tmessage\t2").size(), c.advances ? 1u : 0u) << play.trace();
    }
}

TEST(GamepadPlay, YOpensTheBacklogL1StepsBackAndBClosesIt) {
    GamePlay play(padGame(kThreeMessages), "start.sc",
                  "100 pad a\n150 pad a\n250 pad y\n300 pad l1\n350 pad b\n");
    // The two presses of a have brought up all three messages before y at 250. The checks at 280,
    // 330 and 380 each fall 30 ticks after an input and before the next one.
    play.runUntil(280);
    ASSERT_EQ(sceneOf(play)->runtime()->state(), RunState::Backlog) << play.trace();
    EXPECT_EQ(play.lines("\tbacklog\topen\t3").size(), 1u) << play.trace();
    // The view opens at entry 1, so the single l1 that follows has one step to take, to entry 0.
    EXPECT_EQ(world(play).aids().view()->currentEntry(), 1);
    play.runUntil(330);
    EXPECT_EQ(world(play).aids().view()->currentEntry(), 0);
    play.runUntil(380);
    EXPECT_EQ(play.lines("\tbacklog\tclose").size(), 1u) << play.trace();
    // Closing gives back the wait the backlog interrupted; b does not advance the script as well.
    EXPECT_EQ(sceneOf(play)->runtime()->state(), RunState::MessageEndWait);
}

TEST(GamepadPlay, R1SkipsAWaitWhileHeld) {
    struct Case {
        const char* input;
        const char* setting;
        bool skips;
    } cases[] = {
        {"100 paddown r1\n", "1", true},
        // Pressed and let go at once: skipping is holding, not a switch.
        {"100 pad r1\n", "1", false},
        {"100 paddown r1\n", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " gamepad " + c.setting);
        GamePlay play(padGame(".wait 1000\n.debug after\n.wait 3000\n",
                              kSettings + "gamepad\t" + c.setting + "\n"),
                      "start.sc", c.input);
        // The limit has to exceed the full wait of 1000, because the cases that do not skip sit
        // through all of it.
        ASSERT_GE(play.runUntilTraced("\t.debug", 2000), 0) << play.trace();
        // tickOf() takes the first match, so this measures the wait before .debug and not the long
        // one after it.
        const long waited = play.tickOf("\t.debug") - play.tickOf("\t.wait");
        if (c.skips)
            EXPECT_LE(waited, 60) << play.trace();
        else
            EXPECT_GE(waited, 1000) << play.trace();
    }
}

TEST(GamepadPlay, TheDpadMovesTheFocusThroughAChoiceAndAPicksIt) {
    // Down three times to the last choice, up once: the second.
    GamePlay play(padGame(".select one:L1 two:L2 three:L3\n.wait 3000\n"), "start.sc",
                  "100 pad down\n110 pad down\n120 pad down\n130 pad up\n140 pad a\n");
    // The take is awaited rather than read at a fixed tick, and the last press comes at 140, well
    // within the 500.
    ASSERT_GE(play.runUntilTraced("\tchoice\ttake", 500), 0) << play.trace();
    // Choices are counted from 0 in the trace, so the second one is reported as 1 with its text.
    EXPECT_EQ(play.lines("\tchoice\ttake").front(), "choice\ttake\t1\ttwo");
}

TEST(GamepadPlay, AtTheTitleTheDpadMovesThePointerOverTheButtonsAndAPressesOne) {
    GameFiles files = padGame(".wait 3000\n");
    files.picture("sys", "topmenu.png", test::solid(800, 600, 0xFF336699u));
    // Each picture gets the size of its button's hit area, so what is drawn covers just what can
    // be pressed.
    for (const auto& b : TitleMenuScene::kButtons)
        files.picture("sys", std::string(b.picture),
                      test::solid(b.hitArea.width(), b.hitArea.height(), 0xFF808080u));
    // Down to "NewGame", "LoadGame", back up to "NewGame".
    GamePlay play(files, "", "150 pad down\n160 pad down\n170 pad up\n");
    // An empty start name leads to the title menu, which must be up before the first press at 150.
    ASSERT_GE(play.runUntilTraced("\tscene\ttitle", 100), 0) << play.trace();
    play.runUntil(180);
    int x = 0, y = 0;
    ASSERT_TRUE(play.platform().cursorPosition(x, y));
    const Rect newGame = TitleMenuScene::kButtons[0].hitArea;
    // The right and bottom edges do not belong to the area: one from 100 to 200 holds 100 to 199.
    EXPECT_TRUE(x >= newGame.left && x < newGame.right && y >= newGame.top && y < newGame.bottom)
        << x << "," << y;
    // Moving over a button must not press it. That is why a is sent by act() after this check and
    // not in the input script.
    EXPECT_EQ(play.lines("\tscene\tgame").size(), 0u);
    play.act("pad a");
    // "NewGame": the game scene follows the title.
    EXPECT_GE(play.runUntilTraced("\tscene\tgame", 500), 0) << play.trace();
}

TEST(GamepadPlay, StartOpensTheContextMenuBackPlaysAutomaticallyAndXHidesThePanel) {
    // The context menu is cancelled at 150 so that the back button at 200 reaches the game and not
    // the menu.
    GamePlay play(padGame(kThreeMessages), "start.sc", "100 pad start\n150 pad b\n200 pad back\n");
    play.runUntil(120);
    EXPECT_EQ(play.lines("\tmenu\topen").size(), 1u) << play.trace();
    play.runUntil(170);
    EXPECT_EQ(play.lines("\tmenu\tcancel").size(), 1u) << play.trace();
    play.runUntil(210);
    EXPECT_EQ(sceneOf(play)->runtime()->playMode(), PlayMode::Auto) << play.trace();

    // X stops the automatic play and hides the panel; pressed again, it
    // shows it.
    play.act("pad x");
    // act() hands the button over at once, but the game answers in its passes, so two ticks are
    // run before looking.
    play.runUntil(play.now() + 2);
    EXPECT_EQ(sceneOf(play)->runtime()->playMode(), PlayMode::Normal);
    EXPECT_TRUE(world(play).text()->panelHidden());
    play.act("pad x");
    play.runUntil(play.now() + 2);
    EXPECT_FALSE(world(play).text()->panelHidden());
}

} // namespace
