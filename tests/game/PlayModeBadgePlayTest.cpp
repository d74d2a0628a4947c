// The "AUTO" / "SKIP" badge played through the program's own assembly: it
// shows while the game plays by itself, lies under the menus, and stays out
// of save thumbnails and screenshots.
#include "game/GamePlay.h"

#include "app/PlayModeBadge.h"
#include "media/picture/PngCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

constexpr std::uint32_t kStage = 0xE0E0E0;
// The badge's frame and fill as the screen shows them (0xRRGGBB).
constexpr std::uint32_t kAutoFrame = 0x6EC878, kSkipFrame = 0xFFA03C, kFill = 0x181820;
constexpr int kX = PlayModeBadge::kX, kY = PlayModeBadge::kY;

// Two messages and a choice that waits, on a light stage.
GameFiles badgeGame(const std::string& settings = "") {
    GameFiles files;
    files
        .script("start.sc", ".stage * light.png 0 0\n.panel 1\n.message 1 * * one\n"
                            ".message 2 * * two\n.select one:L1 two:L2\n.wait 3000\n")
        .picture("bg", "light.png", test::solid(800, 600, 0xFF000000u | kStage))
        .picture("sys", "msgPanel.png", test::solid(800, 150, 0xFF404040u));
    for (const char* name : {"SelectBlur.png", "SelectFocus.png", "SelectActive.png"})
        files.picture("sys", name, test::solid(300, 40, 0xFF303030u));
    files.save["sysparams.txt"] =
        "messageSpeedTBR\t0\nmessageSpeedRead\t0\nautoSaveCycle\t0\n" + settings;
    return files;
}

// Plays to the choice, where the game waits whatever the mode.
void toChoice(GamePlay& play) {
    play.act("keydown Ctrl");
    ASSERT_GE(play.runUntilTraced("\tstate\t9", 600), 0) << play.trace();
    play.act("keyup Ctrl");
    play.runUntil(play.now() + 2);
}

// Pixels of `area` near white in all three channels.
int whitePixels(GamePlay& play, const Rect& area) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += (play.pixel(x, y) & 0xC0C0C0) == 0xC0C0C0;
    return count;
}

TEST(PlayModeBadgePlay, ItSaysAutoOrSkipWhileTheGamePlaysByItselfAndGoesAfter) {
    struct Case {
        const char* name;
        const char* on;
        const char* off;
        const char* settings;
        std::uint32_t frame; // 0: no badge
    };
    for (const Case& c :
         {Case{"auto", "key Alt+A", "key Alt+A", "", kAutoFrame},
          Case{"skip mode", "key Alt+K", "key Alt+K", "", kSkipFrame},
          Case{"ctrl held", "keydown Ctrl", "keyup Ctrl", "", kSkipFrame},
          Case{"switched off", "key Alt+A", "key Alt+A", "showPlayMode\t0\n", 0},
          Case{"skip switched off", "keydown Ctrl", "keyup Ctrl", "showPlayMode\t0\n", 0}}) {
        SCOPED_TRACE(c.name);
        GamePlay play(badgeGame(c.settings));
        toChoice(play);
        EXPECT_EQ(play.pixel(kX, kY), kStage);
        play.act(c.on);
        play.runUntil(play.now() + 3);
        if (c.frame) {
            const Rect badge = play.program().engine().playModeBadge->rect();
            EXPECT_EQ(badge.left, kX);
            EXPECT_EQ(badge.top, kY);
            EXPECT_EQ(play.pixel(kX, kY), c.frame);
            EXPECT_EQ(play.pixel(badge.right - 1, badge.bottom - 1), c.frame);
            EXPECT_EQ(play.pixel(kX + 1, kY + 1), kFill);
            // The word is written in white.
            EXPECT_GT(whitePixels(play, badge), 20);
        } else {
            EXPECT_EQ(play.pixel(kX, kY), kStage);
            EXPECT_EQ(play.pixel(kX + 10, kY + 10), kStage);
        }
        play.act(c.off);
        play.runUntil(play.now() + 3);
        EXPECT_EQ(play.pixel(kX, kY), kStage);
        EXPECT_EQ(play.pixel(kX + 10, kY + 10), kStage);
    }
}

TEST(PlayModeBadgePlay, TheContextMenuIsDrawnOverIt) {
    GamePlay play(badgeGame());
    toChoice(play);
    play.act("keydown Ctrl");
    play.runUntil(play.now() + 3);
    ASSERT_EQ(play.pixel(kX + 1, kY + 1), kFill);
    play.act("move 2 1\nkey Apps");
    play.runUntil(play.now() + 3);
    ASSERT_EQ(play.lines("\tmenu\topen").size(), 1u) << play.trace();
    EXPECT_NE(play.pixel(kX + 1, kY + 1), kFill);
    EXPECT_NE(play.pixel(kX, kY), kSkipFrame);
}

// Block (1, 1) of a thumbnail is the mean of screen pixels 8-15 x 8-15,
// inside the badge.
std::uint32_t thumbnailBlock(const std::filesystem::path& file) {
    Surface thumbnail;
    EXPECT_TRUE(DecodePngBytes(thumbnail, test::readFile(file), AlphaMode::Keep)) << file;
    return thumbnail.GetPixelRaw(1, 1) & 0xFFFFFF;
}

TEST(PlayModeBadgePlay, SaveThumbnailsAreTakenWithoutIt) {
    const auto save = [](GamePlay& play, int slot) {
        char name[32];
        std::snprintf(name, sizeof name, "quil%04d.png", slot);
        return play.gameDir() / "save" / name;
    };
    {
        // A quick save during auto play: the badge is up when it is taken.
        GamePlay play(badgeGame());
        toChoice(play);
        play.act("key Alt+A");
        play.runUntil(play.now() + 3);
        ASSERT_EQ(play.pixel(kX, kY), kAutoFrame);
        play.act("key Alt+Q");
        play.runUntil(play.now() + 3);
        ASSERT_GE(play.tickOf("\tsave\tquil0001.sav"), 0) << play.trace();
        EXPECT_EQ(thumbnailBlock(save(play, 1)), kStage);
    }
    {
        // The automatic saves at each message and at the choice, made while
        // Ctrl skips.
        GamePlay play(badgeGame("autoSaveCycle\t1\n"));
        play.act("keydown Ctrl");
        ASSERT_GE(play.runUntilTraced("\tstate\t9", 600), 0) << play.trace();
        EXPECT_EQ(play.pixel(kX, kY), kSkipFrame);
        EXPECT_GE(play.lines("\tsave\tquil0000.sav").size(), 2u) << play.trace();
        EXPECT_EQ(thumbnailBlock(save(play, 0)), kStage);
    }
}

TEST(PlayModeBadgePlay, AScreenshotIsTakenWithoutItAndItStaysOnScreen) {
    GamePlay play(badgeGame());
    toChoice(play);
    play.act("keydown Ctrl");
    play.runUntil(play.now() + 3);
    play.act("key F12");
    play.runUntil(play.now() + 3);
    std::vector<std::filesystem::path> shots;
    for (const auto& entry :
         std::filesystem::directory_iterator(play.gameDir() / "save" / "screenshots"))
        shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u) << play.trace();
    Surface shot;
    ASSERT_TRUE(DecodePngBytes(shot, test::readFile(shots[0]), AlphaMode::Keep));
    for (const auto& [x, y] : {std::pair{kX, kY}, {kX + 1, kY + 1}, {kX + 20, kY + 10}})
        EXPECT_EQ(shot.GetPixelRaw(x, y) & 0xFFFFFF, kStage) << x << "," << y;
    EXPECT_EQ(play.pixel(kX, kY), kSkipFrame);
    EXPECT_EQ(play.pixel(kX + 1, kY + 1), kFill);
}

// The picture the window shows now (0xRRGGBB).
std::uint32_t shown(GamePlay& play, int x, int y) {
    return play.platform().screen()[static_cast<std::size_t>(y) * 800 + x] & 0xFFFFFF;
}

TEST(PlayModeBadgePlay, PicturesTakenDuringATransitionLeaveItOutWhileTheWindowKeepsIt) {
    // A slow cross-fade from dark to light while auto play waits it out.
    constexpr std::uint32_t kDark = 0x202020;
    GameFiles files;
    files
        .script("start.sc", ".stage * dark.png 0 0\n.wait 30\n.transition 0 * 1\n"
                            ".stage * light.png 0 0\n.wait 3000\n")
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF000000u | kDark))
        .picture("bg", "light.png", test::solid(800, 600, 0xFF000000u | kStage));
    files.save["sysparams.txt"] = "autoSaveCycle\t0\n";
    GamePlay play(files);
    play.act("key Alt+A");
    // The first stage comes in through a transition too; the second is the
    // slow one.
    const long begun = play.runUntilTraced("\tstage\ttransition\t", 200, 2);
    ASSERT_GE(begun, 0) << play.trace();
    // F12 at once, before the transition has drawn, and again halfway; each
    // pass meanwhile shows the badge.
    play.act("key F12");
    for (std::uint32_t tick = 1; tick <= 400; ++tick) {
        if (tick == 300) play.act("key F12");
        play.runUntil(static_cast<std::uint32_t>(begun) + tick);
        ASSERT_EQ(shown(play, kX, kY), kAutoFrame) << "tick " << tick;
        ASSERT_EQ(shown(play, kX + 1, kY + 1), kFill) << "tick " << tick;
    }
    ASSERT_EQ(play.lines("\tstage\ttransition-end").size(), 1u) << "the transition ended early";
    // It is under way: the window shows neither picture whole.
    const std::uint32_t midway = shown(play, 400, 300);
    EXPECT_NE(midway, kDark);
    EXPECT_NE(midway, kStage);

    std::vector<std::filesystem::path> shots;
    for (const auto& entry :
         std::filesystem::directory_iterator(play.gameDir() / "save" / "screenshots"))
        shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 2u) << play.trace();
    for (const auto& file : shots) {
        SCOPED_TRACE(file.filename().string());
        Surface shot;
        ASSERT_TRUE(DecodePngBytes(shot, test::readFile(file), AlphaMode::Keep));
        // The badge's corner shows what the stage shows beside it.
        const std::uint32_t stage = shot.GetPixelRaw(200, 10) & 0xFFFFFF;
        for (const auto& [x, y] : {std::pair{kX, kY}, {kX + 1, kY + 1}, {kX + 20, kY + 10}})
            EXPECT_EQ(shot.GetPixelRaw(x, y) & 0xFFFFFF, stage) << x << "," << y;
    }

    // A quick save ends the transition first; its thumbnail is of the new
    // stage alone.
    play.act("key Alt+Q");
    play.runUntil(play.now() + 3);
    ASSERT_GE(play.tickOf("\tsave\tquil0001.sav"), 0) << play.trace();
    EXPECT_EQ(thumbnailBlock(play.gameDir() / "save" / "quil0001.png"), kStage);
}

} // namespace
