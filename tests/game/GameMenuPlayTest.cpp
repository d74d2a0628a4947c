// The corner game menu played through the program's own assembly: when it
// may open, how it grows, its items, and what closes it.
#include "game/GamePlay.h"

#include "app/GameWorld.h"
#include "core/SceneManager.h"
#include "media/widget/Widget.h"
#include "media/widget/WidgetGroup.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "stage/Camera.h"
#include "stage/Stage.h"
#include "text/GameMenu.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

// Written without an alpha byte because GamePlay::pixel() masks it off, so the value can be
// compared with a screen pixel directly. menuGame() adds 0xFF000000 when it paints the picture.
constexpr std::uint32_t kDark = 0x202020;
constexpr int kW = 160, kH = 160; // the background, hanging from (794, 585)
// The corner at (794, 585) stays fixed, so the full-size background starts at (634, 425). Every
// pointer position and sampled pixel below counts from there.
constexpr int kLeft = 794 - kW, kTop = 585 - kH;
constexpr std::uint32_t kBack = 0xFF3050A0u, kBackAuto = 0xFF50A030u;

// The menu's pictures: a background, and 30 x 20 items of their own colours.
GameFiles menuGame(const std::string& script, const std::string& settings = "") {
    // Each test's script text follows a fixed head that sets the dark stage and panel 1, so a test
    // may change either by starting its own text with another command.
    GameFiles files;
    files.script("start.sc", ".stage * dark.png 0 0\n.panel 1\n" + script)
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF000000u | kDark))
        .picture("bg", "light.png", test::solid(800, 600, 0xFFE0E0E0u))
        .picture("sys", "msgPanel.png", test::solid(800, 150, 0xFF404040u))
        .picture("sys", "gameMenuBack.png", test::solid(kW, kH, kBack))
        .picture("sys", "gameMenuBackAuto.png", test::solid(kW, kH, kBackAuto))
        .picture("sys", "gameMenuSkip.png", test::solid(30, 20, 0xFFFF0000u))
        .picture("sys", "gameMenuAuto.png", test::solid(30, 20, 0xFFFF8000u))
        .picture("sys", "gameMenuQSave.png", test::solid(30, 20, 0xFF00FF00u))
        .picture("sys", "gameMenuSystem.png", test::solid(30, 20, 0xFF0000FFu))
        .picture("sys", "gameMenuLoad.png", test::solid(30, 20, 0xFFFFFF00u))
        .picture("sys", "gameMenuSave.png", test::solid(30, 20, 0xFF00FFFFu));
    // The two zero message speeds let tests reach a message's end wait without waiting out a
    // reveal. `settings` is appended, so it must be whole "key<TAB>value" lines. Tests that need a
    // slow reveal assign this entry again, which discards all of these lines.
    files.save["sysparams.txt"] =
        "messageSpeedTBR\t0\nmessageSpeedRead\t0\nautoSaveCycle\t0\n" + settings;
    return files;
}

// Item centres: the items' places on the background plus half their size.
constexpr int kItemDx[5] = {23, 100, 112, 72, 27};
// The order matches GameMenu's item indices, as the tests rely on: 0 is skip or auto, 1 quick
// save, 2 system, 3 load and 4 save.
constexpr int kItemDy[5] = {41, 22, 97, 127, 101};
// Gives "x y" ready for a runner-script line. Item 2, for example, is 634 + 112 + 15 and 425 + 97
// + 10, hence "761 532".
std::string itemPoint(int i) {
    return std::to_string(kLeft + kItemDx[i] + 15) + " " + std::to_string(kTop + kItemDy[i] + 10);
}

// d + ((s - d) x w >> 8) for each of red, green and blue.
std::uint32_t blend(std::uint32_t s, std::uint32_t d, int w) {
    // The top byte stays zero and the alpha of `s` is ignored, so the result compares directly
    // with GamePlay::pixel().
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int sc = static_cast<int>((s >> shift) & 0xFF);
        const int dc = static_cast<int>((d >> shift) & 0xFF);
        // Weight 255 stops just short of the source: 80 over 32 gives 32 + (48 x 255 >> 8) = 79. A
        // negative difference rounds down: 0 over 47 at 165 is 47 + (-7755 >> 8) = 47 - 31 = 16.
        out |= static_cast<std::uint32_t>(dc + (((sc - dc) * w) >> 8)) << shift;
    }
    return out;
}

// Null while the current scene is not a GameScene. The tests dereference the result unchecked, so
// they call this only with the game on screen.
GameScene* sceneOf(GamePlay& play) {
    return dynamic_cast<GameScene*>(play.program().scenes().current());
}

// Needs a running game scene. The cast is to a reference, so hooks of another type would throw
// std::bad_cast instead of giving null.
GameMenu& menuOf(GamePlay& play) {
    return dynamic_cast<GameWorld&>(sceneOf(play)->runtime()->hooks()).aids().menu();
}

// The tick of the first trace line that is exactly `text` after its tick;
// -1 when there is none.
long tickOfLine(const GamePlay& play, const std::string& text) {
    // GamePlay::tickOf() matches substrings, and "phase\topen" is also the beginning of
    // "phase\topening". Comparing everything after the first tab keeps the two phases apart.
    std::istringstream in(play.trace());
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos && line.substr(tab + 1) == text)
            return std::stol(line.substr(0, tab));
    }
    return -1;
}
const std::string kOpen = "gamemenu\tphase\topen";

// The second message gives tests a visible sign that a click or a skip got through to the game:
// its "message 2" trace line.
const std::string kTwoMessages = ".message 1 * * one\n.message 2 * * two\n.wait 3000\n";

// Follows the growth tick by tick, then checks its total length, the jump to full opacity, and
// finally the composed pixels.
TEST(GameMenuPlay, ItGrowsTenPixelsATickFadingInThenOpensAtFullOpacity) {
    GamePlay play(menuGame(kTwoMessages), "start.sc", "100 move 780 580\n");
    const long opening = play.runUntilTraced("\tgamemenu\tphase\topening", 200);
    ASSERT_GE(opening, 0) << play.trace();
    EXPECT_GE(play.tickOf("\tgamemenu\tsound\tcursor.wav"), 0);
    GameMenu& menu = menuOf(play);
    int last = -1;
    // Each turn advances the clock by one tick. The first turn only records a starting width,
    // since `last` is still -1.
    for (int k = 0; k < 5; ++k) {
        play.runUntil(play.now() + 1);
        const int width = menu.width();
        if (last >= 0) {
            EXPECT_EQ(width, last + 10);
        }
        EXPECT_EQ(menu.height(), width);
        // Opacity follows the width in whole numbers: 40 wide gives 40 x 200 / 160 = 50. The
        // formula would end at 200 for the full 160, so the 255 expected below belongs to the open
        // phase alone.
        EXPECT_EQ(menu.backgroundAlpha(), width * 200 / kW);
        // The right edge stays at 794 and the picture grows to the left, so x falls as the width
        // rises.
        EXPECT_EQ(menu.backgroundLayer().x(), 794 - width);
        last = width;
    }
    play.runUntil(play.now() + 30);
    const long open = tickOfLine(play, kOpen);
    ASSERT_GE(open, 0) << play.trace();
    // 160 pixels at 10 a tick make 16 ticks between the two trace lines.
    EXPECT_EQ(open - opening, kW / 10) << play.trace();
    EXPECT_EQ(menu.backgroundAlpha(), 255);
    // Items rest at 165, 2 a tick.
    play.runUntil(play.now() + 100);
    // Even from zero, 165 at 2 a tick takes 83 ticks, so the 100 just run are enough.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(menu.item(i).alpha(), 165) << i;
    // On screen: the background at opacity 255 over the stage, and an item
    // at 165 over that.
    const std::uint32_t back = blend(kBackAuto, kDark, 255); // "playMode" 1 by default
    // The point (2, 2) on the background is clear of the items, whose offsets start at 23 across
    // and 22 down.
    EXPECT_EQ(play.pixel(kLeft + 2, kTop + 2), back);
    // The item's own alpha and the layer's opacity combine, which may round
    // a step away from the plain formula.
    const std::uint32_t item = play.pixel(kLeft + kItemDx[3] + 5, kTop + kItemDy[3] + 5);
    // Yellow is the colour of gameMenuLoad.png, so this also pins item 3 to the load picture. Over
    // the background 0x4F9F2F the formula gives 0xC0DC10.
    const std::uint32_t expected = blend(0xFFFF00u, back, 165);
    // Channels are compared one by one because a difference of 1 in red would be 65536 in the
    // packed value.
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((item >> shift) & 0xFF),
                    static_cast<int>((expected >> shift) & 0xFF), 1)
            << shift;
}

TEST(GameMenuPlay, LeavingTheMenuAreaClosesItStayingInsideDoesNot) {
    struct Case {
        int x, y;
        bool closes;
    };
    // (600, 300) lies outside the background's area, which starts at (634, 425), while (700, 450)
    // lies inside it. The move comes at tick 200, when the menu has long been open, and 60 ticks
    // remain for it to close.
    for (const Case& c : {Case{600, 300, true}, Case{700, 450, false}}) {
        SCOPED_TRACE(c.x);
        GamePlay play(menuGame(kTwoMessages), "start.sc",
                      "100 move 780 580\n200 move " + std::to_string(c.x) + " " +
                          std::to_string(c.y) + "\n");
        play.runUntil(260);
        ASSERT_GE(tickOfLine(play, kOpen), 0) << play.trace();
        EXPECT_EQ(play.tickOf("\tgamemenu\tphase\tclosing") >= 0, c.closes);
        EXPECT_EQ(menuOf(play).phase() == GameMenu::Phase::Closed, c.closes);
    }
}

TEST(GameMenuPlay, TouchingTheCornerDuringARevealCompletesItAndOpensOnlyInTheWait) {
    GameFiles files = menuGame(".message 1 * * a long line of text to reveal slowly\n.wait 3000\n");
    // Replaces menuGame()'s settings altogether, so that the message is still being revealed when
    // the pointer arrives at tick 40.
    files.save["sysparams.txt"] = "messageSpeedTBR\t200\nautoSaveCycle\t0\n";
    // Alt+A starts auto play, which the first touch must stop. The second move is needed because a
    // pointer already resting in the corner does not open the menu when the wait begins.
    GamePlay play(files, "start.sc", "30 key Alt+A\n40 move 780 580\n100 move 781 581\n");
    play.runUntil(60);
    // The text is complete and auto play stopped; the menu stays closed.
    EXPECT_EQ(sceneOf(play)->runtime()->state(), RunState::MessageEndWait) << play.trace();
    EXPECT_EQ(sceneOf(play)->runtime()->playMode(), PlayMode::Normal);
    EXPECT_LT(play.tickOf("\tgamemenu\tphase\topening"), 0);
    play.runUntil(110);
    // A missing line gives -1, so this one check fails both for a menu that did not open and for
    // one that opened before the second move.
    EXPECT_GE(play.tickOf("\tgamemenu\tphase\topening"), 100) << play.trace();
}

TEST(GameMenuPlay, TheCornersRequestCompletesEveryPageOfTheMessageAndEndsWithIt) {
    // The doubled backslash puts \p into the script, which splits the message into two pages.
    GameFiles files = menuGame(".message 1 * * firstpage\\psecondpageofthetext\n"
                               ".message 2 * * themessageafterit\n.wait 3000\n");
    files.save["sysparams.txt"] = "messageSpeedTBR\t200\nautoSaveCycle\t0\n";
    GamePlay play(files, "start.sc");
    const long shown = play.runUntilTraced("\tmessage\t1", 300);
    ASSERT_GE(shown, 0) << play.trace();
    GameRuntime& runtime = *sceneOf(play)->runtime();
    // Input is handed over as soon as the message appears in the trace, so the touch falls within
    // the first page's slow reveal whatever tick that is.
    play.act("move 780 580");
    play.runUntil(play.now() + 3);
    EXPECT_EQ(runtime.state(), RunState::PageEndWait) << play.trace();
    // After the page wait the second page comes whole: the request held.
    play.act("click 400 300");
    // Three ticks are far too few for this page at speed 200, so reaching the end wait shows that
    // it was not revealed letter by letter.
    play.runUntil(play.now() + 3);
    EXPECT_EQ(runtime.state(), RunState::MessageEndWait) << play.trace();
    // It ended with the text: the next message reveals at its own pace.
    play.act("click 400 300");
    play.runUntil(play.now() + 100);
    EXPECT_GE(play.tickOf("\tmessage\t2"), 0) << play.trace();
    // Still revealing up to 100 ticks after the click, which a request carried over from message 1
    // would have cut short.
    EXPECT_EQ(runtime.state(), RunState::TextReveal);
}

TEST(GameMenuPlay, OverTheButtonStripTheOpenMenusItemsTakeThePointer) {
    // Mode 10's strip lies under the menu: the SYSTEM item overlaps the
    // strip's auto button at (761, 540).
    GameFiles files = menuGame(".panel 10\n" + kTwoMessages);
    for (int i = 0; i <= 5; ++i) {
        const std::string stem = "btn0" + std::to_string(i);
        files.picture("sys", stem + ".png", test::solid(75, 28, 0xFF203040u))
            .picture("sys", stem + "s.png", test::solid(75, 28, 0xFF80A0FFu));
    }
    // Item 2 covers x 746 to 775 and y 522 to 541, so (761, 540) is inside it as well as on the
    // strip's button.
    GamePlay play(files, "start.sc", "100 move 780 580\n200 move 761 540\n300 click 761 540\n");
    play.runUntil(250);
    ASSERT_EQ(menuOf(play).phase(), GameMenu::Phase::Open) << play.trace();
    EXPECT_EQ(menuOf(play).item(2).alpha(), 255);
    const Widget* autoButton = sceneOf(play)->widgets()->FindByName("button03");
    ASSERT_NE(autoButton, nullptr);
    EXPECT_NE(autoButton->State(), WidgetState::Hover);
    play.runUntil(340);
    // The click opens the system item's overlay, and the play mode staying Normal shows that the
    // auto button beneath did not receive it too.
    EXPECT_GE(play.tickOf("\toverlay\topen\tconfig"), 300) << play.trace();
    EXPECT_EQ(sceneOf(play)->runtime()->playMode(), PlayMode::Normal);
}

TEST(GameMenuPlay, AClickBetweenItemsReachesTheGame) {
    // (639, 430) is on the background but left of and above all the items.
    GamePlay play(menuGame(kTwoMessages), "start.sc",
                  "100 move 780 580\n200 click " + std::to_string(kLeft + 5) + " " +
                      std::to_string(kTop + 5) + "\n");
    play.runUntil(260);
    // Exactly one line: the click must advance the game, and only once.
    EXPECT_EQ(play.lines("\tmessage\t2").size(), 1u) << play.trace();
}

TEST(GameMenuPlay, ItemsPerformTheirCommandsUnlessSaveAndLoadAreProhibited) {
    struct Case {
        int item;
        bool prohibited;
        const char* expect; // a trace line the command leaves, or none
    };
    // Item 2 appears both ways because the prohibition must not touch it. Its prohibited case has
    // no expected line here but must still perform its command, which the item count below checks.
    for (const Case& c : {Case{1, false, "\tsave\tquil0001.sav"}, Case{1, true, nullptr},
                          Case{3, true, nullptr}, Case{4, true, nullptr},
                          Case{4, false, "\toverlay\topen"}, Case{2, true, nullptr},
                          Case{2, false, "\toverlay\topen\tconfig"}}) {
        SCOPED_TRACE(std::to_string(c.item) + (c.prohibited ? " prohibited" : ""));
        const std::string script =
            (c.prohibited ? ".set prohibitSaveLoad = 1\n" : "") + kTwoMessages;
        GamePlay play(menuGame(script), "start.sc",
                      "100 move 780 580\n200 move " + itemPoint(c.item) + "\n300 click " +
                          itemPoint(c.item) + "\n");
        // Stops between the move at 200 and the click at 300, so the brightness seen is the
        // pointer's effect alone.
        play.runUntil(290);
        // Under the pointer an enabled item brightens; a disabled one rests.
        const GameMenuItem& item = menuOf(play).item(c.item);
        EXPECT_EQ(item.alpha(), c.prohibited && c.item != 2 ? 165 : 255);
        play.runUntil(340);
        EXPECT_EQ(play.lines("\tgamemenu\titem").size(),
                  c.prohibited && c.item != 2 ? 0u : 1u)
            << play.trace();
        if (c.expect) {
            EXPECT_GE(play.tickOf(c.expect), 300) << play.trace();
        }
        // Apart from the permitted quick save, no case may write a save, so the tick must be -1.
        // For the quick save the limit of 1000 lies beyond the run's end at 340, and its line is
        // already required above.
        EXPECT_LT(play.tickOf("\tsave\t"), c.item == 1 && !c.prohibited ? 1000 : 0);
    }
}

TEST(GameMenuPlay, InAutoPlayModeItShowsTheAutoPicturesAndItsFirstItemStartsAuto) {
    for (const bool autoMode : {true, false}) {
        SCOPED_TRACE(autoMode);
        GamePlay play(menuGame(kTwoMessages, std::string("playMode\t") + (autoMode ? "1" : "0") + "\n"),
                      "start.sc", "100 move 780 580\n200 click " + itemPoint(0) + "\n");
        play.runUntil(190);
        // At the sampled point the auto background gives 0x4F9F2F and the normal one 0x2F4F9F, so
        // a swapped picture cannot pass.
        EXPECT_EQ(play.pixel(kLeft + 2, kTop + 2), blend(autoMode ? kBackAuto : kBack, kDark, 255));
        play.runUntil(210);
        // Auto play keeps running; skip mode skips the end wait and stops at
        // the next message, which was never read.
        if (autoMode)
            EXPECT_EQ(sceneOf(play)->runtime()->playMode(), PlayMode::Auto);
        else
            EXPECT_GE(play.tickOf("\tmessage\t2"), 200) << play.trace();
    }
}

TEST(GameMenuPlay, AStageRebuildShrinksTheMenuAwayAndAShakeHidesItAtOnce) {
    for (const bool shake : {false, true}) {
        SCOPED_TRACE(shake);
        GamePlay play(menuGame(kTwoMessages), "start.sc", "100 move 780 580\n");
        play.runUntil(150);
        ASSERT_EQ(menuOf(play).phase(), GameMenu::Phase::Open) << play.trace();
        auto& world = dynamic_cast<GameWorld&>(sceneOf(play)->runtime()->hooks());
        Stage& stage = *world.stageGame().stage();
        if (shake)
            stage.camera().startShake("H", 5, 50);
        else
            stage.rebuildStage(StageShow::Transition);
        // Checked with no pass in between, so both stage calls must reach the menu before they
        // return.
        EXPECT_EQ(menuOf(play).phase(), shake ? GameMenu::Phase::Closed : GameMenu::Phase::Closing);
        EXPECT_EQ(menuOf(play).item(0).layer().shown(), false);
        // Ten ticks must be enough for the shrinking to finish, fewer than the 16 the menu takes
        // to grow.
        play.runUntil(play.now() + 10);
        EXPECT_EQ(menuOf(play).phase(), GameMenu::Phase::Closed);
        // The shake goes straight to Closed and so leaves no "closing" line in the trace.
        EXPECT_EQ(play.lines("gamemenu\tphase\tclosing").size(), shake ? 0u : 1u);
    }
}

} // namespace
