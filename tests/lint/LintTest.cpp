// The script checker on a small broken game written into real archives: one
// script for each kind of fault and the exact findings it must give, the
// signature table against the keyword table, the tool's exit codes and JSON,
// and the demo game, which must come out clean.
#include "lint/ArchiveGameContent.h"
#include "lint/FindingFormat.h"
#include "lint/Linter.h"
#include "script/CommandRegistry.h"
#include "script/CommandSignatures.h"
#include "support/GameArchives.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace quilla::lint {
namespace {

namespace fs = std::filesystem;
using test::GameArchives;
using test::TempDir;

// The two loops cover the two directions, first from keyword to signature, then from signature to
// keyword. Neither would notice a keyword listed twice in the signature table, which is why the
// sizes are compared at the end.
TEST(CommandSignaturesTest, EveryKeywordHasOneSignatureAndNoSignatureIsExtra) {
    const CommandSet set = CommandSet::standard();
    for (const auto& [keyword, factory] : set.factories()) {
        const CommandSignature* s = findSignature(keyword);
        // This has to be an ASSERT: the next line dereferences the pointer, so the test must stop
        // at the first keyword without a signature.
        ASSERT_NE(s, nullptr) << keyword;
        EXPECT_EQ(s->keyword, keyword);
    }
    for (const CommandSignature& s : commandSignatures()) {
        EXPECT_TRUE(set.contains(s.keyword)) << s.keyword;
        // A negative maxArgs is exempt from the comparison with minArgs. Otherwise the range must
        // hold at least one count: 4 to 4 passes, 4 to 3 fails.
        EXPECT_TRUE(s.maxArgs < 0 || s.maxArgs >= s.minArgs) << s.keyword;
    }
    // With both loops passed, a difference here means a repeated row: two rows for one keyword
    // would satisfy each loop and still make the table one longer than the factories.
    EXPECT_EQ(commandSignatures().size(), set.factories().size());
}

// One script per fault and the findings it must give, no more and no fewer.
struct FaultCase {
    // The entry name in the script archive, and also the file name that the findings start with.
    const char* script;
    std::string text;
    // Whole lines as formatText prints them, without the newline. Their order within a case does
    // not matter, because the test pools the findings of all cases into one set.
    std::vector<std::string> findings;
};

// All these scripts go into one archive and are checked in one run, so cases can lean on each
// other: chainlabel.sc needs unknown.sc to exist without the label "nolabel", and part.sc needs
// host.sc. A new script must list every finding it causes, side effects included. Some
// expectations lie in what is absent: in unreached.sc only the first line of each dead stretch is
// reported (3 but not 4, 7 but not 8), and in ids.sc the second 6 directly after the first gives
// nothing, while going back to 5 does.
const std::vector<FaultCase> kFaults = {
    {"unknown.sc",
     ".label a\n.bogus 1\n.end\n",
     {"unknown.sc:2: error: unknown keyword \".bogus\": the line is skipped"}},
    {"blank.sc",
     " .wait 10\n",
     {"blank.sc:1: warning: the line starts with a blank, a tab or \"*\" and is skipped"}},
    {"count.sc",
     ".if x == 1\n.set a = 1 2\n.message 1 * name\n",
     {"count.sc:1: error: .if: needs exactly 4 arguments, not 3: the command does nothing",
      "count.sc:2: error: .set: takes 3 or 5 arguments, not 4: the command does nothing",
      "count.sc:3: error: .message: needs exactly 4 arguments, not 3: the command does nothing"}},
    {"trailing.sc",
     ".message 1 * name text \n",
     {"trailing.sc:1: error: .message: takes exactly 4 arguments, not 5 (a blank at the end of "
      "the line adds an empty argument): the command does nothing"}},
    {"number.sc",
     ".wait abc\n.stage * bg_room.png 0 x\n.HSVfilter 0 0 0 0 0 1x\n",
     {"number.sc:1: error: .wait: argument 1 \"abc\" is not a number: the default is used",
      "number.sc:2: error: .stage: BG position \"x\" is not a number: the default is used",
      "number.sc:3: warning: .HSVfilter: argument 6 \"1x\" is read only up to its first "
      "non-digit"}},
    {"goto.sc",
     ".goto nowhere\n.if a == 1 away\n",
     {"goto.sc:1: error: .goto: no label \"nowhere\" in this script",
      "goto.sc:2: error: .if: no label \"away\" in this script"}},
    {"twice.sc",
     ".label a\n.wait 1\n.label a\n",
     {"twice.sc:3: error: .label: \"a\" is already defined at twice.sc:1: jumps go to the later "
      "one"}},
    {"chain.sc",
     ".select Go:here\n.label here\n.chain gone.sc\n",
     {"chain.sc:3: error: .chain: no script \"gone.sc\" in the script archive"}},
    {"chainlabel.sc",
     ".chain unknown.sc#nolabel\n",
     {"chainlabel.sc:1: error: .chain: no label \"nolabel\" in \"unknown.sc\""}},
    {"select.sc",
     ".select Go:there Stay\n",
     {"select.sc:1: error: .select: no label \"there\" in this script for choice \"Go\"",
      "select.sc:1: warning: .select: choice \"Stay\" has no \":\" and a target: it is ignored"}},
    {"include.sc",
     "#include missing.sc\n",
     {"include.sc:1: error: #include: no script \"missing.sc\" in the script archive"}},
    {"pictures.sc",
     ".stage fg.png+fg_gone.png 5 5 bg_gone.png 0 0 st_a.png 100 st_gone.png:[0,0,0]ov_gone.png "
     "200,10\n.frame frame_gone.png\n.overlay * ov_gone2.png\n.cutin present cut_gone.png\n",
     {"pictures.sc:1: error: .stage: no \"bg_gone.png\" in the background archive",
      "pictures.sc:1: error: .stage: no \"fg_gone.png\" in the background archive",
      "pictures.sc:1: error: .stage: no \"ov_gone.png\" in the system archive",
      "pictures.sc:1: error: .stage: no \"st_gone.png\" in the standing-picture archive",
      "pictures.sc:2: error: .frame: no \"frame_gone.png\" in the background archive",
      "pictures.sc:3: error: .overlay: no \"ov_gone2.png\" in the system archive",
      "pictures.sc:4: error: .cutin: no \"cut_gone.png\" in the background archive"}},
    {"sounds.sc",
     ".playBGM music.ogg:loop_gone.ogg[50,0]\n.playSE se_gone.wav t\n.playVoice "
     "v_gone.ogg\n.message 1 v_gone2.ogg name text\n",
     {"sounds.sc:1: error: .playBGM: no \"loop_gone.ogg\" in the music archive",
      "sounds.sc:2: error: .playSE: no \"se_gone.wav\" in the sound-effect archive",
      "sounds.sc:3: error: .playVoice: no \"v_gone.ogg\" in the voice archive",
      "sounds.sc:4: error: .message: no \"v_gone2.ogg\" in the voice archive"}},
    {"media.sc",
     ".effect Snow2 flake 10 5\n.effect Cutin cut_gone.png 100 5\n.movie 0 gone.mpg 800 600\n"
     ".transition 1 rule_gone.png 50\n.transition 0 * 50\n",
     {"media.sc:1: error: .effect: no \"flakeL.png\" in the system archive",
      "media.sc:2: error: .effect: no \"cut_gone.png\" in the background archive",
      "media.sc:3: error: .movie: no \"gone.mpg\" in the movie archive",
      "media.sc:4: error: .transition: no \"rule_gone.png\" in the system archive"}},
    {"sjis.sc",
     ".debug \x82\xFF\n; \x82\xFF\n",
     {"sjis.sc:1: error: text is not Shift-JIS: bytes 0x82 0xFF at column 8",
      "sjis.sc:2: warning: text is not Shift-JIS: bytes 0x82 0xFF at column 3 (in a comment)"}},
    {"markup.sc",
     ".message 1 * name A{reading\n.message 2 * name \\#FF00xtext\n.message 3 * name "
     "\x8A\xBF{\x82\xA9\x82\xF1}\\#00FF00ok\n.select A{b:end\n.label end\n",
     {"markup.sc:1: error: .message: ruby \"{\" is not closed by \"}\"",
      "markup.sc:2: error: .message: colour code \"\\#\" needs six hexadecimal digits",
      "markup.sc:4: error: .select: choice \"A{b\": ruby \"{\" is not closed by \"}\""}},
    {"ids.sc",
     ".message 5 * a x\n.message 6 * a x\n.message 6 * a x\n.message 5 * a x\n.message 3 * a "
     "x\n.message 70000 * a x\n",
     {"ids.sc:4: error: .message: message id 5 was used before at ids.sc:1: read marks and "
      "loading mix the two up",
      "ids.sc:5: warning: .message: message id 3 comes after message id 6: ids are out of order",
      "ids.sc:6: warning: .message: message id 70000 is outside 0 to 65535: it is never marked "
      "read"}},
    // A message inserted with a fresh id (21 between 10 and 11) is no fault.
    {"inserted.sc",
     ".message 10 * a x\n.message 21 * a x\n.message 11 * a x\n.message 12 * a x\n",
     {}},
    // Neither file is a root (each includes the other); the first is checked
    // on its own and the cycle closes in the second.
    {"cycle_a.sc", "#include cycle_b.sc\n", {}},
    {"cycle_b.sc",
     "#include cycle_a.sc\n",
     {"cycle_b.sc:1: error: #include of \"cycle_a.sc\" makes a cycle: the engine skips it"}},
    {"unreached.sc",
     ".goto on\n; a comment is no code\n.wait 1\n.wait 2\n.label on\n.end\n.wait 3\n.select "
     "A:on\n",
     {"unreached.sc:3: warning: this line is never reached: it follows .goto at unreached.sc:1 "
      "and no label comes before it",
      "unreached.sc:7: warning: this line is never reached: it follows .end at unreached.sc:6 "
      "and no label comes before it"}},
    {"switches.sc",
     ".pragma monologue_start\n.set n = n * 2\n.effect Blizzard\n",
     {"switches.sc:1: warning: .pragma: \"monologue_start\" is no switch: it has no effect",
      "switches.sc:2: warning: .set: an operator written \"*\" reads as empty: the result is the "
      "first operand",
      "switches.sc:3: warning: .effect: no effect is named \"Blizzard\": it creates nothing"}},
    // An included file is checked inside its includer: its jump finds the
    // includer's label, and its faults are reported under its own name.
    {"host.sc", ".label top\n#include part.sc\n.end\n", {}},
    {"part.sc",
     ".if a == 1 top\n.wait x\n",
     {"part.sc:2: error: .wait: argument 1 \"x\" is not a number: the default is used"}},
};

// The extras' tables of the same game, and their findings: bad rows, and
// pictures, scripts and tracks their archives lack.
const std::vector<std::pair<std::string, std::string>> kTableFiles = {
    {"gallery.txt", "# clean first\nlirra bg_room.png\nnobody x.png\noru fg.png ev_gone.png\n"},
    {"events.txt", "3 rule.png E_1 clean.sc The first\n3 gone.png E_2 gone.sc\n2 a.png\n"},
    {"music.txt", "music.ogg Theme\ngone.ogg\n"},
};
const std::vector<std::string> kTableFindings = {
    "gallery.txt:3: error: unknown route \"nobody\" (0 to 4, or oru, tolmae, sawenn, lirra, "
    "prologue): the row is skipped",
    "gallery.txt:4: error: the thumbnail \"th_fg.png\" is not in the system archive",
    "gallery.txt:4: error: the picture \"ev_gone.png\" is not in the background archive",
    "events.txt:2: error: the title picture \"gone.png\" is not in the system archive",
    "events.txt:2: error: the script \"gone.sc\" is not in the script archive",
    "events.txt:3: error: an event needs a route, a title picture, an unlocking variable and a "
    "script: the row is skipped",
    "music.txt:2: error: the track \"gone.ogg\" is not in the music archive",
};

// The assets the fault scripts may name without a finding.
GameArchives::Entries brokenGame() {
    GameArchives::Entries entries;
    for (const FaultCase& c : kFaults)
        entries["scr"].emplace_back(c.script, c.text);
    // The counterpart to the fault scripts: it names an existing asset of each kind, has a
    // non-ASCII name argument and chains to its own label. It is not in kFaults, so a finding
    // against it shows up as unexpected. The first row of events.txt needs it too.
    entries["scr"].emplace_back("clean.sc",
                                ".label top\n.stage fg.png 5 5 bg_room.png 0 0 st_a.png 100\n"
                                ".message 1 v1.ogg \x96\xBC\x91\x4F text\n.playBGM music.ogg\n"
                                ".playSE door.wav t\n.effect Cutin fg.png 100 5\n.effect end\n"
                                ".movie 0 op.mpg 800 600\n.transition 1 rule.png 50\n"
                                ".chain clean.sc#top\n");
    // One byte of content is enough, because the expected findings depend only on whether an entry
    // of that name exists, not on a picture or sound that can be decoded.
    entries["bg"] = {{"bg_room.png", "p"}, {"fg.png", "p"}};
    entries["st"] = {{"st_a.png", "p"}};
    // What is left out matters as much as what is here. flakeL.png is missing so that ".effect
    // Snow2 flake" in media.sc reports just that one of its pictures, and only bg_room.png has its
    // "th_" thumbnail, so the gallery row for fg.png fails on its own.
    entries["sys"] = {
        {"rule.png", "p"}, {"flakeS.png", "p"}, {"flakeM.png", "p"}, {"th_bg_room.png", "p"}};
    // The extras' tables are entries of the system archive, next to the pictures, and so are
    // checked as part of the same game.
    for (const auto& file : kTableFiles)
        entries["sys"].push_back(file);
    entries["bgm"] = {{"music.ogg", "s"}};
    entries["voice"] = {{"v1.ogg", "s"}};
    entries["se"] = {{"door.wav", "s"}};
    entries["mov"] = {{"op.mpg", "m"}};
    return entries;
}

// The tests share one broken game on disk, built once and only read afterwards. Each call of
// lint() opens it anew, so no checker state passes from one test to the next.
class LintGameTest : public ::testing::Test {
  protected:
    // GoogleTest runs this once before the first test of the suite, which is why it and dir_ are
    // static.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        GameArchives::writeFiles(dir_->path(), brokenGame());
    }
    static void TearDownTestSuite() { delete dir_; }

    // Returns the sorted findings as text, one element a line. An empty list of scripts checks the
    // whole game, tables included; otherwise only the named scripts and what they include are
    // checked.
    std::vector<std::string> lint(const std::vector<std::string>& scripts) {
        std::string error;
        auto game = ArchiveGameContent::open(dir_->path(), error);
        EXPECT_TRUE(game) << error;
        // The EXPECT above records the failure but does not leave the function, and ASSERT cannot
        // be used in a function that returns a value. Without this return the null game would be
        // dereferenced below.
        if (!game) return {};
        std::vector<std::string> lines;
        const std::string text = formatText(Linter(*game).run(scripts).sorted());
        // Splits at newlines and counts on each line ending in one: for "a\nb\n" it takes "a" from
        // 0 and "b" from 2, then stops at 4, the size of the text.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    static inline TempDir* dir_ = nullptr;
};

// Found and expected findings are compared as sets in both directions, so a failure names each
// surplus or missing line instead of printing two long lists.
TEST_F(LintGameTest, EachFaultGivesExactlyItsFindings) {
    const std::vector<std::string> all = lint({});
    std::set<std::string> expected;
    for (const FaultCase& c : kFaults)
        expected.insert(c.findings.begin(), c.findings.end());
    expected.insert(kTableFindings.begin(), kTableFindings.end());
    const std::set<std::string> found(all.begin(), all.end());
    for (const std::string& f : found)
        EXPECT_TRUE(expected.count(f)) << "unexpected: " << f;
    for (const std::string& e : expected)
        EXPECT_TRUE(found.count(e)) << "missing: " << e;
    // The set dropped duplicates, so the sizes agree only if each finding was reported once.
    EXPECT_EQ(found.size(), all.size()) << "a finding is repeated";
    // Sorted by file, then line.
    EXPECT_TRUE(
        std::is_sorted(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
            const auto file = [](const std::string& s) { return s.substr(0, s.find(':')); };
            const auto line = [](const std::string& s) {
                return std::atoi(s.c_str() + s.find(':') + 1);
            };
            // Findings on the same line of the same file count as equal here, so the four for
            // pictures.sc:1 may come in any order.
            return file(a) != file(b) ? file(a) < file(b) : line(a) < line(b);
        }));
}

TEST_F(LintGameTest, NamedScriptsAreCheckedWithTheirIncludesOnly) {
    // No findings at all, although the same directory holds all the broken scripts and tables:
    // naming a script leaves the rest of the game out.
    EXPECT_EQ(lint({"clean.sc"}), std::vector<std::string>{});
    EXPECT_EQ(
        lint({"host.sc"}),
        std::vector<std::string>{
            "part.sc:2: error: .wait: argument 1 \"x\" is not a number: the default is used"});
    // Named on its own, the included file no longer sees its includer's label.
    const std::vector<std::string> alone = lint({"part.sc"});
    EXPECT_NE(std::find(alone.begin(), alone.end(),
                        "part.sc:1: error: .if: no label \"top\" in this script"),
              alone.end());
    EXPECT_EQ(lint({"absent.sc"}),
              std::vector<std::string>{"absent.sc:0: error: no script of this name in the script "
                                       "archive, or it is empty"});
}

TEST(FindingFormatTest, JsonEscapesAndListsEveryField) {
    const std::vector<Finding> findings = {
        {"a.sc", 3, Severity::Error, "no label \"x\\y\"\t"},
        {"b.sc", 0, Severity::Warning, "w"},
    };
    EXPECT_EQ(formatJson(findings),
              "[\n {\"file\": \"a.sc\", \"line\": 3, \"severity\": \"error\", \"message\": \"no "
              "label \\\"x\\\\y\\\"\\t\"},\n {\"file\": \"b.sc\", \"line\": 0, \"severity\": "
              "\"warning\", \"message\": \"w\"}\n]\n");
    // An empty list is still a valid JSON array, on one line without the inner line breaks.
    EXPECT_EQ(formatJson({}), "[]\n");
}

// --- the tool ---------------------------------------------------------------

struct ToolRun {
    // The tool's exit code, or -1 if the shell that ran it did not exit normally.
    int status;
    std::string out, err;
};

// Runs the built tool through the shell and waits for it to end. The arguments are passed on as
// they stand, so callers quote their own paths. The two output files in the scratch directory are
// overwritten by each run, but their text is copied into the result, so earlier results stay
// valid.
ToolRun runTool(const std::string& arguments, const fs::path& scratch) {
    const fs::path tool = test::binaryDir() / "tools" / "quilla-lint";
    const fs::path out = scratch / "out.txt", err = scratch / "err.txt";
    const std::string command = "'" + tool.string() + "' " + arguments + " > '" + out.string() +
                                "' 2> '" + err.string() + "'";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be taken out with
    // the macros; comparing the raw value with 1 or 2 would fail.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test::readFile(out), test::readFile(err)};
}

// The status follows the worst finding: 0 for none, 1 for warnings only, 2 as soon as there is an
// error.
TEST(LintToolTest, ExitCodeSaysCleanWarningsOrErrors) {
    TempDir dir;
    GameArchives::Entries entries;
    // In error.sc the bad jump comes after .end, so one line gives both an error and a warning,
    // and the run must still end with 2.
    entries["scr"] = {{"clean.sc", ".wait 1\n.end\n"},
                      {"warn.sc", ".end\n.wait 1\n"},
                      {"error.sc", ".end\n.goto nowhere\n"}};
    // A directory of its own keeps the game apart from out.txt and err.txt, which runTool writes
    // into the parent.
    fs::create_directory(dir.path() / "game");
    GameArchives::writeFiles(dir.path() / "game", entries);
    const std::string game = "'" + (dir.path() / "game").string() + "'";

    ToolRun clean = runTool(game + " clean.sc", dir.path());
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");
    ToolRun warn = runTool(game + " clean.sc warn.sc", dir.path());
    EXPECT_EQ(warn.status, 1);
    EXPECT_EQ(warn.out, "warn.sc:2: warning: this line is never reached: it follows .end at "
                        "warn.sc:1 and no label comes before it\n");
    ToolRun error = runTool(game, dir.path());
    EXPECT_EQ(error.status, 2);
    EXPECT_EQ(error.out,
              "error.sc:2: error: .goto: no label \"nowhere\" in this script\n"
              "error.sc:2: warning: this line is never reached: it follows .end at error.sc:1 "
              "and no label comes before it\n"
              "warn.sc:2: warning: this line is never reached: it follows .end at warn.sc:1 and "
              "no label comes before it\n");

    // The format changes only the output: the status is still 2, as for the same findings in text
    // form.
    ToolRun json = runTool("--format json " + game + " error.sc", dir.path());
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(json.out, "[\n {\"file\": \"error.sc\", \"line\": 2, \"severity\": \"error\", "
                        "\"message\": \".goto: no label \\\"nowhere\\\" in this script\"},\n"
                        " {\"file\": \"error.sc\", \"line\": 2, \"severity\": \"warning\", "
                        "\"message\": \"this line is never reached: it follows .end at "
                        "error.sc:1 and no label comes before it\"}\n]\n");

    // Usage errors and unreadable games: a message, no findings, status 2.
    for (const std::string& bad :
         {std::string(), std::string("--format xml ") + game, std::string("--bogus ") + game,
          "'" + (dir.path() / "nothing").string() + "'"}) {
        ToolRun r = runTool(bad, dir.path());
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
        // Only the prefix is checked, so the wording of a message can change without breaking the
        // test.
        EXPECT_NE(r.err.find("quilla-lint: "), std::string::npos) << bad;
    }
    // Help is a successful run even though no game directory is given.
    EXPECT_EQ(runTool("--help", dir.path()).status, 0);
}

TEST(LintToolTest, TheDemoGameIsClean) {
    TempDir dir;
    const fs::path game = dir.path() / "game";
    ASSERT_TRUE(test::copyDemoGame(game));
    ToolRun r = runTool("'" + game.string() + "'", dir.path());
    // Both checks are needed: a usage error or an unreadable game also leaves the output empty,
    // but ends with 2. Comparing the output first puts any findings into the failure message.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0) << r.err;
}

} // namespace
} // namespace quilla::lint
