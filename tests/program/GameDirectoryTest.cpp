// The game `quilla` plays without an argument: its own folder's, else the
// demo installed beside it.
#include "app/GameDirectory.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace quilla;
namespace fs = std::filesystem;

// Each case builds its own prefix, so a folder made for one row can't decide the next.
TEST(GameDirectory, TheProgramsOwnGameComesFirstThenTheInstalledDemo) {
    struct Case {
        const char* name;
        bool gameInBin;
        bool demoInstalled;
        const char* expected; // relative to the prefix
    } cases[] = {
        {"a game beside the program", true, true, "bin"},
        {"the installed demo", false, true, "share/quilla/demo"},
        {"neither: the program's folder, whose start-up reports the archives", false, false, "bin"},
    };
    for (const auto& c : cases) {
        test::TempDir prefix;
        fs::create_directories(prefix / "bin");
        // A one-byte scr.paz is enough to make the folder count, so the choice rests on that file
        // being there, not on what it holds.
        if (c.gameInBin) test::writeFile(prefix / "bin" / "scr.paz", "x");
        if (c.demoInstalled) {
            fs::create_directories(prefix / "share/quilla/demo");
            test::writeFile(prefix / "share/quilla/demo/scr.paz", "x");
        }
        // Paths compare element by element, so the result has to come back without the "bin/.." of
        // the joined argument to equal prefix/share/quilla/demo.
        EXPECT_EQ(defaultGameDirectory(prefix / "bin", "../share/quilla/demo"), prefix / c.expected)
            << c.name;
    }
}
