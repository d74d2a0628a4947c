// The text of the messages as they are shown, for translators and screen
// readers: UTF-8 lines in a file (--text-out) and the clipboard when the
// setting asks, from a game played through the program's assembly.
#include "game/GamePlay.h"

#include "util/ShiftJis.h"

#include <gtest/gtest.h>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

// Texts appear at once, nothing saves by itself.
const std::string kSettings = "messageSpeedTBR\t0\nmessageSpeedRead\t0\nautoSaveCycle\t0\n";

// A speaker with a display name after "=", ruby, a gaiji, colour codes, a
// page wait with a clear, line breaks; narration; the "@" and "#" names; an
// empty message and one of line breaks only.
const char* kScript =
    ".panel 1\n"
    ".message 1 * Taro=太郎 "
    "「灯{とう}台の#0光が\\#FF0000赤{あか}い\\#FFFFFF」\\p\\c二ページ目。\\n三行目\\N\n"
    ".message 2 * * 地の文。\\w続き\n"
    ".message 3 * @男 誰だ？\n"
    ".message 4 * #女 名前なし\n"
    ".message 5 * * *\n"
    ".message 6 * * \\n\\n\n"
    ".message 7 * Hana 最後。\n"
    ".wait 3000\n";

// What --text-out writes for kScript: tab-indented further lines.
const char* kExpected = "太郎: 「灯台の〓光が赤い」\n"
                        "\t二ページ目。\n"
                        "\t三行目\n"
                        "地の文。続き\n"
                        "？？？: 誰だ？\n"
                        "名前なし\n"
                        "Hana: 最後。\n";

GameFiles textGame(const std::string& settings) {
    GameFiles files;
    files.script("start.sc", sjis::fromUtf8(kScript))
        .picture("sys", "msgPanel.png", test::solid(800, 200, 0xFF404040u));
    files.save["sysparams.txt"] = settings;
    return files;
}

// A click on the text every 40 ticks: through the page wait and every
// message's end.
std::string clicks() {
    std::string out;
    for (int tick = 100; tick <= 800; tick += 40)
        out += std::to_string(tick) + " advance\n";
    return out;
}

} // namespace

TEST(TextOutputPlay, EveryMessageShownIsWrittenAsUtf8WithoutMarkup) {
    test::TempDir out;
    const auto file = out / "text.txt";
    // An earlier session's text stays: the output is appended.
    test::writeFile(file, "before\n");
    GamePlay play(textGame(kSettings), "start.sc", clicks(), {}, file);
    play.runUntil(900);
    ASSERT_EQ(play.lines("\tmessage\t").size(), 7u) << play.trace();
    EXPECT_EQ(test::readFile(file), std::string("before\n") + kExpected);
    // Each record is there as soon as its message shows: the first alone
    // while the game waits on its first page.
    GamePlay early(textGame(kSettings), "start.sc", "", {}, out / "early.txt");
    early.runUntil(60);
    EXPECT_EQ(test::readFile(out / "early.txt"),
              "太郎: 「灯台の〓光が赤い」\n\t二ページ目。\n\t三行目\n");
    // No clipboard unless the setting asks.
    EXPECT_TRUE(play.platform().clipboardTexts().empty());
}

TEST(TextOutputPlay, TheClipboardGetsEachMessageWhenTheSettingIsOn) {
    struct Case {
        const char* setting;
        bool on;
    } cases[] = {{"", false},
                 {"copyTextToClipboard\t0\n", false},
                 {"copyTextToClipboard\t1\n", true},
                 {"copyTextToClipboard\t2\n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        GamePlay play(textGame(kSettings + c.setting), "start.sc", clicks());
        play.runUntil(900);
        const auto& clip = play.platform().clipboardTexts();
        if (!c.on) {
            EXPECT_TRUE(clip.empty());
            continue;
        }
        const std::vector<std::string> expected = {
            "太郎: 「灯台の〓光が赤い」\n二ページ目。\n三行目", "地の文。続き", "？？？: 誰だ？",
            "名前なし", "Hana: 最後。"};
        EXPECT_EQ(clip, expected);
    }
}

TEST(TextOutputPlay, AnUnwritableDestinationIsReportedAndTheGamePlaysOn) {
    test::TempDir out;
    GamePlay play(textGame(kSettings + "copyTextToClipboard\t1\n"), "start.sc", clicks(), {},
                  out / "no-such-folder" / "text.txt");
    play.runUntil(900);
    EXPECT_EQ(play.lines("cannot write the text output").size(), 1u) << play.trace();
    EXPECT_EQ(play.lines("\tmessage\t").size(), 7u);
    EXPECT_EQ(play.platform().clipboardTexts().size(), 5u) << "the clipboard still gets the text";
    EXPECT_FALSE(std::filesystem::exists(out / "no-such-folder"));
}
