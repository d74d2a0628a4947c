// Quick load played through the program's own assembly: F9 and the context
// menu's item load the newest quick save after the engine's question.
#include "game/GamePlay.h"

#include "app/ContextMenu.h"
#include "app/ProgramNotice.h"
#include "app/QuestionBox.h"
#include "app/QuickLoad.h"
#include "core/SceneManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

// Three messages; `afterFirst` runs between the first and the second.
GameFiles messagesGame(const std::string& afterFirst = "") {
    GameFiles files;
    files
        .script("start.sc", ".panel 1\n.message 1 * * one\n" + afterFirst +
                                ".message 2 * * two\n.message 3 * * three\n.wait 3000\n")
        .picture("sys", "msgPanel.png", test::solid(800, 150, 0xFF404040u));
    files.save["sysparams.txt"] = "messageSpeedTBR\t0\nmessageSpeedRead\t0\nautoSaveCycle\t0\n";
    return files;
}

const QuestionBox* openBox(GamePlay& play) {
    return play.program().window().questions().current();
}

// Plays to message `id`'s end wait.
void toMessage(GamePlay& play, int id) {
    ASSERT_GE(play.runUntilTraced("\tmessage\t" + std::to_string(id), 600), 0) << play.trace();
    play.runUntil(play.now() + 3);
}

// A quick save in message `id`'s end wait.
void quickSaveAt(GamePlay& play, int id) {
    toMessage(play, id);
    play.act("key Alt+Q");
    play.runUntil(play.now() + 3);
    ASSERT_GE(play.tickOf("\tsave\tquil000"), 0) << play.trace();
    play.act("advance");
}

// The context menu's quick load item as the game would build it now.
const MenuItem* quickLoadItem(GamePlay& play, ContextMenu& menu) {
    menu = buildContextMenu(play.program().scenes().current(), OverlayState::Closed,
                            WindowedMode::Available);
    return menu.mainMenu().find(kQuickLoadCommand);
}

TEST(QuickLoadPlay, F9AsksAndLoadsTheNewestQuickSaveOnYes) {
    struct Case {
        const char* name;
        std::string answer; // real input that answers the box
        bool loads;
    };
    const std::string clickYes = "click";
    for (const Case& c : {Case{"Y", "key Y", true}, Case{"Enter on No", "key Enter", false},
                          Case{"Esc", "key Esc", false}, Case{"a click on Yes", clickYes, true}}) {
        SCOPED_TRACE(c.name);
        GamePlay play(messagesGame());
        // Quick saves at messages 1 and 2, then on to message 3.
        quickSaveAt(play, 1);
        quickSaveAt(play, 2);
        toMessage(play, 3);
        ASSERT_GE(play.tickOf("\tsave\tquil0002.sav"), 0) << play.trace();
        play.act("key F9");
        play.runUntil(play.now() + 3);
        const QuestionBox* box = openBox(play);
        ASSERT_NE(box, nullptr) << play.trace();
        EXPECT_EQ(play.program().window().questions().currentName(), "quickload");
        EXPECT_EQ(box->focused(), 1) << "No is the default";
        if (c.answer == clickYes) {
            const Rect yes = box->buttonRect(0);
            play.act("click " + std::to_string((yes.left + yes.right) / 2) + " " +
                     std::to_string((yes.top + yes.bottom) / 2));
        } else {
            play.act(c.answer);
        }
        play.runUntil(play.now() + 20);
        EXPECT_EQ(openBox(play), nullptr);
        EXPECT_EQ(play.lines("\tbox\tquickload\t").back(),
                  std::string("box\tquickload\t") + (c.loads ? "yes" : "no"));
        // The newest quick save is message 2's.
        EXPECT_EQ(play.lines("\tload\tquil0002.sav").size(), c.loads ? 1u : 0u) << play.trace();
        EXPECT_EQ(play.lines("\tload\t").size(), c.loads ? 1u : 0u);
        EXPECT_EQ(play.lines("\tmessage\t2").size(), c.loads ? 2u : 1u) << play.trace();
    }
}

TEST(QuickLoadPlay, F9IsRefusedWithoutAQuickSaveWithANoticeAndSilentlyWhileProhibited) {
    struct Case {
        const char* name;
        std::string afterFirst;
        bool saveFirst;
        bool notice;
    };
    for (const Case& c : {Case{"no quick save", "", false, true},
                          Case{"prohibited", ".set prohibitSaveLoad = 1\n", true, false}}) {
        SCOPED_TRACE(c.name);
        GamePlay play(messagesGame(c.afterFirst));
        if (c.saveFirst) {
            quickSaveAt(play, 1);
            toMessage(play, 2);
        } else {
            toMessage(play, 1);
        }
        ContextMenu menu;
        const MenuItem* item = quickLoadItem(play, menu);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->grayed());
        play.act("key F9");
        play.runUntil(play.now() + 3);
        EXPECT_EQ(openBox(play), nullptr);
        const ProgramNotice* notice = play.program().window().notice();
        EXPECT_EQ(notice && notice->shown(), c.notice);
        play.runUntil(play.now() + 20);
        EXPECT_TRUE(play.lines("\tload\t").empty());
        // Without the prohibition a quick save makes the item usable.
        if (!c.saveFirst) {
            play.act("key Alt+Q");
            play.runUntil(play.now() + 3);
            item = quickLoadItem(play, menu);
            ASSERT_NE(item, nullptr);
            EXPECT_FALSE(item->grayed());
        }
    }
}

TEST(QuickLoadPlay, TheContextMenuItemAsksAndLoadsToo) {
    GamePlay play(messagesGame());
    quickSaveAt(play, 1);
    toMessage(play, 2);
    // The item's mnemonic picks it from the open menu.
    play.act("rclick 400 300");
    play.runUntil(play.now() + 3);
    play.act("key O");
    play.runUntil(play.now() + 3);
    EXPECT_GE(play.tickOf("\tmenu\t" + std::to_string(kQuickLoadCommand)), 0) << play.trace();
    ASSERT_NE(openBox(play), nullptr) << play.trace();
    play.act("key Y");
    play.runUntil(play.now() + 20);
    EXPECT_EQ(play.lines("\tload\tquil0001.sav").size(), 1u) << play.trace();
}

} // namespace
