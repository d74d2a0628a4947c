// A restless player on the demo: quilla-run feeds seeded random clicks, keys,
// accelerators, wheel turns and answers, the program started again whenever
// they end it. Whatever they do, the program must neither crash nor trip the
// sanitizers (the run's exit code says so), and every event must reach it.
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quilla {
namespace {

namespace fs = std::filesystem;

std::string tool(const char* name) {
    return "'" + (test::binaryDir() / "tools" / name).string() + "'";
}

TEST(MonkeyRun, SeededRandomInputOnTheDemoNeverBreaksTheProgram) {
    test::TempDir dir;
    const fs::path game = dir / "game";
    ASSERT_TRUE(test::copyDemoGame(game));

    for (int seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const fs::path out = dir / "monkey.txt";
        const std::string command = tool("quilla-run") + " '" + game.string() + "' --save '" +
                                    (dir / ("save" + std::to_string(seed))).string() +
                                    "' --seed " + std::to_string(seed) +
                                    " --monkey 3000 --until 40000 > '" + out.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        unsigned long long got = 0, asked = 0, ticks = 0;
        int runs = 0;
        std::FILE* f = std::fopen(out.c_str(), "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fscanf(f, "monkey: %llu of %llu events delivered in %d runs, %llu ticks", &got,
                              &asked, &runs, &ticks),
                  4);
        std::fclose(f);
        EXPECT_EQ(asked, 3000u);
        EXPECT_EQ(got, asked);
        // One event every 5.5 ticks on average, at most ten apart; each run
        // ends a second (100 ticks) after its last event instead of idling
        // on to --until.
        EXPECT_GT(ticks, 3000u * 3);
        EXPECT_LT(ticks, 3000u * 10 + static_cast<unsigned>(runs) * 110u);
    }
}

} // namespace
} // namespace quilla
