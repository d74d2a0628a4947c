/*
 * Runs the quilla-paz tool as a child process and judges it from outside, by exit code, standard
 * output and standard error. The fixture lays out a game directory for archives and an input
 * directory for files to pack, both under one test directory. A test writes inputs, packs them,
 * then reads the archives back with the tool's other commands. Two tests also open an archive with
 * PazArchive, to see the stored bytes and entry names without the tool's conversions.
 */
#include "ArchiveFixture.h"
#include "media/archive/ArchiveSlots.h"
#include "util/ShiftJis.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace quilla::test {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    // Stays -1 when the command could not be started or did not end by exiting. A real exit code
    // is 0 to 255, so the two cannot be confused.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Wraps an argument in single quotes for the POSIX shell that popen starts, so spaces, backslashes
// and dollar signs reach the tool unchanged. A single quote cannot occur inside such quotes, so it
// closes them, adds an escaped quote and reopens them: it's becomes 'it'\''s'. An empty argument
// becomes '' and still counts as an argument.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class PazToolTest : public ArchiveFixture {
  protected:
    // These paths are set by member initialisers, which run after the base class is constructed,
    // so dir can already be used here.
    fs::path tool = binaryDir() / "tools" / "quilla-paz";
    fs::path game = dir.path() / "game";
    fs::path inputs = dir.path() / "in";

    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so an unbuilt tool shows
        // up as one clear message with its path.
        ASSERT_TRUE(fs::exists(tool)) << tool;
        fs::create_directories(game);
        fs::create_directories(inputs);
    }

    // Builds one shell command from the quoted tool path and arguments, collects standard output
    // through the pipe and standard error through a file. Each call overwrites that file, so the
    // result holds only its own messages.
    RunResult run(const std::vector<std::string>& args) {
        std::string cmd = quote(tool.string());
        for (const auto& a : args)
            cmd += " " + quote(a);
        fs::path errFile = dir.path() / "stderr.txt";
        // popen connects only one stream. Sending errors to a file keeps them apart from the
        // output, which must match the entry bytes exactly in the cat tests.
        cmd += " 2>" + quote(errFile.string());
        RunResult r;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[65536];
        std::size_t n;
        // Output is appended by length, not as a C string, because archive entries may contain
        // zero bytes. Entries larger than the buffer, such as the 120000-byte one, need more than
        // one pass.
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            r.out.append(buf, n);
        // pclose waits for the command to end, so the error file is complete before it is read
        // below.
        int status = ::pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = readFile(errFile);
        return r;
    }

    // Writes an input file and returns its path. The name may hold a directory part, such as
    // bg.paz/bg01.png, whose directories are created first; this is how inputs are grouped by
    // archive.
    fs::path input(const std::string& name, const std::string& bytes) {
        fs::path p = inputs / name;
        fs::create_directories(p.parent_path());
        writeFile(p, bytes);
        return p;
    }

    // Every base file, each with one small entry, so that verify passes.
    void packFillers() {
        for (const char* base : {"scr", "bg", "st", "sys", "bgm", "voice", "se", "mov"}) {
            // An archive that a test has packed itself is kept, so fillers only complete the set.
            if (fs::exists(game / (std::string(base) + ".paz"))) continue;
            auto f = input(std::string("filler-") + base + ".txt", base);
            // A failed assertion returns from this helper only; the calling test goes on.
            ASSERT_EQ(
                run({"pack", (game / (std::string(base) + ".paz")).string(), f.string()}).exitCode,
                0);
        }
    }
};

// Round trip through pack and cat for twelve entries in ten archives. Slots are given both by name
// and by number, and the entries include an empty one and two in the same archive.
TEST_F(PazToolTest, PackThenCatGivesTheOriginalBytesForEveryKind) {
    struct Item {
        std::string archive, slot, name, bytes;
    };
    // The order matters in one place: the last check of this test refers to items[1], which has to
    // stay the bg01.png entry.
    const std::vector<Item> items = {
        {"scr.paz", "0", "start.sc", textBytes(5000)},
        {"bg.paz", "bg", "bg01.png", patternBytes(70000, 1)},
        {"bg2.paz", "2", "ev01.png", patternBytes(1000, 2)},
        {"st.paz", "st", "face.ani", textBytes(3000)},
        {"sys.paz", "sys", "click.wav", patternBytes(4000, 3)},
        {"sys.paz", "sys", "music.saf", "100 2000\n"},
        {"bgm.paz", "5", "theme.ogg", patternBytes(9000, 4)},
        {"voice.paz", "voice", "v001.ogg", patternBytes(100, 5)},
        {"se.paz", "8", "empty.ogg", ""},
        {"mov.paz", "9", "op.mpg", patternBytes(120000, 6)},
        {"mov.paz", "mov", "notes.txt", textBytes(4000)},
        {"mov1.paz", "mov", "ed.mpg", patternBytes(3000, 7)},
    };
    // Group the inputs per archive in directories, packed in file order.
    for (const auto& item : items)
        input(item.archive + "/" + item.name, item.bytes);
    // mov.paz comes before mov1.paz on purpose. BadInputAndUsageExitCodes expects a pack of
    // mov4.paz into a directory without mov.paz to fail with a message that names mov.paz.
    for (const char* archive : {"scr.paz", "bg.paz", "bg2.paz", "st.paz", "sys.paz", "bgm.paz",
                                "voice.paz", "se.paz", "mov.paz", "mov1.paz"}) {
        auto r =
            run({"pack", "--seed", "11", (game / archive).string(), (inputs / archive).string()});
        ASSERT_EQ(r.exitCode, 0) << archive << ": " << r.err;
    }
    for (const auto& item : items) {
        // Names the game directory and a slot, not an archive file, so the tool has to find the
        // part itself: ed.mpg lies in mov1.paz but is asked for through the slot mov.
        auto r = run({"cat", game.string(), item.slot, item.name});
        ASSERT_EQ(r.exitCode, 0) << item.name << ": " << r.err;
        EXPECT_EQ(r.out, item.bytes) << item.name;
    }
    // Passes only because all eight base archives that packFillers lists were packed above.
    auto verify = run({"verify", game.string()});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;

    // The entries that carry a phrase are veiled in the archive; the library
    // sees them exactly as the engine does.
    PazArchive bg;
    // Both keys are set before Open, and Open gets the path without the .paz extension.
    ASSERT_TRUE(bg.SetIndexKey(keys.indexKey("bg")));
    ASSERT_TRUE(bg.SetDataKey(keys.dataKey("bg")));
    ASSERT_TRUE(bg.Open((game / "bg").string()));
    ASSERT_TRUE(bg.OpenEntry("bg01.png"));
    std::string raw(bg.Size(), '\0');
    ASSERT_EQ(bg.Read(raw.data(), raw.size()), static_cast<std::int64_t>(raw.size()));
    // cat returned the plain bytes of this same entry above, so a difference here shows that the
    // tool undoes the veil while the library leaves it in place.
    EXPECT_NE(raw, items[1].bytes);
}

// Looks for tab-separated columns in the listing. With --store both size columns are equal, and
// the fifth column is 2 for st2.paz and 0 for bgm.paz.
TEST_F(PazToolTest, ListShowsEveryEntry) {
    auto r = run({"pack", "--store", (game / "st2.paz").string(),
                  input("a.txt", textBytes(3000)).string(), input("B.ani", "bb").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto list = run({"list", (game / "st2.paz").string()});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("a.txt\t3000\t3000\tstored\t2\t"), std::string::npos) << list.out;
    // The input was named B.ani; the listing shows it in lower case.
    EXPECT_NE(list.out.find("b.ani\t2\t2\tstored\t2\t"), std::string::npos) << list.out;

    ASSERT_EQ(run({"pack", (game / "bgm.paz").string(), input("t.txt", textBytes(3000)).string()})
                  .exitCode,
              0);
    list = run({"list", (game / "bgm.paz").string()});
    EXPECT_NE(list.out.find("t.txt\t3000\t"), std::string::npos);
    // Checked apart from the name and size, because the compressed size between them depends on
    // the compressor.
    EXPECT_NE(list.out.find("\tzlib\t0\t"), std::string::npos) << list.out;
}

// Slot 6 covers voice.paz and voice3.paz, so one extract has to gather entries from both parts
// even though no part 1 or 2 exists. The output directory is not created here; the tool makes it.
TEST_F(PazToolTest, ExtractWritesEverySlotEntry) {
    ASSERT_EQ(
        run({"pack", (game / "voice.paz").string(), input("a.ogg", patternBytes(500, 1)).string(),
             input("b.txt", textBytes(900)).string()})
            .exitCode,
        0);
    ASSERT_EQ(run({"pack", (game / "voice3.paz").string(), input("c.ogg", "c").string()}).exitCode,
              0);
    fs::path out = dir.path() / "out";
    auto r = run({"extract", game.string(), "6", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(out / "a.ogg"), patternBytes(500, 1));
    EXPECT_EQ(readFile(out / "b.txt"), textBytes(900));
    EXPECT_EQ(readFile(out / "c.ogg"), "c");
}

// Names are UTF-8 on the command line and in listings but Shift-JIS inside the archive. The trail
// byte 0x5C is also the code of the backslash, so a bytewise check for path separators would
// wrongly refuse this name.
TEST_F(PazToolTest, JapaneseFileNamesBecomeShiftJisEntries) {
    // "表" has 0x5C as its Shift-JIS trail byte.
    const std::string utf8 = "\xE8\xA1\xA8.png";
    ASSERT_EQ(run({"pack", (game / "sys.paz").string(), input(utf8, "omote").string()}).exitCode,
              0);
    auto r = run({"cat", game.string(), "sys", utf8});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "omote");
    PazArchive sys;
    ASSERT_TRUE(sys.SetIndexKey(keys.indexKey("sys")));
    ASSERT_TRUE(sys.SetDataKey(keys.dataKey("sys")));
    ASSERT_TRUE(sys.Open((game / "sys").string()));
    // The library does no conversion for the caller: it is asked for the entry by its Shift-JIS
    // name.
    EXPECT_TRUE(sys.OpenEntry(sjis::fromUtf8(utf8)));
    EXPECT_NE(run({"list", (game / "sys.paz").string()}).out.find(utf8), std::string::npos);
}

// Exit code 2 stands for a wrong command line, 1 for a correct command that fails on its files.
// Each case also needs a telling part of its message on standard error.
TEST_F(PazToolTest, BadInputAndUsageExitCodes) {
    const fs::path good = input("ok.txt", "ok");
    // A backslash is an ordinary character in a POSIX file name, so this creates one file and no
    // subdirectory.
    const fs::path slashy = input("back\\slash.png", "x");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // All cases share one game directory that starts empty. The list, cat and verify cases count
    // on no archive being there, which holds because the pack cases before them are all refused.
    const std::vector<Case> cases = {
        {{}, 2, "no command"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"pack", (game / "other.paz").string(), good.string()}, 2, "must be named"},
        {{"pack", (game / "bg.paz").string()}, 2, "at least one input"},
        {{"pack", "--seed", "x", (game / "bg.paz").string(), good.string()}, 2, "--seed"},
        {{"cat", game.string(), "12", "a"}, 2, "unknown slot"},
        {{"pack", (game / "bg.paz").string(), (inputs / "missing.png").string()},
         1,
         "missing.png: no such file"},
        {{"pack", (game / "bg.paz").string(), slashy.string()}, 1, "path separator"},
        {{"pack", (game / "mov4.paz").string(), good.string()}, 1, "mov.paz"},
        {{"list", (game / "bg.paz").string()}, 1, "bg.paz: no such file"},
        {{"cat", game.string(), "bg", "a.png"}, 1, "bg.paz"},
        {{"verify", game.string()}, 1, "scr.paz"},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(r.exitCode, c.exitCode) << joined << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << joined << r.err;
    }
    EXPECT_FALSE(fs::exists(game / "bg.paz")) << "a refused pack writes nothing";
    // Requested help goes to standard output with code 0, unlike the usage errors above.
    auto help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("verify GAME_DIR"), std::string::npos);
}

TEST_F(PazToolTest, VerifyReportsDamagedPartsAndEntries) {
    packFillers();
    // The undamaged set has to pass first; otherwise the failures below would prove nothing about
    // the damage.
    ASSERT_EQ(run({"verify", game.string()}).exitCode, 0);

    // A further part whose index no longer fits its file.
    writeFile(game / "bg4.paz", std::string("\xFF\x00\x00\x00", 4) + "garbage");
    auto r = run({"verify", game.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("bg4.paz"), std::string::npos) << r.err;
    // Removed so that the next failure can come only from se2.paz.
    fs::remove(game / "bg4.paz");

    // A compressed entry whose stream is damaged.
    ASSERT_EQ(
        run({"pack", (game / "se2.paz").string(), input("long.txt", textBytes(20000)).string()})
            .exitCode,
        0);
    std::string part = readFile(game / "se2.paz");
    // Flips a single bit 100 bytes before the end. The file keeps its length, so the index still
    // fits and only the entry's data is wrong.
    part[part.size() - 100] = static_cast<char>(part[part.size() - 100] ^ 0x40);
    writeFile(game / "se2.paz", part);
    r = run({"verify", game.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("long.txt"), std::string::npos) << r.err;
}

} // namespace
} // namespace quilla::test
