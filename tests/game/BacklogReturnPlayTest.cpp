// Going back from the backlog view to the moment an entry's message
// started: asked with R (or a pad's X) in the view, answered in the
// program's question box with its own keys, buttons and pad, and played on
// from there through the program's own assembly.
#include "game/GamePlay.h"

#include "app/GameWorld.h"
#include "app/QuestionBoxes.h"
#include "core/SceneManager.h"
#include "media/sound/SoundFixtures.h"
#include "save/SaveFile.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "script/VariableStore.h"
#include "text/Backlog.h"
#include "text/BacklogView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

GameScene& sceneOf(GamePlay& play) {
    EXPECT_NE(play.gameScene(), nullptr);
    return *play.gameScene();
}

GameWorld& worldOf(GamePlay& play) {
    return *play.gameWorld();
}

Backlog& backlogOf(GamePlay& play) {
    return *play.gameWorld()->aids().backlog();
}

RunState stateOf(GamePlay& play) {
    return sceneOf(play).runtime()->state();
}

std::vector<std::string> texts(const Backlog& backlog) {
    std::vector<std::string> out;
    for (int i = 0; i < backlog.count(); ++i)
        out.push_back(backlog.get(i)->message(-1).text);
    return out;
}

GameFiles returnGame(const std::string& script) {
    GameFiles files;
    files.script("start.sc", ".stage * dark.png 0 0\n.panel 1\n" + script)
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF202020u))
        .picture("bg", "light.png", test::solid(800, 600, 0xFFE0E0E0u))
        .picture("sys", "msgPanel.png", test::solid(800, 200, 0xFF404040u));
    for (const char* name : {"SelectBlur.png", "SelectFocus.png", "SelectActive.png"})
        files.picture("sys", name, test::solid(400, 40, 0xFF303030u));
    files.save["sysparams.txt"] = "messageSpeedTBR\t0\nmessageSpeedRead\t0\nautoSaveCycle\t0\n";
    return files;
}

// Hands input now and lets the game take it.
void act(GamePlay& play, const std::string& what, int ticks = 20) {
    play.act(what);
    play.runUntil(play.now() + static_cast<std::uint32_t>(ticks));
}

const QuestionBox* questionOf(GamePlay& play) {
    return play.program().window().questions().current();
}

TEST(BacklogReturnPlay, GoingBackAcrossAChoiceLetsThePlayerTakeTheOtherBranch) {
    GamePlay play(returnGame(".set early = 1\n.message 1 * * before\n.select left:L right:R\n"
                             ".label L\n.set took = left\n.message 2 * * went-left\n.wait 3000\n"
                             ".label R\n.message 3 * * went-right\n.wait 3000\n"));
    play.runUntil(100);
    act(play, "advance");
    act(play, "choose left");
    ASSERT_GE(play.tickOf("\tmessage\t2"), 0) << play.trace();
    ASSERT_TRUE(play.program().engine().gameVariables->Has("took"));

    // R does nothing outside the view.
    act(play, "key R");
    EXPECT_EQ(questionOf(play), nullptr);
    // The view opens on "before"; R asks, and N keeps the game as it is.
    act(play, "key Up");
    ASSERT_EQ(stateOf(play), RunState::Backlog) << play.trace();
    ASSERT_EQ(worldOf(play).aids().view()->currentEntry(), 0);
    act(play, "key R");
    ASSERT_NE(questionOf(play), nullptr);
    act(play, "key N");
    EXPECT_EQ(questionOf(play), nullptr);
    EXPECT_EQ(stateOf(play), RunState::Backlog);
    EXPECT_EQ(play.lines("\tbacklog\treturn").size(), 0u);

    // Y goes back: the variables of that moment, the message again.
    act(play, "key R");
    act(play, "key Y");
    ASSERT_EQ(play.lines("\tbacklog\treturn\t0").size(), 1u) << play.trace();
    EXPECT_EQ(play.lines("\tbox\tbacklogReturn\tyes").size(), 1u);
    EXPECT_FALSE(play.program().engine().gameVariables->Has("took"));
    EXPECT_EQ(play.program().engine().gameVariables->Get("early"), "1");
    EXPECT_EQ(play.lines("\tmessage\t1").size(), 2u) << play.trace();
    EXPECT_FALSE(worldOf(play).aids().view()->isOpen());

    act(play, "advance");
    act(play, "choose right");
    ASSERT_GE(play.tickOf("\tmessage\t3"), 0) << play.trace();
    play.runUntil(play.now() + 10);
    EXPECT_EQ(texts(backlogOf(play)), (std::vector<std::string>{"before", "went-right"}));
    EXPECT_FALSE(play.program().engine().gameVariables->Has("took"));
}

TEST(BacklogReturnPlay, GoingBackAcrossAChainLoadsTheEarlierScriptAgain) {
    GameFiles files = returnGame(".message 1 * * in-start\n.chain next.sc\n");
    files.script("next.sc", ".message 1 * * in-next\n.message 2 * * more\n.wait 3000\n");
    GamePlay play(files);
    play.runUntil(100);
    act(play, "advance");
    act(play, "advance");
    ASSERT_GE(play.tickOf("\tchain\tnext.sc"), 0) << play.trace();
    ASSERT_EQ(backlogOf(play).count(), 3);
    // Three steps back from "more" reach the first entry; the Yes button
    // of the question takes a click.
    act(play, "key Up");
    act(play, "key Up\nkey Up"); // two steps in one frame
    ASSERT_EQ(worldOf(play).aids().view()->currentEntry(), 0) << play.trace();
    act(play, "key R");
    const QuestionBox* box = questionOf(play);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->buttonAnswer(0), platform::MessageBoxAnswer::Yes);
    const Rect yes = box->buttonRect(0);
    act(play, "click " + std::to_string((yes.left + yes.right) / 2) + " " +
                  std::to_string((yes.top + yes.bottom) / 2));
    ASSERT_EQ(play.lines("\tbacklog\treturn\t0").size(), 1u) << play.trace();
    // The history is cut back, and the first script's message recorded anew.
    EXPECT_EQ(texts(backlogOf(play)), (std::vector<std::string>{"in-start"}));
    // The first script plays again, and chains again.
    act(play, "advance");
    EXPECT_EQ(play.lines("\tchain\tnext.sc").size(), 2u) << play.trace();
    EXPECT_EQ(texts(backlogOf(play)), (std::vector<std::string>{"in-start", "in-next"}));
}

TEST(BacklogReturnPlay, GoingBackAcrossAMusicChangePlaysTheEarlierMusicAgainByPad) {
    const int rate = 44100;
    GameFiles files = returnGame(".playBGM first.ogg\n.message 1 * * one\n"
                                 ".playBGM second.ogg\n.message 2 * * two\n.wait 3000\n");
    const std::string music = test::encodeOgg(test::makeTone(rate, 2, rate), 2, rate);
    files.file("bgm", "first.ogg", music).file("bgm", "second.ogg", music);
    GamePlay play(files);
    play.runUntil(100);
    act(play, "advance");
    ASSERT_GE(play.tickOf("\tmessage\t2"), 0) << play.trace();
    // The pad's Y opens the view, X asks (Alt+H hides nothing here), Left
    // moves to Yes and A takes it.
    act(play, "pad y");
    ASSERT_EQ(stateOf(play), RunState::Backlog) << play.trace();
    act(play, "pad x");
    ASSERT_NE(questionOf(play), nullptr) << play.trace();
    act(play, "pad left");
    act(play, "pad a");
    ASSERT_EQ(play.lines("\tbacklog\treturn\t0").size(), 1u) << play.trace();
    // The first music plays on (the view had started it for the entry),
    // and the second does not come back as it would when the view closes.
    play.runUntil(play.now() + 50);
    const std::string& trace = play.trace();
    EXPECT_EQ(trace.find("second.ogg", trace.find("\tbacklog\treturn")), std::string::npos)
        << trace;
    const auto starts = play.lines("\tsound\tstart");
    ASSERT_FALSE(starts.empty());
    EXPECT_NE(starts.back().find("first.ogg"), std::string::npos) << trace;
    EXPECT_EQ(worldOf(play).gameSound().record().music, "first.ogg");
    // Outside the view the pad's X still hides the panel.
    act(play, "pad x");
    EXPECT_TRUE(worldOf(play).messageHidden());
}

TEST(BacklogReturnPlay, AnEntryReadFromASaveCannotBeGoneBackToAndTheNoticeSaysSo) {
    GamePlay play(returnGame(".message 1 * * one\n.message 2 * * two\n.message 3 * * three\n"
                             ".wait 3000\n"));
    play.runUntil(100);
    act(play, "advance");
    act(play, "key Alt+Q"); // in "two"'s end wait
    ASSERT_EQ(play.lines("\tsave\tquil0001.sav").size(), 1u) << play.trace();
    const auto file = saveFilePath(play.program().engine().saveDirectory, 1);
    ASSERT_TRUE(sceneOf(play).loadFromFile(file.string()));
    play.runUntil(play.now() + 20);
    act(play, "advance");
    // "one" came from the save; "two" and "three" were shown after it.
    ASSERT_EQ(texts(backlogOf(play)), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(backlogOf(play).get(0)->moment, nullptr);
    EXPECT_NE(backlogOf(play).get(1)->moment, nullptr);

    act(play, "key Up"); // "two"
    act(play, "key Up"); // "one"
    ASSERT_EQ(worldOf(play).aids().view()->currentEntry(), 0) << play.trace();
    act(play, "key R");
    const QuestionBox* box = questionOf(play);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->buttonCount(), 1);
    act(play, "key Enter");
    EXPECT_EQ(play.lines("\tbox\tbacklogNoReturn\tok").size(), 1u) << play.trace();
    EXPECT_EQ(stateOf(play), RunState::Backlog);
    EXPECT_EQ(backlogOf(play).count(), 3);
    EXPECT_EQ(play.lines("\tbacklog\treturn").size(), 0u);
}

TEST(BacklogReturnPlay, WhereTheScriptForbidsLoadingGoingBackIsRefusedToo) {
    GamePlay play(returnGame(".message 1 * * one\n.set prohibitSaveLoad = 1\n"
                             ".message 2 * * two\n.wait 3000\n"));
    play.runUntil(100);
    act(play, "advance");
    act(play, "key Up");
    ASSERT_EQ(stateOf(play), RunState::Backlog) << play.trace();
    ASSERT_NE(backlogOf(play).get(0)->moment, nullptr);
    act(play, "key R");
    ASSERT_NE(questionOf(play), nullptr);
    EXPECT_EQ(questionOf(play)->buttonCount(), 1);
    act(play, "key Esc");
    EXPECT_EQ(play.lines("\tbox\tbacklogNoReturn\tok").size(), 1u) << play.trace();
    EXPECT_EQ(play.lines("\tbacklog\treturn").size(), 0u);
}

TEST(BacklogReturnPlay, TheNewestTwoHundredMomentsOfAGameWithManyVariablesFitTheBudget) {
    // A hundred variables of 40-byte values, 210 messages.
    std::string script;
    for (int v = 0; v < 100; ++v)
        script += ".set variable" + std::to_string(v) + " = " + std::string(40, 'x') + "\n";
    for (int i = 1; i <= 210; ++i)
        script += ".message " + std::to_string(i) + " * Mika text" + std::to_string(i) + "\\a\n";
    script += ".wait 5000\n";
    GamePlay play(returnGame(script));
    ASSERT_GE(play.runUntilTraced("\tmessage\t210", 4000), 0) << play.trace();
    play.runUntil(play.now() + 10);
    const Backlog& backlog = backlogOf(play);
    ASSERT_EQ(backlog.count(), 210);
    std::size_t bytes = 0;
    for (int i = 0; i < backlog.count(); ++i) {
        const BacklogEntry& entry = *backlog.get(i);
        ASSERT_NE(entry.moment, nullptr) << i;
        bytes += entry.moment->bytes;
    }
    EXPECT_LE(bytes, BacklogMoment::kBudget);
    RecordProperty("momentBytes", static_cast<int>(bytes / 210));
}

} // namespace
