// Where the player's files go: beside the game while its folder can be
// written, in the user's data folder under the game's id when it cannot,
// and where --save says when it is given. Played through the program's own
// start-up on the headless platform.
#include "app/SaveLocation.h"
#include "app/Program.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "script/VariableStore.h"
#include "support/GameArchives.h"
#include "support/TestPaths.h"
#include "util/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>

using namespace quilla;
namespace fs = std::filesystem;

namespace {

// Sets or unsets an environment variable for the test's length.
class EnvironmentVariable {
  public:
    EnvironmentVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Stands still until the test ends the program.
class IdleScene : public Scene {
  public:
    bool update() override { return true; }
    std::string_view typeName() const override { return "idle"; }
};

// A game of empty archives in `dir`; `readOnly` takes every write bit away,
// as `chmod a-w` does (the program treats such a folder as read-only even
// for root, whose writes the bits would not stop).
void makeGame(const fs::path& dir, bool readOnly) {
    fs::create_directories(dir);
    test::GameArchives::writeFiles(dir, {});
    if (readOnly)
        fs::permissions(dir,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
}

// Gives the write bits back so that the temporary folders can be removed.
void makeWritable(const fs::path& dir) {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add, ec);
}

struct Start {
    platform::HeadlessPlatform platform;
    platform::VirtualTimerDevice timer;
    std::string traceText;
    Trace trace;
    std::unique_ptr<Program> program;

    Start(const fs::path& game, const fs::path& save = {}) {
        trace.captureToString(&traceText);
        ProgramOptions options;
        options.gameDirectory = game;
        options.saveDirectory = save;
        program = std::make_unique<Program>(platform, timer, trace, options);
        program->setFirstScene(std::make_unique<IdleScene>());
    }
    // Starts, then writes every kind of player file once: the report (at
    // start), a screenshot (F12), the settings and system.dat (at the end).
    bool play() {
        if (!program->start()) return false;
        for (auto type : {platform::InputEvent::Type::KeyDown, platform::InputEvent::Type::KeyUp}) {
            platform::InputEvent e;
            e.type = type;
            e.key = platform::vk::F12;
            platform.pushEvent(e);
        }
        for (int i = 0; i < 5; ++i) {
            timer.fire();
            program->pass();
        }
        program->engine().systemVariables->Set("clearOru", "1");
        EXPECT_TRUE(program->settings().save());
        program->shutdown();
        return true;
    }
};

// Every player file the play above writes is in `save`.
void expectPlayerFiles(const fs::path& save, const std::string& label) {
    for (const char* name : {"report.txt", "sysparams.txt", "system.dat"})
        EXPECT_TRUE(fs::is_regular_file(save / name)) << label << ": " << name;
    EXPECT_FALSE(fs::is_empty(save / "screenshots")) << label;
    EXPECT_FALSE(fs::exists(save / "test.tst")) << label;
}

} // namespace

TEST(SaveLocation, AReadOnlyGameSavesInTheUsersDataFolderUnderItsId) {
    test::TempDir root;
    const fs::path game = root / "games" / "quill";
    makeGame(game, true);
    struct Case {
        const char* name;
        std::optional<std::string> dataHome; // XDG_DATA_HOME
        fs::path expectedBase;
    } cases[] = {
        {"XDG_DATA_HOME set", (root / "data").string(), root / "data"},
        {"XDG_DATA_HOME unset", std::nullopt, root / "home" / ".local" / "share"},
        {"XDG_DATA_HOME empty", std::string(), root / "home" / ".local" / "share"},
        {"XDG_DATA_HOME relative (ignored)", std::string("data"),
         root / "home" / ".local" / "share"},
    };
    for (const auto& c : cases) {
        EnvironmentVariable home("HOME", (root / "home").string());
        EnvironmentVariable xdg("XDG_DATA_HOME", c.dataHome);
        const fs::path save = c.expectedBase / "quilla" / gameId(game) / "save";
        // The settings are read from there before anything else.
        fs::create_directories(save);
        test::writeFile(save / "sysparams.txt", "volumeBGM\t70\n");
        Start start(game);
        ASSERT_TRUE(start.play()) << c.name << "\n" << start.traceText;
        EXPECT_EQ(start.program->engine().saveDirectory, save) << c.name;
        EXPECT_EQ(start.program->settings().volumeBGM(), 70) << c.name;
        expectPlayerFiles(save, c.name);
        EXPECT_FALSE(fs::exists(game / "save")) << c.name;
        fs::remove_all(c.expectedBase);
    }
    makeWritable(game);
}

TEST(SaveLocation, AWritableGameKeepsItsSavesBesideIt) {
    test::TempDir root;
    EnvironmentVariable xdg("XDG_DATA_HOME", (root / "data").string());
    const fs::path game = root / "quill";
    makeGame(game, false);
    Start start(game);
    ASSERT_TRUE(start.play()) << start.traceText;
    expectPlayerFiles(game / "save", "beside");
    EXPECT_FALSE(fs::exists(root / "data"));
}

TEST(SaveLocation, ASaveFolderThatFailsTheProbeInAWritableGameMovesTheSaves) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& save);
    } cases[] = {
        {"marked read-only",
         [](const fs::path& save) {
             fs::permissions(save, fs::perms::owner_read | fs::perms::owner_exec);
         }},
        // The probe file's place is taken, so writing it fails for anyone:
        // the probe's own write decides, not the permission bits.
        {"the probe cannot be written",
         [](const fs::path& save) { fs::create_directories(save / "test.tst" / "x"); }},
    };
    for (const auto& c : cases) {
        test::TempDir root;
        EnvironmentVariable xdg("XDG_DATA_HOME", (root / "data").string());
        const fs::path game = root / "quill";
        makeGame(game, false);
        fs::create_directories(game / "save");
        c.spoil(game / "save");
        Start start(game);
        ASSERT_TRUE(start.play()) << c.name << "\n" << start.traceText;
        expectPlayerFiles(root / "data" / "quilla" / gameId(game) / "save", c.name);
        makeWritable(game / "save");
    }
}

TEST(SaveLocation, TheSaveOptionOverridesBothPlaces) {
    test::TempDir root;
    EnvironmentVariable xdg("XDG_DATA_HOME", (root / "data").string());
    for (bool readOnly : {false, true}) {
        const fs::path game = root / (readOnly ? "read-only" : "writable");
        const fs::path save = root / (readOnly ? "saves-ro" : "saves-rw");
        makeGame(game, readOnly);
        Start start(game, save);
        ASSERT_TRUE(start.play()) << start.traceText;
        expectPlayerFiles(save, game.filename().string());
        EXPECT_FALSE(fs::exists(game / "save"));
        makeWritable(game);
    }
    EXPECT_FALSE(fs::exists(root / "data"));
}

TEST(SaveLocation, WhenNeitherPlaceCanBeWrittenTheProgramSaysSoAndEnds) {
    test::TempDir root;
    const fs::path game = root / "quill";
    makeGame(game, true);
    struct Case {
        const char* name;
        fs::path save; // --save
    } cases[] = {
        {"no data folder", {}},
        {"a --save folder marked read-only", root / "locked"},
    };
    // The data folder's place is taken by a file, so nothing can be made there.
    test::writeFile(root / "not-a-folder", "x");
    EnvironmentVariable xdg("XDG_DATA_HOME", (root / "not-a-folder").string());
    fs::create_directories(root / "locked");
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    for (const auto& c : cases) {
        Start start(game, c.save);
        EXPECT_FALSE(start.program->start()) << c.name;
        EXPECT_NE(start.traceText.find("\tbox\t118\tok"), std::string::npos) << c.name;
        EXPECT_FALSE(start.platform.hasWindow()) << c.name;
    }
    makeWritable(root / "locked");
    makeWritable(game);
}

TEST(SaveLocation, GamesInFoldersOfTheSameNameGetDifferentIds) {
    test::TempDir root;
    EnvironmentVariable xdg("XDG_DATA_HOME", (root / "data").string());
    const fs::path first = root / "disc1" / "quill", second = root / "disc2" / "quill";
    const std::regex form("quill-[0-9a-f]{8}");
    EXPECT_TRUE(std::regex_match(gameId(first), form)) << gameId(first);
    EXPECT_NE(gameId(first), gameId(second));
    // The same folder named another way is the same game.
    EXPECT_EQ(gameId(first), gameId(root / "disc1" / "quill" / ""));
    EXPECT_EQ(gameId(first), gameId(root / "disc2" / ".." / "disc1" / "quill"));

    fs::path saves[2];
    int i = 0;
    for (const fs::path& game : {first, second}) {
        makeGame(game, true);
        Start start(game);
        ASSERT_TRUE(start.play()) << start.traceText;
        saves[i++] = start.program->engine().saveDirectory;
        makeWritable(game);
    }
    EXPECT_NE(saves[0], saves[1]);
    for (const fs::path& save : saves) {
        EXPECT_EQ(save.parent_path().parent_path(), root / "data" / "quilla");
        expectPlayerFiles(save, save.string());
    }
}
