// The message window played through the program's own assembly: what the
// player sees of its panel around the text.
#include "game/GamePlay.h"

#include "app/GameWorld.h"
#include "core/SceneManager.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "text/MessageWindow.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

constexpr std::uint32_t kStage = 0xFFE0E0E0u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr int kSide = 16;

// Two 16 x 16 frames, transparent but for an opaque red square in the
// middle of each and a half-transparent red dot beside it.
Surface markWithHoles() {
    Surface mark = test::solid(2 * kSide, kSide, 0x00000000u);
    for (int f = 0; f < 2; ++f) {
        for (int y = 5; y < 11; ++y)
            for (int x = 5; x < 11; ++x)
                mark.row32(y)[f * kSide + x] = kRed;
        mark.row32(2)[f * kSide + 2] = 0x80FF0000u;
    }
    return mark;
}

TEST(MessageWindowPlay, TheWaitMarksTransparentPixelsShowThePanelNotTheStage) {
    struct Case {
        int mode;
        const char* panel;
        int height;
    };
    for (const Case& c : {Case{1, "msgPanel.png", 150}, Case{2, "fullPanel.png", 600},
                          Case{3, "BLACK800x75.png", 75}, Case{10, "msgPanel.png", 150}}) {
        SCOPED_TRACE(c.mode);
        GameFiles files;
        files
            .script("start.sc", ".stage * white.png 0 0\n.panel " + std::to_string(c.mode) +
                                    "\n.message 1 * * text\n.wait 3000\n")
            .picture("bg", "white.png", test::solid(800, 600, kStage))
            .picture("sys", c.panel, test::solid(800, c.height, 0xFF304060u))
            .picture("sys", "pauseAnime.png", markWithHoles())
            .picture("sys", "pauseAnimeNextPage.png", markWithHoles());
        files.save["sysparams.txt"] = "messageSpeedTBR\t0\nautoSaveCycle\t0\n";
        GamePlay play(files, "start.sc");
        ASSERT_GE(play.runUntilTraced("\tstate\t10", 400), 0) << play.trace();
        play.runUntil(play.now() + 25); // the mark's second frame
        auto& world = dynamic_cast<GameWorld&>(
            dynamic_cast<GameScene*>(play.program().scenes().current())->runtime()->hooks());
        MessageWindow& window = world.text()->window();
        ASSERT_TRUE(window.textBox().pageWaitDrawn());
        const Rect mark = window.textBox().pageWaitRect();
        const Layer& layer = *window.panelLayer();
        const int x = layer.x() + mark.left, y = layer.y() + mark.top;
        // Beside the mark the panel is as clean as in the mark's clear corner.
        const std::uint32_t panel = play.pixel(x + kSide + 20, y + 1);
        EXPECT_NE(panel, kStage & 0xFFFFFF);
        EXPECT_EQ(play.pixel(x + 1, y + 1), panel);
        EXPECT_EQ(play.pixel(x + kSide - 1, y + kSide - 1), panel);
        // The opaque square is drawn as it stands; the half-transparent dot
        // lies between the panel and its red.
        const std::uint32_t red = play.pixel(x + 7, y + 7);
        EXPECT_GE(red >> 16 & 0xFF, 0xFEu);
        EXPECT_LE(red & 0xFFFF, 0x0101u);
        const std::uint32_t dot = play.pixel(x + 2, y + 2);
        EXPECT_GT(dot >> 16 & 0xFF, (panel >> 16 & 0xFF) + 0x20);
        EXPECT_LT(dot >> 16 & 0xFF, 0xF0u);
    }
}

} // namespace
