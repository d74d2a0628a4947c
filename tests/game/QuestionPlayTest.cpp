// The program's message boxes in a played game: drawn into the composed
// picture with the glyph fonts, modal (the game stands still), answered by
// keys, clicks and the runner's answer verb.
#include "game/GamePlay.h"

#include "app/PopupPainter.h"
#include "app/ProgramNotice.h"
#include "app/QuestionBox.h"
#include "core/StringTable.h"
#include "media/font/FontLibrary.h"
#include "media/picture/PngCodec.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

constexpr std::uint32_t kDark = 0x202020;

GameFiles waitingGame() {
    GameFiles files;
    files.script("start.sc", ".stage * dark.png 0 0\n.wait 100\n.debug after\n.wait 3000\n")
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF000000u | kDark));
    return files;
}

const QuestionBox* openBox(GamePlay& play) {
    return play.program().window().questions().current();
}

} // namespace

TEST(QuestionPlay, TheExitQuestionIsDrawnWithGlyphsAndTheGameWaitsForIt) {
    GamePlay play(waitingGame(), "start.sc", "50 close\n300 key Enter\n450 close\n470 answer yes\n");
    play.runUntil(60);
    const QuestionBox* box = openBox(play);
    ASSERT_NE(box, nullptr) << play.trace();
    EXPECT_EQ(play.program().window().questions().currentName(), "114");

    // The question's text in the composed picture is the text as the glyph
    // font draws it: compare with the same line drawn here.
    font::FontLibrary fonts;
    PopupPainter painter(&fonts);
    const std::string line = sjis::fromUtf8(stringText(StringId::ConfirmExit));
    ASSERT_EQ(box->lines().front(), line);
    const int width = painter.textWidth(line);
    ASSERT_GT(width, 0);
    Surface expected;
    ASSERT_TRUE(expected.Create(width, PopupPainter::kFontHeight, 32));
    expected.FillRect({0, 0, width, PopupPainter::kFontHeight}, 0xF0F0F0, 255);
    painter.drawText(expected, 0, 0, line, 0x000000);
    int inked = 0;
    for (int y = 0; y < PopupPainter::kFontHeight; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t want = expected.GetPixelRaw(x, y) & 0xFFFFFF;
            ASSERT_EQ(play.pixel(box->textLeft() + x, box->textTop() + y), want) << x << "," << y;
            inked += want != 0xF0F0F0;
        }
    EXPECT_GT(inked, 100) << "the glyphs left ink";
    // Around the box the game's picture is untouched.
    EXPECT_EQ(play.pixel(box->boxRect().left - 1, box->boxRect().top), kDark);

    // The game stands still while asked; Enter takes the default No.
    play.runUntil(310);
    EXPECT_EQ(openBox(play), nullptr);
    EXPECT_EQ(play.lines("\tbox\t"), (std::vector<std::string>{"box\t114\tno"}));
    EXPECT_EQ(play.tickOf("\t.debug"), -1) << "no step ran while the box was open";
    // The wait began only once the box had gone.
    EXPECT_GE(play.tickOf("\tcmd\t1\t.wait"), 300);
    ASSERT_GE(play.runUntilTraced("\t.debug", 120), 400) << play.trace();
    EXPECT_EQ(play.pixel(400, 300), kDark) << "the box left the picture";

    // The answer verb answers the open box like a player.
    play.runUntil(520);
    EXPECT_TRUE(play.ended());
    EXPECT_EQ(play.lines("\tbox\t").back(), "box\t114\tyes");
    EXPECT_EQ(play.tickOf("\tbox\t114\tyes"), 471) << "answered in the pass after the verb";
}

TEST(QuestionPlay, ReturnToTitleAsksAndAClickOnYesLeavesTheGame) {
    // The box lays out the same wherever it is made with the same font, so
    // the test knows where its Yes button will be.
    font::FontLibrary fonts;
    const QuestionBox probe(std::string(stringText(StringId::WindowTitle)),
                            std::string(stringText(StringId::ConfirmReturnToTitle)),
                            platform::MessageBoxStyle::YesNoDefaultNo, PopupDrawing{nullptr, &fonts});
    const Rect yes = probe.buttonRect(0);
    const std::string clickYes =
        "230 click " + std::to_string((yes.left + yes.right) / 2) + " " + std::to_string((yes.top + yes.bottom) / 2);
    // Ctrl+Shift+Alt+M asks string 117; N keeps the game; a click on Yes
    // leaves it (for the title, which this game lacks: the program ends).
    GamePlay play(waitingGame(), "start.sc",
                  "150 key Ctrl+Shift+Alt+M\n160 key N\n200 key Ctrl+Shift+Alt+M\n" + clickYes + "\n");
    play.runUntil(210);
    EXPECT_EQ(play.lines("\tbox\t"), (std::vector<std::string>{"box\t117\tno"}));
    const QuestionBox* box = openBox(play);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->focused(), 1) << "No is the default";
    EXPECT_EQ(box->buttonRect(0), yes);
    play.runUntil(240);
    EXPECT_EQ(play.lines("\tbox\t").back(), "box\t117\tyes");
    EXPECT_EQ(openBox(play), nullptr);
    EXPECT_GE(play.tickOf("\tscene\ttitle"), 230) << "the game left for the title";
}

TEST(QuestionPlay, F12WritesTheGamePictureIntoTheScreenshotsFolder) {
    GamePlay play(waitingGame(), "start.sc", "80 key F12\n81 key F12\n");
    play.runUntil(90);
    const auto folder = play.gameDir() / "save" / "screenshots";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 2u) << play.trace();
    EXPECT_EQ(play.lines("\tscreenshot\t").size(), 2u);
    // Compared with the screen once the notice of the shots has gone.
    play.runUntil(400);
    for (const auto& file : files) {
        EXPECT_EQ(file.extension(), ".png");
        EXPECT_EQ(file.filename().string().rfind("quilla-", 0), 0u) << file;
        Surface shot;
        ASSERT_TRUE(DecodePngBytes(shot, test::readFile(file), AlphaMode::Keep)) << file;
        ASSERT_EQ(shot.width(), 800);
        ASSERT_EQ(shot.height(), 600);
        for (int y = 0; y < 600; y += 37)
            for (int x = 0; x < 800; x += 41)
                ASSERT_EQ(shot.GetPixelRaw(x, y) & 0xFFFFFF, play.pixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(play.pixel(400, 300), kDark);
}

TEST(QuestionPlay, AScreenshotIsAnnouncedOverTheGameButNotInThePicture) {
    // Two shots, the second while the notice of the first is up.
    GamePlay play(waitingGame(), "start.sc", "80 key F12\n100 key F12\n");
    play.runUntil(90);
    const ProgramNotice* notice = play.program().window().notice();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->shown());
    const Rect box = notice->rect();
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.right, 800 - ProgramNotice::kMargin) << "top-right corner";
    EXPECT_EQ(box.top, ProgramNotice::kMargin);
    // The box and its glyphs are in the composed picture.
    EXPECT_EQ(play.pixel(box.left, box.top), 0x909090u);
    EXPECT_EQ(play.pixel(box.left + 2, box.top + 2), 0x303030u);
    int inked = 0;
    for (int y = box.top + 1; y < box.bottom - 1; ++y)
        for (int x = box.left + 1; x < box.right - 1; ++x)
            inked += play.pixel(x, y) != 0x303030u;
    EXPECT_GT(inked, 100) << "the notice's text is drawn";

    play.runUntil(110);
    // The second file's name may be longer ("-2"): the box of either notice.
    const Rect second = notice->rect();
    ASSERT_FALSE(second.empty());
    const Rect both{std::min(box.left, second.left), box.top, box.right, std::max(box.bottom, second.bottom)};
    const auto folder = play.gameDir() / "save" / "screenshots";
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++shots;
        Surface shot;
        ASSERT_TRUE(DecodePngBytes(shot, test::readFile(entry.path()), AlphaMode::Keep));
        for (int y = both.top; y < both.bottom; ++y)
            for (int x = both.left; x < both.right; ++x)
                ASSERT_EQ(shot.GetPixelRaw(x, y) & 0xFFFFFF, kDark) << entry.path() << " " << x << "," << y;
    }
    EXPECT_EQ(shots, 2);

    // The second notice fades over its last half second and then goes.
    play.runUntil(100 + ProgramNotice::kShowTicks + ProgramNotice::kFadeTicks / 2);
    ASSERT_TRUE(notice->shown());
    const std::uint32_t fading = play.pixel(second.left, second.top) & 0xFF;
    EXPECT_GT(fading, kDark & 0xFF);
    EXPECT_LT(fading, 0x90u);
    play.runUntil(100 + ProgramNotice::kShowTicks + ProgramNotice::kFadeTicks + 5);
    EXPECT_FALSE(notice->shown());
    EXPECT_EQ(play.pixel(second.left, second.top), kDark);
    EXPECT_EQ(play.pixel(second.right - 2, second.bottom - 2), kDark);
}
