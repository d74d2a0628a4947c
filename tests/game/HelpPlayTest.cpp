// F1 in a played game: the help file beside the game, else the game's HTML
// help, else a notice that there is none; pressed as a player presses it.
#include "game/GamePlay.h"

#include "app/ProgramNotice.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

GameFiles waitingGame() {
    GameFiles files;
    files.script("start.sc", ".stage * dark.png 0 0\n.wait 3000\n")
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF202020u));
    return files;
}

TEST(HelpPlay, F1OpensTheHelpFileTheHtmlHelpOrSaysThereIsNone) {
    struct Case {
        bool chm, html;
        bool chmOpens;      // the desktop has something for ".chm"
        const char* opened; // the end of the address opened; empty: none
    };
    const Case cases[] = {
        {true, true, true, "/quilbet.chm"},
        {true, true, false, "/help/index.html"},
        {false, true, true, "/help/index.html"},
        {true, false, false, ""},
        {false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chm ? "chm " : "") + (c.html ? "html " : "") +
                     (c.chmOpens ? "" : "(chm refused)"));
        GamePlay play(waitingGame());
        const auto dir = play.gameDir();
        if (c.chm) std::ofstream(dir / "quilbet.chm") << "help";
        if (c.html) {
            std::filesystem::create_directories(dir / "help");
            std::ofstream(dir / "help" / "index.html") << "<html></html>";
        }
        if (!c.chmOpens) play.platform().refuseUrlsEndingIn(".chm");
        play.runUntil(50);
        play.act("key F1");
        play.runUntil(52);
        const std::vector<std::string>& urls = play.platform().openedUrls();
        const ProgramNotice* notice = play.program().window().notice();
        if (*c.opened) {
            ASSERT_EQ(urls.size(), 1u);
            EXPECT_EQ(urls[0].rfind("file:///", 0), 0u) << urls[0];
            EXPECT_TRUE(urls[0].ends_with(c.opened)) << urls[0];
            EXPECT_EQ(play.lines("\thelp\topen\t").size(), 1u) << play.trace();
            EXPECT_TRUE(!notice || !notice->shown());
        } else {
            EXPECT_TRUE(urls.empty());
            EXPECT_EQ(play.lines("\thelp\tnone").size(), 1u) << play.trace();
            ASSERT_NE(notice, nullptr);
            EXPECT_TRUE(notice->shown());
            // The game goes on under it.
            EXPECT_FALSE(play.ended());
        }
    }
}

} // namespace
