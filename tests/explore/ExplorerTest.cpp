// The explorer plays every combination of choices of a game made in the test,
// and of the demo, through the program's own assembly.
#include "explore/Explorer.h"

#include "support/GameArchives.h"
#include "support/Pictures.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quilla::explore {
namespace {

namespace fs = std::filesystem;

// A game of the given scripts, with the three choice pictures the choice
// list needs.
void writeGame(const fs::path& dir,
               const std::vector<std::pair<std::string, std::string>>& scripts) {
    test::GameArchives::Entries entries;
    for (const auto& script : scripts)
        entries["scr"].push_back(script);
    for (const char* name : {"SelectBlur.png", "SelectFocus.png", "SelectActive.png"})
        entries["sys"].emplace_back(name, test::pngFile(test::solid(400, 40, 0xFF303030u), dir));
    test::GameArchives::writeFiles(dir, entries);
}

// Two nested choices on the left branch, a chain on the right one, a label
// nothing jumps to, and a file only ever spliced in.
const std::vector<std::pair<std::string, std::string>> kBranches = {
    {"start.sc", "#include common.sc\n"
                 ".message 1 * * Hello\n"
                 ".select Left:L Right:R\n"
                 ".label L\n"
                 ".message 2 * * left\n"
                 ".select Up:LU Down:LD\n"
                 ".label LU\n"
                 ".message 3 * * up\n"
                 ".end\n"
                 ".label LD\n"
                 ".message 4 * Mina down\n"
                 ".end\n"
                 ".label R\n"
                 ".chain right.sc\n"
                 ".label dead\n"
                 ".message 9 * * unread\n"
                 ".end\n"},
    {"right.sc", ".message 5 * * right\n.message 6 * * again\n"},
    {"common.sc", ".debug common\n"},
};

Options optionsFor(const fs::path& game) {
    Options options;
    options.game.gameDirectory = game;
    options.game.startScript = "start.sc";
    options.ticksPerPath = 20000;
    options.stuckTicks = 500;
    return options;
}

std::vector<std::string> unreachedText(const Report& report) {
    std::vector<std::string> out;
    for (const ScriptItem& item : report.unreached)
        out.push_back(item.script + (item.kind == ScriptItem::Kind::Label
                                         ? " label " + item.text
                                         : " message " + std::to_string(item.number)));
    return out;
}

TEST(Explorer, PlaysEveryBranchBreadthFirstAndListsWhatNoneReached) {
    test::TempDir dir;
    writeGame(dir.path(), kBranches);
    const Report report = exploreGame(optionsFor(dir.path()));

    ASSERT_EQ(report.paths.size(), 3u);
    EXPECT_EQ(report.unplayed, 0u);
    const std::vector<std::vector<std::string>> labels = {
        {"Left", "Up"}, {"Right"}, {"Left", "Down"}};
    const std::vector<std::vector<int>> routes = {{0, 0}, {1}, {0, 1}};
    const std::vector<std::vector<int>> messages = {{1, 2, 3}, {1, 5, 6}, {1, 2, 4}};
    for (std::size_t i = 0; i < report.paths.size(); ++i) {
        const PathResult& path = report.paths[i];
        SCOPED_TRACE("path " + std::to_string(i + 1));
        EXPECT_EQ(path.outcome, Outcome::Ended);
        EXPECT_TRUE(path.errors.empty()) << path.errors.front();
        EXPECT_EQ(path.labels, labels[i]);
        EXPECT_EQ(path.route, routes[i]);
        std::vector<int> numbers;
        for (const MessageSeen& m : path.messages)
            numbers.push_back(m.number);
        EXPECT_EQ(numbers, messages[i]);
    }
    EXPECT_EQ(report.paths[1].scripts, (std::vector<std::string>{"start.sc", "right.sc"}));
    EXPECT_EQ(report.paths[1].messages.back().script, "right.sc");

    // The included file counts with start.sc; the dead label and its message
    // are all that stayed unread.
    EXPECT_EQ(report.catalogued, (std::vector<std::string>{"right.sc", "start.sc"}));
    EXPECT_EQ(unreachedText(report),
              (std::vector<std::string>{"start.sc label dead", "start.sc message 9"}));

    std::ostringstream text;
    writeReport(report, text);
    EXPECT_NE(text.str().find("3\tended\t"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Left > Down"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("start.sc\tmessage 9\tunread"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("every path ended without an error"), std::string::npos)
        << text.str();

    // Each path is played from scratch with the same seed: a second
    // exploration goes the same way, tick for tick.
    const Report again = exploreGame(optionsFor(dir.path()));
    ASSERT_EQ(again.paths.size(), report.paths.size());
    for (std::size_t i = 0; i < report.paths.size(); ++i)
        EXPECT_EQ(again.paths[i].ticks, report.paths[i].ticks);
}

TEST(Explorer, APathLimitLeavesTheLaterBranchesUnplayedAndTheirMessagesUnreached) {
    test::TempDir dir;
    writeGame(dir.path(), kBranches);
    Options options = optionsFor(dir.path());
    options.maxPaths = 1;
    const Report report = exploreGame(options);
    ASSERT_EQ(report.paths.size(), 1u);
    // Right at the first choice, Down at the second.
    EXPECT_EQ(report.unplayed, 2u);
    EXPECT_EQ(
        unreachedText(report),
        (std::vector<std::string>{"right.sc message 5", "right.sc message 6", "start.sc label LD",
                                  "start.sc message 4", "start.sc label R", "start.sc label dead",
                                  "start.sc message 9"}));
    std::ostringstream text;
    writeReport(report, text);
    EXPECT_NE(text.str().find("2 more branches not played"), std::string::npos) << text.str();
}

TEST(Explorer, AWaitThatNeverEndsIsReportedWhereItWaits) {
    test::TempDir dir;
    // Clicks cannot end a message while control is disabled; the other
    // branch ends normally.
    writeGame(dir.path(), {{"start.sc", ".select Stay:S Go:G\n"
                                        ".label S\n"
                                        ".pragma disable_control\n"
                                        ".message 7 * * forever\n"
                                        ".end\n"
                                        ".label G\n"
                                        ".message 8 * * gone\n"}});
    const Report report = exploreGame(optionsFor(dir.path()));
    ASSERT_EQ(report.paths.size(), 2u);
    const PathResult& stuck = report.paths[0];
    EXPECT_EQ(stuck.outcome, Outcome::Stuck);
    EXPECT_EQ(stuck.labels, std::vector<std::string>{"Stay"});
    EXPECT_NE(stuck.waiting.find("message 7"), std::string::npos) << stuck.waiting;
    // Bounded: well before the path's own tick limit.
    EXPECT_LT(stuck.ticks, 2000u);
    EXPECT_EQ(report.paths[1].outcome, Outcome::Ended);

    std::ostringstream text;
    writeReport(report, text);
    EXPECT_NE(text.str().find("path 1 (Stay): stuck, a wait that never ends: "), std::string::npos)
        << text.str();
}

TEST(Explorer, TheDemoReachesAllFourRoutes) {
    test::TempDir dir;
    const fs::path game = dir / "game";
    ASSERT_TRUE(test::copyDemoGame(game));

    Options options;
    options.game.gameDirectory = game; // from New Game
    options.maxPaths = 8;
    options.ticksPerPath = 60000;
    const auto start = std::chrono::steady_clock::now();
    const Report report = exploreGame(options);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();

    std::ostringstream text;
    writeReport(report, text);
    std::printf("%s\n(demo exploration: %lld s)\n", text.str().c_str(),
                static_cast<long long>(seconds));

    ASSERT_EQ(report.paths.size(), 4u) << text.str();
    EXPECT_EQ(report.unplayed, 0u);
    const std::vector<std::string> routes = {"oru.sc", "tolmae.sc", "sawenn.sc", "lirra.sc"};
    std::set<std::string> reached;
    for (std::size_t i = 0; i < report.paths.size(); ++i) {
        const PathResult& path = report.paths[i];
        EXPECT_EQ(path.outcome, Outcome::Ended) << text.str();
        ASSERT_EQ(path.route, std::vector<int>{static_cast<int>(i)});
        EXPECT_EQ(path.scripts, (std::vector<std::string>{"test.sc", routes[i]})) << text.str();
        reached.insert(path.scripts.back());
    }
    EXPECT_EQ(reached.size(), 4u);
    // What stays unreached is what New Game never plays: the prologue's
    // monologue, skipped on purpose, and the event scripts that only the
    // extras replay. The scenes the routes splice in count as reached.
    for (const ScriptItem& item : report.unreached) {
        if (item.script == "test.sc")
            EXPECT_TRUE(item.number == 26 || item.number == 27) << item.number;
        else
            EXPECT_EQ(item.script.rfind("ev", 0), 0u) << item.script;
    }
}

} // namespace
} // namespace quilla::explore
