/*
 * Tests the pool that a script text is loaded into: which lines become commands, how includes,
 * labels, stages and messages are indexed, and how read flags reach a .tbr file and come back. A
 * test first adds its texts to the harness's in-memory scripts, then loads a pool over them and
 * asks it by command index. The tests on saved flags also hand the pool a save directory and
 * depend on its destructor writing the file before the next pool opens it. ReadFlags' bit layout
 * and file naming are tested directly, without a runtime.
 */
#include "ScriptHarness.h"

#include "script/PendingCommands.h"
#include "script/ScriptPool.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

using test::ScriptHarness;

class ScriptPoolTest : public ::testing::Test {
  protected:
    // Has to stay ahead of `runtime`, which is built from this harness's engine and scripts and,
    // as the later member, is destroyed first.
    ScriptHarness h;
    GameRuntime runtime{h.engine, h.scripts, CommandSet::standard(),
                        GameWorld::setup(h.engine).hooks};

    std::unique_ptr<ScriptPool> load(const std::string& name,
                                     const std::filesystem::path& saveDir = {}) {
        // The pool reports into the harness's trace, which is how a test can count refused
        // includes with h.events("error").
        auto pool =
            std::make_unique<ScriptPool>(runtime, runtime.commands(), h.scripts, saveDir, &h.trace);
        // A failed load is only recorded: ASSERT_TRUE cannot be used in a function that returns a
        // value, so the caller gets the pool either way.
        EXPECT_TRUE(pool->Load(name)) << name;
        return pool;
    }
    // The keyword of every command, in order.
    static std::vector<std::string> keywords(const ScriptPool& pool) {
        std::vector<std::string> out;
        for (int i = 0; i < pool.Count(); ++i)
            out.emplace_back(pool.keywordOf(*pool.Get(i)));
        return out;
    }
};

TEST_F(ScriptPoolTest, EveryKeywordIsRegisteredAndKindsFollowByteOrder) {
    ScriptPool pool(runtime, runtime.commands(), h.scripts, {});
    const auto& registry = pool.registry();
    for (const char* keyword :
         {";",         ".label",       "#include",       ".select",    ".panel",    ".message",
          ".movie",    ".movie2",      ".transition",    ".stage",     ".overlay",  ".screen",
          ".frame",    ".HSVfilter",   ".effect",        ".vscroll",   ".hscroll",  ".scroll",
          ".scrollFG", ".scrollAcc",   ".wscroll",       ".endScroll", ".rotateBG", ".rotateFG",
          ".cutin",    ".shakeScreen", ".playVoice",     ".playBGM",   ".playSE",   ".playSE2",
          ".set",      ".setGlobal",   ".deleteVar",     ".goto",      ".if",       ".wait",
          ".setTimer", ".waitTimer",   ".waitAnimation", ".waitBGM",   ".pragma",   ".exec",
          ".chain",    ".end",         ".debug"})
        EXPECT_NE(registry.find(keyword), nullptr) << keyword;
    // "#" (0x23) sorts before "." (0x2E), capitals before small letters, and
    // ";" (0x3B) last.
    EXPECT_EQ(registry.kindOf("#include"), 0);
    // The only keyword above with a capital after the dot, hence the first of the dotted ones.
    EXPECT_EQ(registry.kindOf(".HSVfilter"), 1);
    EXPECT_EQ(registry.kindOf(";"), static_cast<int>(registry.size()) - 1);
    // Strictly ascending, so this also rules out a keyword registered twice.
    for (int k = 0; k + 1 < static_cast<int>(registry.size()); ++k)
        EXPECT_LT(registry.keywordOf(k), registry.keywordOf(k + 1));
}

TEST_F(ScriptPoolTest, AddsRecognisedLinesAndDropsTheRest) {
    // The zero byte is added as a separate char, because a string built from a single literal
    // would end at it.
    h.scripts.add("main.sc", std::string("; a comment  with blanks\r\n"
                                         " .end\n"        // starts with a blank: skipped
                                         "*\n"            // empty keyword: skipped
                                         ".unknown 1 2\n" // not registered: skipped
                                         "\n"
                                         ".debug x") +
                                 '\0' + // a zero byte ends a line too
                                 ".message 5 v01 Speaker Hello");
    auto pool = load("main.sc");
    EXPECT_EQ(keywords(*pool), (std::vector<std::string>{";", ".debug", ".message"}));
    // Only the carriage return is gone; the two blanks in a row are kept.
    EXPECT_EQ(pool->Get(0)->Text(), "; a comment  with blanks");
    EXPECT_EQ(pool->scriptName(), "main.sc");
    // An unregistered keyword makes AddLine return false, while a line starting with a blank
    // counts as handled and returns true. Neither adds a command, so the count stays 3.
    EXPECT_FALSE(pool->AddLine(".nothing"));
    EXPECT_TRUE(pool->AddLine(" .nothing"));
    EXPECT_EQ(pool->Count(), 3);

    auto* message = dynamic_cast<const MessageCommand*>(pool->Get(2));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->MessageNumber(), 5);
    EXPECT_EQ(message->Speaker(), "Speaker");
}

TEST_F(ScriptPoolTest, MissingOrEmptyEntryFailsToLoad) {
    // An entry without any bytes counts as a failure just like an absent one, and the pool stays
    // empty.
    h.scripts.add("empty.sc", "");
    ScriptPool pool(runtime, runtime.commands(), h.scripts, {});
    EXPECT_FALSE(pool.Load("absent.sc"));
    EXPECT_FALSE(pool.Load("empty.sc"));
    EXPECT_EQ(pool.Count(), 0);
}

TEST_F(ScriptPoolTest, LaterLabelWinsAndNamesTheLabelCommand) {
    h.scripts.add("main.sc", ".label a\n.debug\n.label b\n.label a\n");
    auto pool = load("main.sc");
    // `.label a` stands at 0 and at 3. The later one wins, and the index is that of the label
    // command itself, not of the command after it.
    EXPECT_EQ(pool->FindLabel("a"), 3);
    EXPECT_EQ(pool->FindLabel("b"), 2);
    EXPECT_EQ(pool->FindLabel("c"), -1);
    EXPECT_TRUE(pool->EraseLabel("b"));
    EXPECT_FALSE(pool->EraseLabel("b"));
    // An index of -1 stands for the last command, here 3 of 4.
    pool->AddLabel("z", -1);
    EXPECT_EQ(pool->FindLabel("z"), pool->Count() - 1);
}

TEST_F(ScriptPoolTest, IncludeSplicesRightAfterItself) {
    h.scripts.add("main.sc",
                  ".debug before\n#include part.sc\n.debug after\n#include missing.sc\n.end\n");
    h.scripts.add("part.sc", ".label inside\n.wait 1\n");
    auto pool = load("main.sc");
    // The include command keeps its own place at 1 and the part's commands follow at 2 and 3. A
    // missing part adds nothing and does not fail the load.
    EXPECT_EQ(keywords(*pool), (std::vector<std::string>{".debug", "#include", ".label", ".wait",
                                                         ".debug", "#include", ".end"}));
    // Label indices count in the joined pool: the label is the first line of part.sc but command 2
    // here.
    EXPECT_EQ(pool->FindLabel("inside"), 2);
    EXPECT_EQ(pool->scriptName(), "main.sc");
}

TEST_F(ScriptPoolTest, IncludeCyclesAndDeepNestingAreRefused) {
    // a -> b -> a: the second a is refused, so each file appears once.
    h.scripts.add("a.sc", "#include b.sc\n.debug a\n");
    // Spelled in capitals, so the cycle has to be refused under a different letter case too.
    h.scripts.add("b.sc", "#include A.SC\n.debug b\n");
    auto pool = load("a.sc");
    // b.sc is spliced in ahead of the rest of a.sc, so its `.debug` comes first.
    EXPECT_EQ(keywords(*pool),
              (std::vector<std::string>{"#include", "#include", ".debug", ".debug"}));
    EXPECT_EQ(h.events("error").size(), 1u);

    // A chain of 20 distinct files stops after 16 levels of nesting.
    for (int i = 0; i < 20; ++i)
        h.scripts.add("n" + std::to_string(i) + ".sc",
                      "#include n" + std::to_string(i + 1) + ".sc\n.debug\n");
    auto deep = load("n0.sc");
    int debugs = 0;
    for (const auto& k : keywords(*deep))
        debugs += k == ".debug";
    // n0 itself plus one file for each level: with a depth of 16 that is n0 to n16, 17 `.debug`
    // commands.
    EXPECT_EQ(debugs, 1 + ScriptPool::kMaxIncludeDepth);

    // Files that each include the next one twice would double at every level.
    for (int i = 0; i < 16; ++i)
        h.scripts.add("d" + std::to_string(i) + ".sc", "#include d" + std::to_string(i + 1) +
                                                           ".sc\n#include d" +
                                                           std::to_string(i + 1) + ".sc\n");
    // Without a limit on the total, d16.sc would be read 2^16 = 65536 times, although 16 levels of
    // nesting are still allowed.
    h.scripts.add("d16.sc", ".debug\n");
    auto wide = load("d0.sc");
    // A file adds at most two commands, so the included files give up to 2 * kMaxIncludes and
    // d0.sc itself the last 2.
    EXPECT_LE(wide->Count(), 2 * ScriptPool::kMaxIncludes + 2);
}

TEST_F(ScriptPoolTest, StageCommandsAreLinkedInOrder) {
    h.scripts.add("main.sc", ".stage a\n.debug\n.stage b\n.wait 1\n.stage c\n");
    auto pool = load("main.sc");
    // Each stage command holds the index of the next one, skipping what lies between; the last
    // holds -1.
    EXPECT_EQ(pool->Get(0)->LinkedIndex(), 2);
    EXPECT_EQ(pool->Get(2)->LinkedIndex(), 4);
    EXPECT_EQ(pool->Get(4)->LinkedIndex(), -1);
    EXPECT_TRUE(pool->IsStage(*pool->Get(2)));
}

TEST_F(ScriptPoolTest, FindsMessagesByPositionAndNumber) {
    h.scripts.add("main.sc",
                  ".debug\n.message 10 * * one\n.debug\n.message 12 * * two\n.message\n");
    auto pool = load("main.sc");
    EXPECT_EQ(pool->MessageAtOrAfter(0), 10);
    // Position 2 is a `.debug`, so the search moves on to the message at 3.
    EXPECT_EQ(pool->MessageAtOrAfter(2), 12);
    EXPECT_EQ(pool->MessageAtOrAfter(4), -1); // a message without its four arguments has id -1
    // 5 is the pool's Count(), one past the last command. Positions outside the pool give -1
    // instead of being clamped.
    EXPECT_EQ(pool->MessageAtOrAfter(5), -1);
    EXPECT_EQ(pool->MessageAtOrAfter(-3), -1);
    EXPECT_EQ(pool->IndexOfMessage(12), 3);
    EXPECT_EQ(pool->IndexOfMessage(11), -1);
    EXPECT_TRUE(pool->IsMessage(*pool->Get(1)));
    EXPECT_FALSE(pool->IsMessage(*pool->Get(0)));
}

TEST(ReadFlags, BitsAndRanges) {
    ReadFlags flags;
    // Message numbers run from 0 to 65535. Anything outside is ignored when set and unread when
    // asked for.
    for (int n : {-1, 65536, 1 << 30}) {
        flags.set(n, true);
        EXPECT_FALSE(flags.isRead(n)) << n;
    }
    EXPECT_EQ(flags.bytes(), ReadFlagsFile::Bytes{});
    flags.set(0, true);
    flags.set(9, true);
    flags.set(65535, true);
    // The highest bit of a byte comes first: number n lies in byte n / 8 under the mask 0x80 >> (n
    // % 8). So 9 is byte 1 with 0x40, and 65535 is byte 8191 with 0x01.
    EXPECT_EQ(flags.bytes()[0], 0x80);
    EXPECT_EQ(flags.bytes()[1], 0x40);
    EXPECT_EQ(flags.bytes()[8191], 0x01);
    EXPECT_TRUE(flags.isRead(65535));
    EXPECT_FALSE(flags.isRead(1));
    flags.set(9, false);
    EXPECT_FALSE(flags.isRead(9));
}

// The flag file is named after the last path part of the script name with .tbr as its extension. A
// name that leaves no file name gives an empty path.
TEST(ReadFlags, PathStaysInsideTheSaveDirectory) {
    const std::filesystem::path dir = "/save";
    const std::pair<const char*, const char*> cases[] = {
        {"test.sc", "/save/test.tbr"},
        {"a.b.sc", "/save/a.b.tbr"},  // cut at the last dot
        {"noext", "/save/noext.tbr"}, // used whole
        {"../up.sc", "/save/up.tbr"}, // directory parts dropped
        {"dir\\sub/x.sc", "/save/x.tbr"},
        {"\x95\x5C.sc", "/save/\x95\x5C.tbr"}, // a trail byte 0x5C is no backslash
        {"..", ""},
        {"dir/", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ReadFlags::pathFor(dir, name).string(), expected) << name;
}

TEST_F(ScriptPoolTest, ReadFlagsPersistInTheTbrFile) {
    test::TempDir save;
    // The second dot checks that only the last extension is replaced.
    h.scripts.add("story.v1.sc", ".message 1 * * a\n");
    h.scripts.add("other.sc", ".message 1 * * a\n");
    {
        auto pool = load("story.v1.sc", save.path());
        EXPECT_EQ(pool->readFlagsPath(), save / "story.v1.tbr");
        EXPECT_FALSE(pool->IsRead(3));
        pool->SetRead(3, true);
        // Beyond the last flag, 65535; it must not disturb the flags that are saved.
        pool->SetRead(70000, true);
    } // destroying the pool writes the flags
    ASSERT_TRUE(std::filesystem::exists(save / "story.v1.tbr"));
    {
        auto pool = load("story.v1.sc", save.path());
        EXPECT_TRUE(pool->IsRead(3));
        EXPECT_FALSE(pool->IsRead(4));
        EXPECT_TRUE(pool->SaveReadFlags()); // unchanged: nothing to write
    }
    // Another script in the same directory has its own flag file, so nothing carries over.
    auto other = load("other.sc", save.path());
    EXPECT_FALSE(other->IsRead(3));
}

TEST_F(ScriptPoolTest, DamagedTbrFileLeavesEverythingUnread) {
    test::TempDir save;
    h.scripts.add("story.sc", ".message 1 * * a\n");
    {
        // Message 1 is marked in a proper file first, so that the damaged copies have something to
        // lose.
        auto pool = load("story.sc", save.path());
        pool->SetRead(1, true);
    }
    const std::string good = test::readFile(save / "story.tbr");
    const std::string damaged[] = {
        good.substr(0, good.size() / 2), // cut short
        "not a zlib stream at all",
        "",
    };
    for (const auto& bytes : damaged) {
        test::writeFile(save / "story.tbr", bytes);
        auto pool = load("story.sc", save.path());
        // Flag 1 lies in the first byte of the flags, so even half of the file could carry it. It
        // must still come back as unread.
        EXPECT_FALSE(pool->IsRead(1)) << bytes.size();
    }
}

TEST_F(ScriptPoolTest, IncludedFilesShareTheMainScriptsFlags) {
    test::TempDir save;
    h.scripts.add("main.sc", "#include part.sc\n");
    h.scripts.add("part.sc", ".message 2 * * a\n");
    auto pool = load("main.sc", save.path());
    EXPECT_EQ(pool->readFlagsPath(), save / "main.tbr");
    EXPECT_EQ(pool->scriptName(), "main.sc");
    // The include is command 0 and the message spliced in after it is command 1.
    EXPECT_EQ(pool->IndexOfMessage(2), 1);
}

} // namespace
} // namespace quilla
