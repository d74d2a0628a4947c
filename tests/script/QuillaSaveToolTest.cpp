// Drives the built quilla-save tool: text in, data file out, and back.

#include "script/ReadFlagsFile.h"
#include "script/SeenPictureRegistry.h"
#include "script/VariableStore.h"
#include "support/TestPaths.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

using namespace quilla;

namespace {

// The result of one run of the tool; code is -1 if the tool did not exit normally.
struct ToolRun {
    int code;
    std::string out, err;
};

class QuillaSave : public ::testing::Test {
  protected:
    void SetUp() override {
        tool_ = test::binaryDir() / "tools" / "quilla-save";
        ASSERT_TRUE(std::filesystem::exists(tool_)) << tool_;
    }

    // Runs the tool through the shell with its three streams redirected to files. The input file
    // is written even when empty, so the tool meets an end of input instead of waiting on a
    // terminal. The arguments go into the command unquoted, so callers build file names with
    // path(). The next run overwrites the stream files, hence their contents are returned by
    // value.
    ToolRun run(const std::string& args, const std::string& input = "") {
        test::writeFile(dir_ / "stdin", input);
        const std::string command =
            "'" + tool_.string() + "' " + args + " < '" + (dir_ / "stdin").string() + "' > '" +
            (dir_ / "stdout").string() + "' 2> '" + (dir_ / "stderr").string() + "'";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code, so the code has to be extracted from
        // it.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::readFile(dir_ / "stdout"),
                test::readFile(dir_ / "stderr")};
    }
    // Quoted for the shell, so suited to run() alone; direct file access uses dir_ / name.
    std::string path(const std::string& name) { return "'" + (dir_ / name).string() + "'"; }

    test::TempDir dir_;
    std::filesystem::path tool_;
};

} // namespace

// The input has mixed line endings, an empty line and no final newline, and its entries are in
// another order. The tool evens all this out and lists the entries sorted, with NEXT before
// clearLirra because capitals come first.
TEST_F(QuillaSave, SystemDatRoundTripInUtf8AndShiftJisOnDisk) {
    const std::string text = "NEXT\troute2.sc#start\nclearLirra\t1\n名前\t表示\n";
    EXPECT_EQ(
        run("write " + path("system.dat"), "clearLirra\t1\r\n名前\t表示\n\nNEXT\troute2.sc#start")
            .code,
        0);
    const ToolRun cat = run("cat " + path("system.dat"));
    EXPECT_EQ(cat.code, 0) << cat.err;
    EXPECT_EQ(cat.out, text);

    // The program reads what the tool wrote, with Shift-JIS bytes.
    VariableStore store(VariableScope::System);
    store.SetPath(dir_.path(), "system.dat");
    ASSERT_TRUE(store.Load());
    // The store holds Shift-JIS, so both the name and the value have to be converted before the
    // comparison.
    EXPECT_EQ(store.Get(sjis::fromUtf8("名前")), sjis::fromUtf8("表示"));
    EXPECT_EQ(store.size(), 3u);

    // An empty input makes an empty store.
    EXPECT_EQ(run("write " + path("system.dat"), "").code, 0);
    EXPECT_EQ(run("cat " + path("system.dat")).out, "");
}

TEST_F(QuillaSave, CgvAndReadFlagsRoundTrip) {
    // Two spellings of one name become a single lower-case entry. The full-width letter in the
    // other name is left as it is.
    EXPECT_EQ(run("write " + path("cgv.dat"), "EV_B004.PNG\n背景Ａ.png\nev_b004.png\n").code, 0);
    EXPECT_EQ(run("cat " + path("cgv.dat")).out, "ev_b004.png\n背景Ａ.png\n");
    SeenPictureRegistry registry;
    registry.SetPath(dir_ / "cgv.dat");
    ASSERT_TRUE(registry.Load());
    EXPECT_TRUE(registry.Seen(sjis::fromUtf8("背景Ａ.png")));

    // Read flags have no order of their own, so the numbers come back ascending. 65535 is the
    // highest one accepted.
    EXPECT_EQ(run("write " + path("prologue.tbr"), "65535\n0\n12\n").code, 0);
    EXPECT_EQ(run("cat " + path("prologue.tbr")).out, "0\n12\n65535\n");
    ReadFlagsFile::Bytes flags{};
    ASSERT_TRUE(ReadFlagsFile::load(dir_ / "prologue.tbr", flags));
    EXPECT_EQ(ReadFlagsFile::readNumbers(flags), (std::vector<int>{0, 12, 65535}));
}

TEST_F(QuillaSave, ShowsSettingsAsText) {
    // The line without a tab is dropped without an error, and the font name is shown in UTF-8
    // although the file holds Shift-JIS.
    test::writeFile(dir_ / "sysparams.txt", "volumeBGM\t70\r\nfontname\t" +
                                                sjis::fromUtf8("ＭＳ Ｐゴシック") +
                                                "\r\nno tab here\r\n");
    const ToolRun cat = run("cat " + path("sysparams.txt"));
    EXPECT_EQ(cat.code, 0);
    EXPECT_EQ(cat.out, "fontname\tＭＳ Ｐゴシック\nvolumeBGM\t70\n");
}

// Exit code 1 stands for data that cannot be read or accepted, 2 for a wrong call or a file name
// the tool does not handle that way. The message has to name the file or the line at fault.
TEST_F(QuillaSave, BadInputAndUsage) {
    test::writeFile(dir_ / "system.dat", std::string(16, 'x'));
    test::writeFile(dir_ / "cgv.dat", "not a stream");
    test::writeFile(dir_ / "short.tbr", "");
    struct Case {
        std::string args, input;
        int code;
        std::string errorMentions;
    };
    const Case cases[] = {
        {"cat " + path("system.dat"), "", 1, "system.dat"},
        {"cat " + path("cgv.dat"), "", 1, "cgv.dat"},
        {"cat " + path("short.tbr"), "", 1, "short.tbr"},
        {"cat " + path("missing.tbr"), "", 1, "missing.tbr"},
        {"write " + path("out.tbr"), "1\n65536\n", 1, "line 2"},
        {"write " + path("out.tbr"), "-1\n", 1, "line 1"},
        {"write " + path("out.tbr"), "7 \n", 1, "line 1"},
        {"write " + path("system.dat"), "a\t1\nnoTab\n", 1, "line 2"},
        {"", "", 2, "usage"},
        {"cat", "", 2, "usage"},
        {"show " + path("system.dat"), "", 2, "usage"},
        {"cat " + path("notes.txt"), "", 2, "notes.txt"},
        {"write " + path("sysparams.txt"), "", 2, "sysparams.txt"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args, c.input);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_NE(r.err.find(c.errorMentions), std::string::npos) << c.args << ": " << r.err;
    }
    // A rejected write leaves nothing behind, and the bad system.dat is untouched.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.tbr"));
    EXPECT_EQ(test::readFile(dir_ / "system.dat"), std::string(16, 'x'));
}
