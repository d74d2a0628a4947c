#pragma once

#include "app/GameWorld.h"
#include "core/AppState.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SceneManager.h"
#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/PazWriter.h"
#include "media/layer/DirtyRegion.h"
#include "media/layer/LayerList.h"
#include "media/picture/PngCodec.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "script/SeenPictureRegistry.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "script/ScriptSource.h"
#include "script/VariableStore.h"
#include "stage/Stage.h"
#include "stage/StageGame.h"
#include "support/GameArchives.h"
#include "support/TestPaths.h"
#include "util/Random.h"
#include "util/Trace.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quilla::test {

// A game whose archives hold scripts and pictures, played headless through
// the game scene with the stage plugged in.
struct StageGameFixture {
    test::TempDir dir;
    platform::VirtualTimerDevice timer;
    GameClock clock;
    SystemParams settings{std::filesystem::path()};
    VariableStore systemVariables{VariableScope::System};
    VariableStore gameVariables{VariableScope::Game};
    SeenPictureRegistry seen;
    AppState app;
    DirtyRegion region;
    LayerList layers{&region};
    Random random{1};
    Trace trace;
    std::string traced;
    std::optional<KeyTable> keys = KeyTable::embedded();
    std::unique_ptr<ArchiveSlots> slots;
    SceneManager scenes{&trace};
    Engine engine;

    StageGameFixture() {
        EXPECT_TRUE(clock.start(GameClock::defaultUnit, timer));
        trace.captureToString(&traced);
        trace.setTickSource([this] { return clock.now(); });
        engine.clock = &clock;
        engine.settings = &settings;
        engine.systemVariables = &systemVariables;
        engine.gameVariables = &gameVariables;
        engine.seenPictures = &seen;
        engine.state = &app;
        engine.layers = &layers;
        engine.random = &random;
        engine.trace = &trace;
        engine.scenes = &scenes;
        engine.keys = keys ? &*keys : nullptr;
    }

    void writeArchives(
        const std::string& script,
        const std::map<std::string, std::vector<std::pair<std::string, Surface>>>& pictures,
        const std::map<std::string, std::pair<std::string, std::string>>& files) {
        ASSERT_TRUE(keys);
        GameArchives::Entries entries;
        entries["scr"].emplace_back("start.sc", script);
        for (const auto& [base, list] : pictures)
            for (const auto& [name, picture] : list)
                entries[base].emplace_back(name, pngFile(picture, dir.path()));
        for (const auto& [base, file] : files)
            entries[base].push_back(file);
        GameArchives::writeFiles(dir.path(), entries);
        slots = std::make_unique<ArchiveSlots>(*keys);
        ASSERT_TRUE(slots->openAll(dir.path()));
        engine.archives = slots.get();
        engine.startScript = "start.sc";
    }
};

inline int countOf(const std::string& text, const std::string& what);

// A game scene built by the program's assembly of a play (GameWorld, here
// without fonts and sound), playing `script` from archives holding
// `pictures`, one main-loop pass at a time; the test keeps hold of the stage
// part to look at it.
struct StageGamePlay {
    using Pictures = std::map<std::string, std::vector<std::pair<std::string, Surface>>>;

    StageGameFixture f;
    std::shared_ptr<StageGame> stageGame; // made once the archives exist

    StageGamePlay(const std::string& script, const Pictures& pictures) {
        f.writeArchives(script, pictures, {});
        stageGame = std::make_shared<StageGame>(f.engine);
        EXPECT_TRUE(f.scenes.schedule(
            std::make_unique<GameScene>(f.engine, GameWorld::setup(f.engine, stageGame))));
    }

    void pass() {
        f.timer.fire();
        f.scenes.step();
    }
    // Passes until `what` has been traced `count` times; the tick then.
    std::uint32_t until(const std::string& what, int count = 1) {
        for (int i = 0; i < 3000 && countOf(f.traced, what) < count; ++i)
            pass();
        EXPECT_GE(countOf(f.traced, what), count) << f.traced;
        return f.clock.now();
    }
    Stage& stage() { return *stageGame->stage(); }
    GameRuntime& runtime() { return *static_cast<GameScene*>(f.scenes.current())->runtime(); }
    // The screen as the layers compose it.
    std::uint32_t screenPixel(int x, int y) {
        Surface shot;
        EXPECT_TRUE(shot.Create(800, 600, 32));
        f.layers.ComposeAll(shot, AnimationLayers::Include, SnapshotLayers::Skip);
        return shot.GetPixelRaw(x, y);
    }
};

inline int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace quilla::test
