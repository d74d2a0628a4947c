// Plays the demo game headless as a player would: "NewGame" on the title,
// clicks on the message text, one choice, and on to the end of the route.
#include "app/TitleMenuScene.h"
#include "script/VariableStore.h"
#include "support/TestPaths.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quilla {
namespace {

namespace fs = std::filesystem;

std::string tool(const char* name) {
    return (test::binaryDir() / "tools" / name).string();
}

int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The trace lines without their ticks.
std::vector<std::string> traceEvents(const fs::path& file) {
    std::vector<std::string> events;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        events.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return events;
}

bool has(const std::vector<std::string>& events, const std::string& event) {
    for (const auto& e : events)
        if (e == event) return true;
    return false;
}

TEST(DemoPlay, NewGameToTheEndOfARouteByClicksAndOneChoice) {
    test::TempDir dir;
    const fs::path game = dir / "game";
    fs::create_directories(game);
    ASSERT_EQ(run("'" + tool("quilla-demo") + "' '" + game.string() + "'"), 0);

    // "NewGame" on the title, then a click on the text every two seconds and
    // the harbour light whenever choices are up.
    const Rect newGame = TitleMenuScene::kButtons[0].hitArea;
    std::ostringstream input;
    input << "100 click " << (newGame.left + newGame.right) / 2 << " "
          << (newGame.top + newGame.bottom) / 2 << "\n";
    for (int tick = 400; tick < 40000; tick += 200)
        input << tick << " advance\n" << tick + 100 << " choose \"港の灯りへ\"\n";
    test::writeFile(dir / "input.txt", input.str());

    const fs::path trace = dir / "trace.txt";
    ASSERT_EQ(run("'" + tool("quilla-run") + "' '" + game.string() + "' --input '" +
                  (dir / "input.txt").string() + "' --until 40000 --trace '" + trace.string() +
                  "'"),
              0);
    const auto events = traceEvents(trace);

    EXPECT_TRUE(has(events, "scene\tgame"));
    // The prologue's messages come one by one, read for the first time.
    EXPECT_TRUE(has(events, "message\t1\t\t\t0"));
    EXPECT_TRUE(has(events, "message\t7\tミーナ\tmi0002.ogg\t0"));
    EXPECT_TRUE(has(events, "message\t28\t\t\t0"));
    EXPECT_TRUE(has(events, "choice\toffer\t港の灯りへ\t灯台の灯りへ\t駅の灯りへ\t雪の丘の灯りへ"));
    EXPECT_TRUE(has(events, "choice\ttake\t0\t港の灯りへ"));
    EXPECT_TRUE(has(events, "chain\toru.sc\t"));
    EXPECT_TRUE(has(events, "var\tsystem\tclearOru\t1"));
    // The route ends and the title comes back.
    const auto end = std::find(events.begin(), events.end(), "end");
    ASSERT_NE(end, events.end());
    EXPECT_NE(std::find(end, events.end(), "scene\ttitle"), events.end());

    // The clear flag is in "system.dat".
    VariableStore system(VariableScope::System);
    system.SetPath(game / "save", "system.dat");
    ASSERT_TRUE(system.Load());
    EXPECT_EQ(system.Get("clearOru").value_or(""), "1");
}

} // namespace
} // namespace quilla
