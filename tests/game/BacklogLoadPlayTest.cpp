// The backlog after loading a save made in the middle of a page: whatever
// moment the save was made at, the history holds every message once, in
// order, and no two messages of one page lie on the same line.
#include "game/GamePlay.h"

#include "app/GameWorld.h"
#include "save/SaveFile.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "text/Backlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

Backlog& backlogOf(GamePlay& play) {
    return *play.gameWorld()->aids().backlog();
}

// The texts of every message in the backlog, oldest first.
std::vector<std::string> texts(const Backlog& backlog) {
    std::vector<std::string> out;
    for (int i = 0; i < backlog.count(); ++i) {
        const BacklogEntry& entry = *backlog.get(i);
        for (int m = 0; m < entry.messageCount(); ++m)
            out.push_back(entry.message(m).text);
    }
    return out;
}

// Whether the messages of each page entry stand one below the other.
bool pagesAreLaidOut(const Backlog& backlog) {
    for (int i = 0; i < backlog.count(); ++i) {
        const BacklogEntry& entry = *backlog.get(i);
        for (int m = 1; m < entry.messageCount(); ++m)
            if (entry.message(m).textY <= entry.message(m - 1).textY) return false;
    }
    return true;
}

// Two messages that share id 5 (A, and B with a page wait), a choice, and a
// third message after it.
GameFiles resumeGame(int panel, int autoSaveCycle) {
    GameFiles files;
    files
        .script("start.sc", ".stage * dark.png 0 0\n.panel " + std::to_string(panel) +
                                "\n.message 5 * * first\n.message 5 * * second\\pmore\n"
                                ".select go:L\n.label L\n.message 6 * * third\n.wait 3000\n")
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF202020u))
        .picture("sys", "msgPanel.png", test::solid(800, 200, 0xFF404040u))
        .picture("sys", "fullPanel.png", test::solid(800, 600, 0xFF000000u));
    for (const char* name : {"SelectBlur.png", "SelectFocus.png", "SelectActive.png"})
        files.picture("sys", name, test::solid(400, 40, 0xFF303030u));
    files.save["sysparams.txt"] = "messageSpeedTBR\t0\nmessageSpeedRead\t0\nautoSaveCycle\t" +
                                  std::to_string(autoSaveCycle) + "\n";
    return files;
}

void act(GamePlay& play, const std::string& what) {
    play.act(what);
    play.runUntil(play.now() + 20);
}

TEST(BacklogLoadPlay, AfterLoadingASaveFromAnyMomentOfAPageEveryMessageIsInTheHistoryOnce) {
    enum class Moment { PageWaitQuick, EndWaitQuick, AutoAtMessageStart, AutoAtChoice };
    struct Case {
        const char* name;
        Moment moment;
    };
    const Case cases[] = {
        {"quick save in B's page wait", Moment::PageWaitQuick},
        {"quick save in B's end wait", Moment::EndWaitQuick},
        {"automatic save as B starts", Moment::AutoAtMessageStart},
        {"automatic save at the choice after B", Moment::AutoAtChoice},
    };
    const std::vector<std::string> all{"first", "second\\pmore", "third"};
    for (const int panel : {2, 10}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", panel " + std::to_string(panel));
            // An automatic save when B starts: two commands before A, one
            // (A) before B.
            const bool atStart = c.moment == Moment::AutoAtMessageStart;
            GamePlay play(resumeGame(panel, atStart ? 3 : 0));
            play.runUntil(100);
            act(play, "advance"); // B's first page
            if (c.moment == Moment::EndWaitQuick || c.moment == Moment::AutoAtChoice)
                act(play, "advance");
            if (c.moment == Moment::AutoAtChoice) act(play, "advance");
            const bool quick = c.moment == Moment::PageWaitQuick || c.moment == Moment::EndWaitQuick;
            if (quick) act(play, "key Alt+Q");
            const int slot = quick ? 1 : 0;
            ASSERT_EQ(play.lines("\tsave\tquil000" + std::to_string(slot) + ".sav").size(), 1u)
                << play.trace();

            const auto file = saveFilePath(play.program().engine().saveDirectory, slot);
            ASSERT_TRUE(play.gameScene()->loadFromFile(file.string())) << play.trace();
            play.runUntil(play.now() + 20);
            // B again from its beginning, its second page, the choice, C.
            act(play, "advance");
            act(play, "advance");
            act(play, "choose go");
            ASSERT_GE(play.runUntilTraced("\tmessage\t6", 200), 0) << play.trace();
            play.runUntil(play.now() + 20);
            const Backlog& backlog = backlogOf(play);
            EXPECT_EQ(texts(backlog), all);
            EXPECT_TRUE(pagesAreLaidOut(backlog));
        }
    }
}

} // namespace
