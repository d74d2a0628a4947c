#include "ScriptHarness.h"

#include "core/SceneManager.h"
#include "script/ScriptPool.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

using test::ScriptHarness;

struct Preset {
    const char* store; // "game" or "system"
    const char* name;
    const char* value;
};

// Has to be called before the script runs. Any `store` other than "game" means the system
// variables, so a misspelt one goes unnoticed.
void apply(ScriptHarness& h, std::initializer_list<Preset> presets) {
    for (const auto& p : presets)
        (std::string(p.store) == "game" ? h.gameVariables : h.systemVariables).Set(p.name, p.value);
}

struct IfCase {
    const char* line;
    // An initializer_list does not own its elements. They live as long as the `cases` array they
    // are written in, so an IfCase must not be copied out of its test.
    std::initializer_list<Preset> presets;
    bool jumps;
};

TEST(IfCommand, ComparesTextsAndNumbers) {
    // A word is looked up in the game variables before the system ones: with 9 and 12 in them,
    // `score >= 10` compares 9. A word found in neither counts as 0 for `>=` but not for `==`, so
    // `x == 0` is false without an `x`, while `a == a` holds because the texts match. Two numbers
    // are compared by value, which makes 007 equal to 7.
    const IfCase cases[] = {
        {".if score >= 10 yes", {{"game", "score", "10"}}, true},
        {".if score >= 10 yes", {{"system", "score", "10"}}, true},
        {".if score >= 10 yes", {}, false}, // 0 >= 10
        {".if score >= 10 yes", {{"game", "score", "9"}, {"system", "score", "12"}}, false},
        {".if who == abc yes", {{"game", "who", "abc"}}, true},
        {".if who == abc yes", {{"game", "who", "abd"}}, false},
        {".if who == abc yes", {}, false}, // a missing variable is not "abc"
        {".if a == b yes", {}, false},     // two different words are not 0 = 0
        {".if a == a yes", {}, true},
        {".if x == 0 yes", {}, false},
        {".if x == 0 yes", {{"game", "x", "0"}}, true},
        {".if 007 == 7 yes", {}, true},
        {".if n == 7 yes", {{"game", "n", "007"}}, true},
        {".if n == 7 yes", {{"game", "n", "7x"}}, false}, // "7x" is no number
        {".if n != 3 yes", {{"game", "n", "4"}}, true},
        {".if n != 4 yes", {{"game", "n", "4"}}, false},
        {".if n > 3 yes", {{"game", "n", "4"}}, true},
        {".if n < 3 yes", {{"game", "n", "4"}}, false},
        {".if n <= 4 yes", {{"game", "n", "4"}}, true},
        {".if -5 < 0 yes", {}, true},
        {".if 1 =< 2 yes", {}, false},       // unknown operator never jumps
        {".if 1 == 1", {}, false},           // three arguments
        {".if 1 == 1 yes extra", {}, false}, // five arguments
        {".if 1 == 1 nowhere", {}, false},   // no such label: continues
    };
    for (const auto& c : cases) {
        ScriptHarness h;
        apply(h, c.presets);
        // Both ways through the script set `r`, so an empty `r` would mean that neither was
        // reached. The first `.end` keeps the "no" path from running on into the label.
        h.start("main.sc",
                std::string(c.line) + "\n.set r = no\n.end\n.label yes\n.set r = yes\n.end\n");
        h.runToEnd();
        EXPECT_EQ(h.game("r"), c.jumps ? "yes" : "no") << c.line;
    }
}

struct SetCase {
    const char* line;
    std::initializer_list<Preset> presets;
    const char* store;
    const char* expected; // "" = absent
};

TEST(SetCommand, AssignsAndComputesIn32Bits) {
    // With an operator, words stand for variables and an unknown one counts as 0; a plain
    // assignment stores the word itself, so `v = other` gives "other" and not 7. Division cuts
    // toward zero: -7 / 2 is -3 with remainder -1. Results wrap at 32 bits, even for -2147483648 /
    // -1, which is undefined for int in C++. A zero divisor or a missing operand leaves the old
    // value.
    const SetCase cases[] = {
        {".set n = n + 1", {}, "game", "1"},
        {".set n = 5 + nothing", {}, "game", "5"},
        {".set v = other", {{"game", "other", "7"}}, "game", "other"},
        {".set x = *", {{"game", "x", "old"}}, "game", ""},
        {".set n = g + 1", {{"system", "g", "4"}}, "game", "5"},
        {".set n = a - b", {{"game", "a", "5"}, {"system", "b", "8"}}, "game", "-3"},
        {".set n = 7 / 2", {}, "game", "3"},
        {".set n = -7 / 2", {}, "game", "-3"},
        {".set n = -7 % 2", {}, "game", "-1"},
        {".set n = 6 & 3", {}, "game", "2"},
        {".set n = 6 | 3", {}, "game", "7"},
        {".set n = 2147483647 + 1", {}, "game", "-2147483648"},
        {".set n = -2147483648 / -1", {}, "game", "-2147483648"},
        {".set n = 3 * 4", {}, "game", "3"}, // a lone "*" is the empty operator
        {".set n = 3 ^ 4", {}, "game", "3"},
        {".set n = 7 / 0", {{"game", "n", "keep"}}, "game", "keep"},
        {".set n = 7 % zero", {{"game", "n", "keep"}}, "game", "keep"},
        {".set n = 1 +", {{"game", "n", "keep"}}, "game", "keep"},
        {".set n 1", {}, "game", ""},
        {".setGlobal n = n + 2", {{"system", "n", "40"}}, "system", "42"},
        {".setGlobal n = 2", {{"game", "n", "game"}}, "system", "2"},
    };
    for (const auto& c : cases) {
        ScriptHarness h;
        apply(h, c.presets);
        h.start("main.sc", std::string(c.line) + "\n");
        h.runToEnd();
        // The variable to check is found by searching the line for " v " or " x ", so a new case
        // that uses either as an operand, or assigns to another name, needs a change here.
        const std::string name = std::string(c.line).find(" v ") != std::string::npos   ? "v"
                                 : std::string(c.line).find(" x ") != std::string::npos ? "x"
                                                                                        : "n";
        EXPECT_EQ(std::string(c.store) == "game" ? h.game(name) : h.system(name), c.expected)
            << c.line;
    }
}

TEST(SetCommand, ChangesAreNotifiedAndDeleteVarErasesBothStores) {
    ScriptHarness h;
    h.start("main.sc", ".set a = 1\n.setGlobal a = 2\n.deleteVar a\n.deleteVar a\n");
    // The trace hears of store changes through a listener, as the game scene
    // installs one.
    struct Recorder : VariableListener {
        std::vector<std::string> seen;
        void variableSet(VariableScope s, std::string_view n, std::string_view v) override {
            seen.push_back(std::string(s == VariableScope::Game ? "game " : "system ") +
                           std::string(n) + "=" + std::string(v));
        }
        void variableErased(VariableScope s, std::string_view n) override {
            seen.push_back(std::string(s == VariableScope::Game ? "game " : "system ") +
                           std::string(n) + " erased");
        }
    } recorder;
    // This is early enough for the first `.set`, because `start` does not yet run any command. The
    // stores receive the address of `recorder`, so it has to live while they can still change.
    h.gameVariables.setListener(&recorder);
    h.systemVariables.setListener(&recorder);
    h.runToEnd();
    // `.deleteVar` erases from the system store first and then from the game store. The second one
    // finds nothing and notifies nobody.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"game a=1", "system a=2", "system a erased",
                                                       "game a erased"}));
    EXPECT_FALSE(h.gameVariables.Has("a"));
    EXPECT_FALSE(h.systemVariables.Has("a"));
}

TEST(PragmaCommand, MonologueSkipsToItsEnd) {
    struct Case {
        const char* script;
        const char* expected; // variables set, in order
    };
    // In the third script the first end mark directly follows the start and is passed over, so
    // skipping goes on to the second mark and takes `.set a` with it.
    const Case cases[] = {
        {".pragma monologue\n.set a = 1\n.set b = 1\n.pragma monologue_end\n.set c = 1\n", "c"},
        // Without an end mark nothing is skipped.
        {".pragma monologue\n.set a = 1\n.set b = 1\n.set c = 1\n", "abc"},
        // The command right after the start is not examined.
        {".pragma monologue\n.pragma monologue_end\n.set a = 1\n.pragma monologue_end\n.set b = "
         "1\n",
         "b"},
        {".pragma monologue_end\n.pragma unknown\n.set a = 1\n", "a"},
    };
    for (const auto& c : cases) {
        ScriptHarness h;
        h.start("main.sc", c.script);
        h.runToEnd();
        std::string set;
        // The names are tried in a fixed order, so `expected` is alphabetical whatever order the
        // script sets them in.
        for (const char* v : {"a", "b", "c"})
            if (h.gameVariables.Has(v)) set += v;
        EXPECT_EQ(set, c.expected) << c.script;
    }
}

TEST(PragmaCommand, SwitchesAndClears) {
    ScriptHarness h;
    h.gameVariables.Set("g", "1");
    h.systemVariables.Set("s", "1");
    // Each `pass` below carries out one line of this script, so a line added here needs its own
    // `pass` at the same place.
    auto& rt =
        h.start("main.sc", ".pragma skip_disable\n.pragma disable_control\n"
                           ".pragma skip_enable\n.pragma enable_control\n"
                           ".pragma clear_local_variables\n.pragma clear_global_variables\n");
    h.pass();
    EXPECT_FALSE(rt.skipAllowed());
    h.pass();
    EXPECT_TRUE(rt.controlDisabled());
    EXPECT_FALSE(rt.Click()); // clicks do nothing while control is off
    h.pass();
    EXPECT_TRUE(rt.skipAllowed());
    // Requested while control is still off, so that the next pass can show `enable_control`
    // dropping it.
    rt.setBacklogRequested(true);
    h.pass();
    EXPECT_FALSE(rt.controlDisabled());
    EXPECT_FALSE(rt.backlogRequested()); // dropped when control comes back
    h.pass();
    EXPECT_TRUE(h.gameVariables.empty());
    // Local stands for the game variables only; the system ones last until the next pass.
    EXPECT_FALSE(h.systemVariables.empty());
    h.pass();
    EXPECT_TRUE(h.systemVariables.empty());
}

TEST(GotoCommand, JumpsToTheLaterLabelAndIgnoresUnknownOnes) {
    ScriptHarness h;
    // The unknown label lets the script continue with the next line, and of the two labels named
    // `l` the last one wins, so "first" is never set.
    h.start("main.sc", ".goto nowhere\n.goto l\n.label l\n.set r = first\n.end\n"
                       ".label l\n.set r = second\n");
    h.runToEnd();
    EXPECT_EQ(h.game("r"), "second");
}

TEST(ChainCommand, ContinuesWithTheNamedScriptAtItsLabel) {
    ScriptHarness h;
    h.scripts.add("b.sc", ".set y = wrong\n.label there\n.set y = right\n.end\n");
    h.scripts.add("x#y.sc", ".set z = 1\n.label lab\n.set z = 2\n");
    auto& rt = h.start("a.sc", ".set x = 1\n.chain b.sc#there\n");
    h.runToEnd();
    // The same runtime carries on after the chain, but its pool now answers for the new script,
    // with the label removed from the name.
    EXPECT_EQ(rt.pool()->scriptName(), "b.sc");
    EXPECT_EQ(h.game("y"), "right");
    // `.end` follows this variable, so a value left behind would send the new script's `.end` on
    // to another script.
    EXPECT_FALSE(h.systemVariables.Has("NEXT"));
    EXPECT_EQ(h.events("chain"), (std::vector<std::string>{"chain\tb.sc\tthere"}));

    // The name splits at the last "#"; an unknown label starts at the top.
    ScriptHarness g;
    // A split at the first "#" would ask for a script named "x", which does not exist, and `z`
    // would stay unset.
    g.scripts.add("x#y.sc", ".set z = 1\n.label lab\n.set z = 2\n");
    g.start("a.sc", ".chain x#y.sc#lab\n");
    g.runToEnd();
    EXPECT_EQ(g.game("z"), "2");
    ScriptHarness u;
    u.scripts.add("b.sc", ".set y = top\n");
    u.start("a.sc", ".chain b.sc#missing\n");
    u.runToEnd();
    EXPECT_EQ(u.game("y"), "top");
}

TEST(ChainCommand, EndFollowsNextAndAMissingScriptEndsTheGame) {
    ScriptHarness h;
    h.scripts.add("next.sc", ".label l\n.set went = 1\n");
    // `NEXT` takes the same "script#label" text as `.chain`, and it is used up when `.end` follows
    // it.
    h.systemVariables.Set("NEXT", "next.sc#l");
    h.start("a.sc", ".end\n.set never = 1\n");
    h.runToEnd();
    EXPECT_EQ(h.game("went"), "1");
    EXPECT_FALSE(h.gameVariables.Has("never"));
    EXPECT_FALSE(h.systemVariables.Has("NEXT"));

    ScriptHarness m;
    auto& rt = m.start("a.sc", ".set before = 1\n.chain missing.sc\n");
    EXPECT_EQ(m.runToEnd(), 2);
    // A script that cannot be found does not replace the current one, although the game ends.
    EXPECT_EQ(rt.pool()->scriptName(), "a.sc");
    EXPECT_FALSE(m.systemVariables.Has("NEXT"));
}

TEST(ChainCommand, MarksTheCurrentMessageReadAndSavesFlagsBeforeChaining) {
    ScriptHarness h;
    test::TempDir save;
    // Gives the flags a directory of their own to be saved in.
    h.engine.saveDirectory = save.path();
    // Chaining to the same script must see the flags the first pool marked.
    h.start("a.sc",
            ".message 4 * * hi\n.if done == 1 out\n.set done = 1\n.chain a.sc\n.label out\n");
    h.runUntil(RunState::MessageEndWait);
    h.runtime->Click();
    // The click ends the first showing; `done` is not yet 1, so the script sets it and chains to
    // itself. This wait is therefore the second showing of message 4, whose event ends in 1
    // because the message was marked read before the chain.
    h.runUntil(RunState::MessageEndWait);
    EXPECT_EQ(h.events("message").back(), "message\t4\t\t\t1");
}

class ExecScene : public Scene {
  public:
    std::vector<std::string> execs;
    void onScriptExec(std::string_view name, std::string_view arguments) override {
        // The views are copied into a string, since they need not stay valid after the call.
        execs.push_back(std::string(name) + "|" + std::string(arguments));
    }
};

TEST(ExecCommand, HandsNameAndJoinedArgumentsToTheScene) {
    ScriptHarness h;
    SceneManager scenes;
    auto scene = std::make_unique<ExecScene>();
    // Taken before the move, which leaves `scene` empty. The pointer can be used as long as
    // `scenes` keeps the scene.
    ExecScene* seen = scene.get();
    ASSERT_TRUE(scenes.schedule(std::move(scene)));
    // Scheduling alone does not make the scene current; this step does, and it has to come before
    // the script runs.
    scenes.step();
    h.engine.scenes = &scenes;
    h.start("main.sc", ".exec open a  b\n.exec bare\n");
    h.runToEnd();
    // The two blanks between "a" and "b" survive, so the arguments reach the scene as written and
    // not rejoined with single blanks. A command without arguments passes an empty text.
    EXPECT_EQ(seen->execs, (std::vector<std::string>{"open|a  b", "bare|"}));
}

} // namespace
} // namespace quilla
