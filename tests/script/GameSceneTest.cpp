/*
 * Plays whole games from archive files in a temporary directory up to the scene that follows, then
 * checks the trace, the variables and the files written. SetUp() connects the scene manager, the
 * factory and the save directory to the engine; a test then calls makeGame() to pack and open the
 * archives, names the start script and calls play(). That order matters, because play() builds the
 * game scene from the engine as it stands at that moment.
 */
#include "ScriptHarness.h"

#include "core/SceneManager.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/PazWriter.h"
#include "script/GameScene.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

// Stands in for a scene that follows the game; play() recognises it by its name. The name is kept
// as an owned string because typeName() returns a view of it and the factory passes in temporaries
// such as "events2".
class NamedScene : public Scene {
  public:
    explicit NamedScene(std::string_view name) : name_(name) {}
    bool update() override { return true; }
    std::string_view typeName() const override { return name_; }

  private:
    std::string name_;
};

class TestFactory : public SceneFactory {
  public:
    std::unique_ptr<Scene> makeTitleMenu() override {
        return std::make_unique<NamedScene>("title");
    }
    // play() schedules the game scene itself, so the factory has none to offer.
    std::unique_ptr<Scene> makeGame() override { return nullptr; }
    // The route becomes part of the name, which lets a test check the number that was passed:
    // route 2 gives "events2".
    std::unique_ptr<Scene> makeEventList(int route) override {
        return std::make_unique<NamedScene>("events" + std::to_string(route));
    }
};

// A game directory whose ten archive slots open, the scripts in "scr".
class GameSceneTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so the scene manager goes before the archive slots
    // and before the harness whose trace it was given.
    test::ScriptHarness h;
    test::TempDir dir;
    std::optional<KeyTable> keys = KeyTable::embedded();
    std::unique_ptr<ArchiveSlots> slots;
    SceneManager scenes{&h.trace};
    TestFactory factory;

    // The keys are checked here because makeGame() dereferences them without asking again. The
    // save directory is the archive directory, so read flags appear beside the archives.
    void SetUp() override {
        ASSERT_TRUE(keys);
        h.engine.scenes = &scenes;
        h.engine.scenesFactory = &factory;
        h.engine.saveDirectory = dir.path();
    }

    // Packs the scripts into "scr" and one placeholder into each of the other archives, so that
    // openAll() finds all eight files. It can be called again within a test: the archives are
    // written anew and the slots replaced, so no scene may still be using the old ones.
    void makeGame(const std::vector<std::pair<std::string, std::string>>& scripts) {
        for (const char* base : {"scr", "bg", "st", "sys", "bgm", "voice", "se", "mov"}) {
            auto writer = PazWriter::forArchive(*keys, base, 7);
            ASSERT_TRUE(writer) << base;
            if (std::string(base) == "scr") {
                for (const auto& [name, text] : scripts)
                    ASSERT_TRUE(writer->add(name, text)) << name;
            } else {
                ASSERT_TRUE(writer->add("placeholder.txt", "x"));
            }
            ASSERT_TRUE(writer->writeTo(dir / (std::string(base) + ".paz")));
        }
        slots = std::make_unique<ArchiveSlots>(*keys);
        ASSERT_TRUE(slots->openAll(dir.path()));
        h.engine.archives = slots.get();
    }

    // Plays until the game has left to another scene, clicking whenever a
    // page waits. Returns the scene that followed.
    std::string play(int limit = 2000) {
        EXPECT_TRUE(
            scenes.schedule(std::make_unique<GameScene>(h.engine, GameWorld::setup(h.engine))));
        // Each round fires the timer and then steps the scenes. The limit keeps a script that
        // never ends from hanging the test.
        for (int i = 0; i < limit; ++i) {
            h.timer.fire();
            scenes.step();
            Scene* current = scenes.current();
            // Having no current scene is not an end; the loop goes on until a scene other than the
            // game is there.
            if (current && current->typeName() != "game") return std::string(current->typeName());
            auto* game = dynamic_cast<GameScene*>(current);
            // The runtime can be absent, so it is checked first. Clicking just in this state keeps
            // the clicks away from timed waits.
            if (game && game->runtime() && game->runtime()->state() == RunState::MessageEndWait)
                scenes.routeMouse(400, 300, ButtonState::Pressed, MouseMotion::Button);
        }
        ADD_FAILURE() << "the game did not end";
        return {};
    }
};

TEST_F(GameSceneTest, PlaysSeveralScriptsFromTheArchive) {
    makeGame({
        {"start.sc", "; the opening\r\n"
                     ".set visits = visits + 1\r\n"
                     ".setGlobal seen = 1\r\n"
                     ".message 1 * Narrator Hello\r\n"
                     ".if visits >= 1 onward\r\n"
                     ".set never = 1\r\n"
                     ".label onward\r\n"
                     ".wait 5\r\n"
                     ".chain second.sc#middle\r\n"},
        {"second.sc", ".set skipped = 1\n"
                      ".label middle\n"
                      "#include common.sc\n"
                      ".deleteVar seen\n"
                      ".end\n"},
        {"common.sc", ".playBGM theme\n"},
    });
    h.engine.startScript = "start.sc";
    EXPECT_EQ(play(), "title");
    const std::vector<std::string> expected = {
        "scene\tgame",
        "cmd\t0\t;",
        "cmd\t1\t.set",
        "var\tgame\tvisits\t1",
        "cmd\t2\t.setGlobal",
        "var\tsystem\tseen\t1",
        "cmd\t3\t.message",
        "message\t1\tNarrator\t\t0",
        "state\t3",
        "state\t4",
        "state\t4\tpassed\tmessage window",
        "state\t10",
        "state\t0", // the click
        "cmd\t4\t.if",
        "cmd\t6\t.label",
        "cmd\t7\t.wait",
        "state\t5",
        "state\t0",
        "cmd\t8\t.chain",
        "var\tsystem\tNEXT\tsecond.sc#middle",
        "chain\tsecond.sc\tmiddle",
        "var\tsystem\tNEXT\t",
        "cmd\t1\t.label",
        "cmd\t2\t#include",
        "cmd\t3\t.playBGM",
        "cmd\t4\t.deleteVar",
        "var\tsystem\tseen\t",
        "cmd\t5\t.end",
        "end",
        "scene\ttitle",
    };
    // The whole trace is compared, so an additional event or a changed order fails as well.
    EXPECT_EQ(h.events(), expected);
    EXPECT_FALSE(h.gameVariables.Has("never"));
    EXPECT_FALSE(h.gameVariables.Has("skipped"));
    // The chain marked the message read, and the flags were written.
    EXPECT_TRUE(std::filesystem::exists(dir / "start.tbr"));
}

TEST_F(GameSceneTest, StartsAtTheStartLabel) {
    // There is no .end here: running past the last command also leads to the title.
    makeGame({{"test.sc", ".set a = 1\n.label later\n.set b = 1\n"}});
    h.engine.startScript = "test.sc";
    h.engine.startLabel = "later";
    EXPECT_EQ(play(), "title");
    EXPECT_FALSE(h.gameVariables.Has("a"));
    EXPECT_TRUE(h.gameVariables.Has("b"));
}

TEST_F(GameSceneTest, AStartScriptThatCannotLoadLeavesTheGameOnce) {
    makeGame({{"test.sc", ".end\n"}});
    h.engine.startScript = "missing.sc";
    EXPECT_EQ(play(), "title");
    // The error comes before "scene\tgame", so the script is already tried before the scene
    // becomes current. The single "end" shows that the game is left once.
    EXPECT_EQ(h.events(), (std::vector<std::string>{"error\tcannot start script missing.sc",
                                                    "scene\tgame", "end", "scene\ttitle"}));
}

// The values 0, 2 and 4 return to the event list of that route. The values 5 and -1, and a text
// that is no number, lead to the title. The variable must be gone afterwards in either case.
TEST_F(GameSceneTest, AReplayedEventReturnsToTheEventList) {
    struct Case {
        const char* exit;
        const char* next;
    };
    for (const Case c : {Case{"2", "events2"}, Case{"0", "events0"}, Case{"4", "events4"},
                         Case{"5", "title"}, Case{"-1", "title"}, Case{"x", "title"}}) {
        // Nothing may carry over from the previous case: its variables are cleared, and its scene
        // is shut down before makeGame() replaces the archive slots.
        h.gameVariables.Clear();
        scenes.shutdown();
        makeGame({{"test.sc", std::string(".set exitFromEvent = ") + c.exit + "\n.end\n"}});
        EXPECT_EQ(play(), c.next) << c.exit;
        EXPECT_FALSE(h.gameVariables.Has("exitFromEvent")) << c.exit;
    }
}

} // namespace
} // namespace quilla
