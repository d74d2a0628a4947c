// Runs the built quilla-run as authors do: a game directory, an input
// script, a trace file.
#include "media/archive/KeyTable.h"
#include "media/archive/PazWriter.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

using namespace quilla;

namespace {

std::string tool(const char* name) { return (test::binaryDir() / "tools" / name).string(); }

// Runs a shell command; returns its exit code.
int run(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void writeGame(const std::filesystem::path& dir, const std::string& script) {
    auto keys = KeyTable::embedded();
    ASSERT_TRUE(keys);
    for (std::string_view base : {"scr", "bg", "st", "sys", "bgm", "voice", "se", "mov"}) {
        auto writer = PazWriter::forArchive(*keys, base, 3);
        ASSERT_TRUE(writer);
        if (base == "scr" && !script.empty()) {
            ASSERT_TRUE(writer->addWithPhrase("test.sc", script, keys->phraseFor("test.sc")));
        }
        ASSERT_TRUE(writer->writeTo(dir / (std::string(base) + ".paz")));
    }
}

} // namespace

TEST(Runner, UsageAndInputErrorsHaveTheirExitCodes) {
    test::TempDir dir;
    writeGame(dir.path(), "");
    EXPECT_EQ(run(tool("quilla-run")), 2);
    EXPECT_EQ(run(tool("quilla-run") + " " + dir.path().string() + " --bogus"), 2);
    EXPECT_EQ(run(tool("quilla-run") + " " + dir.path().string() + " --input " + (dir / "none.txt").string()), 1);
    test::writeFile(dir / "bad.txt", "10 click 1 2\n20 fly away\n");
    EXPECT_EQ(run(tool("quilla-run") + " " + dir.path().string() + " --input " + (dir / "bad.txt").string()), 1);
    EXPECT_EQ(run(tool("quilla-run") + " --help"), 0);
}

TEST(Runner, WritesATraceOfAFailedStart) {
    test::TempDir dir;
    auto trace = dir / "trace.tsv";
    // No archives at all: string 110 is shown (answered by itself) and the run ends.
    EXPECT_EQ(run(tool("quilla-run") + " " + dir.path().string() + " --trace " + trace.string()), 0);
    std::string text = test::readFile(trace);
    EXPECT_NE(text.find("0\tbox\t110\tok\n"), std::string::npos) << text;
}
