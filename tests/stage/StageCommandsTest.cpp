/*
 * Checks how words of a script line become stage, filter and HSV arguments, then plays a whole
 * script and compares pixels of the result. The parsing tests feed word lists straight to the
 * parsers. The last test writes a script and its pictures into archives, schedules a scene over
 * them and drives it with timer and step calls. Whenever the trace gains a stage line, the layers
 * are composed into one shared surface and the next check in the list reads it, so the checks must
 * stand in the order of the script's stages.
 */
#include "stage/StageCommands.h"
#include "media/layer/LayerList.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "script/ScriptSource.h"
#include "stage/StageGame.h"

#include "StageFixture.h"
#include "StageGameFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace quilla;
using test::countOf;
using test::solid;
using test::StageGameFixture;

namespace {

// Two blanks in a row give an empty word, just as "*" does, while an empty line gives no words and
// a blank at the end adds none.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto blank = line.find(' ', at);
        // With no blank left, the count is huge and substr stops at the end of the line.
        std::string word = line.substr(at, blank - at);
        // The script reader hands "*" over as an empty argument.
        out.push_back(word == "*" ? std::string() : word);
        // Needed because npos + 1 wraps to 0, which would start the line over without end.
        if (blank == std::string::npos) break;
        at = blank + 1;
    }
    return out;
}

} // namespace

TEST(StageCommands, StageArguments) {
    struct Stand {
        std::string name;
        int position, offset;
    };
    struct Case {
        std::string line;
        std::string fg;
        int fgX, fgY;
        std::string bg;
        int bgX, bgY;
        std::vector<Stand> stands;
    };
    // Two whole numbers after the FG name are its position; otherwise the next word is already the
    // BG name. In the fourth row x is no number and counts as 0, and of "3,4,5" the first number
    // is the position and the last the offset.
    const Case cases[] = {
        {"fg 10 20 bg 0 0 st 400", "fg", 10, 20, "bg", 0, 0, {{"st", 400, 0}}},
        // 10.5 is not a position: it is the BG name, 20 and bg its x and y.
        {"fg 10.5 20 bg 0 0", "fg", 0, 0, "10.5", 20, 0, {{"0", 0, 0}}},
        {"fg bg 30 40 st 400,120", "fg", 0, 0, "bg", 30, 40, {{"st", 400, 120}}},
        {"* bg x 7 a 1 * 2 b 3,4,5", "", 0, 0, "bg", 0, 7, {{"a", 1, 0}, {"", 2, 0}, {"b", 3, 5}}},
        {"fg 1 2 bg", "fg", 1, 2, "bg", 0, 0, {}},
        {"fg bg 0", "", 0, 0, "", 0, 0, {}}, // fewer than four: the empty stage
        {"fg bg 0 0 lone", "fg", 0, 0, "bg", 0, 0, {{"lone", 0, 0}}},
    };
    for (const Case& c : cases) {
        const StageArguments a = StageArguments::parse(split(c.line));
        EXPECT_EQ(a.fg, c.fg) << c.line;
        EXPECT_EQ(a.fgX, c.fgX) << c.line;
        EXPECT_EQ(a.fgY, c.fgY) << c.line;
        EXPECT_EQ(a.bg, c.bg) << c.line;
        EXPECT_EQ(a.bgX, c.bgX) << c.line;
        EXPECT_EQ(a.bgY, c.bgY) << c.line;
        for (std::size_t i = 0; i < a.stands.size(); ++i) {
            // Slots past the row's list must be empty stands at 0, so a stray word that turned
            // into a stand fails here.
            const Stand expected = i < c.stands.size() ? c.stands[i] : Stand{"", 0, 0};
            EXPECT_EQ(a.stands[i].name, expected.name) << c.line << " slot " << i;
            EXPECT_EQ(a.stands[i].position, expected.position) << c.line << " slot " << i;
            EXPECT_EQ(a.stands[i].offset, expected.offset) << c.line << " slot " << i;
        }
    }
    // At most ten stands; the rest is ignored.
    std::vector<std::string> many = {"fg", "bg", "0", "0"};
    for (int i = 0; i < 12; ++i) {
        many.push_back("s" + std::to_string(i));
        many.push_back(std::to_string(i));
    }
    const StageArguments a = StageArguments::parse(many);
    // s10 and s11 find no slot, and slot 9 must still hold the tenth pair, neither overwritten nor
    // shifted.
    EXPECT_EQ(a.stands[9].name, "s9");
    EXPECT_EQ(a.stands[9].position, 9);
}

TEST(StageCommands, FilterAndHsvArguments) {
    struct Case {
        std::string line, fg, bg, st;
    };
    // Missing words are taken from the front: two words are BG and ST, and a single word sets
    // nothing at all.
    const Case cases[] = {
        {"f b s", "f", "b", "s"}, {"* bgov stov", "", "bgov", "stov"},
        {"b s", "", "b", "s"},    {"only", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const FilterArguments a = FilterArguments::parse(split(c.line));
        EXPECT_EQ(a.fg, c.fg) << c.line;
        EXPECT_EQ(a.bg, c.bg) << c.line;
        EXPECT_EQ(a.st, c.st) << c.line;
    }
    EXPECT_EQ(parseHsvArguments(split("1 -2 3 4 5 -6")), (std::array<int, 6>{1, -2, 3, 4, 5, -6}));
    // One word too few or too many, a letter or an empty word rejects the whole list; no partial
    // result comes back.
    for (const char* bad : {"1 2 3 4 5", "1 2 3 4 5 6 7", "1 2 3 x 5 6", "1 2 3 * 5 6"})
        EXPECT_FALSE(parseHsvArguments(split(bad))) << bad;
}

TEST(StageCommands, ScriptBuildsStagesThatAreCaptured) {
    StageGameFixture f;
    f.settings.setScreenEffect(false); // each stage shows at once
    // The left half is grey 48 and the right half grey 100, so one pixel tells which part of the
    // picture a stage shows.
    Surface wide = solid(1600, 600, 0xFF303030u);
    for (int y = 0; y < 600; ++y)
        for (int x = 800; x < 1600; ++x)
            wide.row32(y)[x] = 0xFF646464u;
    std::map<std::string, std::vector<std::pair<std::string, Surface>>> pictures;
    pictures["bg"].emplace_back("room.png", solid(800, 600, 0xFF303030u));
    pictures["bg"].emplace_back("wide.png", std::move(wide));
    pictures["bg"].emplace_back("front.png", solid(100, 100, 0xFFFFFFFFu));
    pictures["bg"].emplace_back("deco.png", solid(50, 50, 0xFF00FF00u));
    pictures["st"].emplace_back("girl.png", solid(100, 200, 0xFFFF0000u));
    pictures["sys"].emplace_back("ov.png", solid(1, 600, 0xFFC8C8C8u));
    // The first stage is plain. The overlay (BG only) and the fifth HSV number (stand saturation)
    // are set before the second stage and reset before the third, while the frame stays on.
    f.writeArchives(".stage * room.png 0 0 girl.png 400\n"
                    ".wait 3\n"
                    ".overlay * ov.png *\n"
                    ".HSVfilter 0 0 0 0 -100 0\n"
                    ".stage front.png 10 20 wide.png 1000 0 girl.png 200,50 girl.png 600\n"
                    ".wait 3\n"
                    ".frame deco.png\n"
                    ".overlay\n"
                    ".HSVfilter 0 0 0 0 0 0\n"
                    ".stage * room.png 0 0\n"
                    ".wait 3\n",
                    pictures,
                    {{"bg",
                      {"room.ani", test::AniWriter()
                                       .frame("lamp A", 10, 10, 700, 20, 0xFFFF00FFu)
                                       .script("lamp A:1000")
                                       .bytes()}}});

    // The test keeps its own share of the game so that its record can still be read after the run.
    auto stageGame = std::make_shared<StageGame>(f.engine);
    ASSERT_TRUE(f.scenes.schedule(
        std::make_unique<GameScene>(f.engine, GameWorld::setup(f.engine, stageGame))));

    Surface shot;
    ASSERT_TRUE(shot.Create(800, 600, 32));
    // One check for each .stage line, in script order; they hold the surface by reference and so
    // see the latest composition.
    std::vector<std::function<void()>> checks = {
        [&] {
            EXPECT_EQ(shot.GetPixelRaw(10, 10), 0xFF303030u);
            EXPECT_EQ(shot.GetPixelRaw(400, 500), test::over(0xFF303030u, 0xFFFF0000u)); // girl
            // The girl is 200 rows high and stands on the bottom edge, so she starts at row 400;
            // row 390 is just above her.
            EXPECT_EQ(shot.GetPixelRaw(360, 390), 0xFF303030u);
            // The background's animation file, read from the archive.
            EXPECT_EQ(shot.GetPixelRaw(705, 25), test::over(0xFF303030u, 0xFFFF00FFu));
        },
        [&] {
            // The window of wide.png clamped at 800; the overlay turns its 100
            // into 158.
            EXPECT_EQ(shot.GetPixelRaw(400, 300), 0xFF9E9E9Eu);
            // The FG, its window clamped to (0, 0).
            EXPECT_EQ(shot.GetPixelRaw(50, 50), test::over(0xFF9E9E9Eu, 0xFFFFFFFFu));
            // Stands desaturated: red 255 gives grey (255 x 19595) >> 16 = 76.
            const std::uint32_t grey = test::over(0xFF9E9E9Eu, 0xFF4C4C4Cu);
            EXPECT_EQ(shot.GetPixelRaw(200, 500), grey);
            // With 50 of 200 rows cut she starts at 600 - 150 = 450. Without the offset she would
            // start at 400 and cover this pixel.
            EXPECT_EQ(shot.GetPixelRaw(200, 440), 0xFF9E9E9Eu); // 50 rows cut
            EXPECT_EQ(shot.GetPixelRaw(600, 500), grey);
        },
        [&] {
            EXPECT_EQ(shot.GetPixelRaw(10, 10), test::over(0xFF303030u, 0xFF00FF00u)); // frame
            // Outside the 50 x 50 frame the grey is 48 again, which shows that the overlay is
            // gone.
            EXPECT_EQ(shot.GetPixelRaw(100, 100), 0xFF303030u);
            EXPECT_EQ(shot.GetPixelRaw(400, 500), 0xFF303030u); // no stands
        },
    };
    std::size_t captured = 0;
    // The limit ends the test if the script never reaches its end.
    for (int pass = 0; pass < 200; ++pass) {
        f.timer.fire();
        f.scenes.step();
        // At most one stage is captured in a pass, in the same pass that traced it, before a later
        // step can replace it.
        if (countOf(f.traced, "\tstage\t") > static_cast<int>(captured) &&
            captured < checks.size()) {
            shot.Clear();
            f.layers.ComposeAll(shot, AnimationLayers::Include, SnapshotLayers::Skip);
            ASSERT_TRUE(SaveAsPng(shot, f.dir / ("stage" + std::to_string(captured) + ".png")));
            checks[captured++]();
        }
        // Tested after the capture, so a stage traced in the same pass as the end is still
        // checked.
        if (f.traced.find("\tend") != std::string::npos) break;
    }
    // Without this, a run that ended early would pass with some checks never called.
    EXPECT_EQ(captured, checks.size()) << f.traced;
    // The fields are BG, FG and the stands joined by blanks; an empty FG leaves two tabs side by
    // side.
    EXPECT_NE(f.traced.find("\tstage\troom.png\t\tgirl.png\n"), std::string::npos) << f.traced;
    EXPECT_NE(f.traced.find("\tstage\twide.png\tfront.png\tgirl.png girl.png\n"),
              std::string::npos);
    EXPECT_TRUE(f.seen.Seen("wide.png"));
    // The frame name outlives the .stage line that follows .frame in the script.
    EXPECT_EQ(stageGame->record().frameName, "deco.png");
}
