#pragma once

// A headless game for the script engine's tests: a virtual clock fired once
// per pass, settings, both variable stores, a trace captured to a string and
// scripts held as texts. The runtime is built by the program's assembly of a
// play (GameWorld) with the parts this engine lacks left out; a test that
// needs archives, layers, sound, notices or a save directory adds them to the
// engine, and they are then the real ones the program uses.

#include "app/GameWorld.h"
#include "core/AppState.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SystemParams.h"
#include "media/layer/DirtyRegion.h"
#include "media/layer/LayerList.h"
#include "media/sound/SoundSystem.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "script/GameRuntime.h"
#include "script/GameSound.h"
#include "script/ScriptSource.h"
#include "script/VariableStore.h"
#include "support/GameArchives.h"
#include "support/TestPaths.h"
#include "text/NoticeStrip.h"
#include "text/TextPictures.h"
#include "util/Trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace quilla::test {

// Holds and releases keys on the headless platform, as its event queue does.
class Keyboard {
  public:
    explicit Keyboard(platform::HeadlessPlatform& platform) : platform_(platform) {}
    void hold(int key) { feed(platform::InputEvent::Type::KeyDown, key); }
    void release(int key) { feed(platform::InputEvent::Type::KeyUp, key); }

  private:
    void feed(platform::InputEvent::Type type, int key) {
        platform::InputEvent event;
        event.type = type;
        event.key = key;
        platform_.pushEvent(event);
        while (platform_.pollEvent(event)) {
        }
    }
    platform::HeadlessPlatform& platform_;
};

struct ScriptHarness {
    platform::VirtualTimerDevice timer;
    GameClock clock;
    SystemParams settings{std::filesystem::path()};
    VariableStore systemVariables{VariableScope::System};
    VariableStore gameVariables{VariableScope::Game};
    platform::HeadlessPlatform headless;
    Keyboard keyboard{headless};
    AppState app;
    Trace trace;
    std::string traced;
    Engine engine;
    MemoryScriptSource scripts;
    // The parts a test may add; declared before the runtime, which they
    // outlive.
    TempDir dir; // the game directory: archives and saves
    GameArchives archives;
    DirtyRegion region;
    LayerList layers{&region};
    std::unique_ptr<SoundSystem> sound;
    std::vector<int> soundsEnded;     // places reaped as ended, oldest first
    std::vector<std::int16_t> output; // the sound mixed in the last pass
    std::unique_ptr<TextPictures> noticePictures;
    std::unique_ptr<NoticeStrip> notices;
    std::unique_ptr<GameRuntime> runtime;

    ScriptHarness() {
        EXPECT_TRUE(clock.start(GameClock::defaultUnit, timer));
        trace.captureToString(&traced);
        trace.setTickSource([this] { return clock.now(); });
        engine.clock = &clock;
        engine.settings = &settings;
        engine.systemVariables = &systemVariables;
        engine.gameVariables = &gameVariables;
        engine.platform = &headless;
        engine.state = &app;
        engine.trace = &trace;
    }

    // --- parts of the engine, added before start() ---
    // The game's archives, written to the game directory and opened.
    void addArchives(const GameArchives::Entries& entries) {
        archives.write(dir.path(), entries, engine);
    }
    void addLayers() { engine.layers = &layers; }
    // A sound system on the virtual device that reads the archives (add
    // them first). Every pass then mixes one tick of output and reaps the
    // sounds that ended, as the main loop does.
    void addSound() {
        sound = std::make_unique<SoundSystem>(clock, Decoding::Synchronous, &trace);
        if (engine.archives && engine.keys)
            sound->SetSources(SoundSources::fromArchives(*engine.archives, *engine.keys));
        sound->OpenVirtualDevice();
        engine.sound = sound.get();
    }
    // The program's notice strip over the system archive and the layers
    // (add both first); advanced every pass.
    void addNotices() {
        noticePictures = std::make_unique<ArchiveTextPictures>(engine.archives, engine.keys);
        notices = std::make_unique<NoticeStrip>(engine.layers, noticePictures.get());
        engine.notices = notices.get();
    }
    // A save directory inside the game directory.
    std::filesystem::path addSaveDirectory() {
        engine.saveDirectory = dir / "save";
        std::filesystem::create_directories(engine.saveDirectory);
        return engine.saveDirectory;
    }

    // Builds a runtime over the scripts added so far and starts `name`.
    GameRuntime& start(const std::string& name) {
        GameSetup setup = GameWorld::setup(engine);
        CommandSet commands = CommandSet::standard();
        setup.commands(commands);
        runtime = std::make_unique<GameRuntime>(engine, scripts, std::move(commands), setup.hooks);
        EXPECT_TRUE(runtime->StartScript(name)) << name;
        return *runtime;
    }
    GameRuntime& start(const std::string& name, const std::string& text) {
        scripts.add(name, text);
        return start(name);
    }

    // One main-loop pass: a tick of the clock, the game's pass as the game
    // scene makes it (the stage's animations, then one interpreter step),
    // then the rest of the program's pass for the parts that were added.
    bool pass() {
        timer.fire();
        runtime->hooks().eachPass();
        const bool going = runtime->Step();
        afterStep();
        return going;
    }
    // The main loop's work after the scene's step: a tick of sound output,
    // the reap that tells the game's sounds which ended, the notices.
    void afterStep() {
        if (sound) {
            output.assign(2 * SoundSystem::kFramesPerTick, 0);
            sound->Mix(output.data(), SoundSystem::kFramesPerTick);
            sound->Reap([this](int place) {
                soundsEnded.push_back(place);
                if (runtime) gameSound().soundFinished(place);
            });
        }
        if (notices) notices->Advance(clock.now());
    }
    // The game's sounds, as the sound commands find them.
    GameSound& gameSound() { return dynamic_cast<SoundHost&>(runtime->hooks()).gameSound(); }
    // Passes until the script ends or `limit` passes ran; the passes taken.
    int runToEnd(int limit = 10000) {
        for (int i = 1; i <= limit; ++i)
            if (!pass()) return i;
        ADD_FAILURE() << "the script did not end within " << limit << " passes";
        return limit;
    }
    // Passes until the runner is in `state` (or `limit` passes).
    int runUntil(RunState state, int limit = 10000) {
        for (int i = 1; i <= limit; ++i) {
            if (!pass()) break;
            if (runtime->state() == state) return i;
        }
        ADD_FAILURE() << "state " << static_cast<int>(state) << " not reached";
        return limit;
    }

    // The trace lines without their ticks, optionally only those of `event`.
    std::vector<std::string> events(const std::string& event = "") const {
        std::vector<std::string> out;
        std::istringstream in(traced);
        std::string line;
        while (std::getline(in, line)) {
            const auto tab = line.find('\t');
            std::string rest = tab == std::string::npos ? line : line.substr(tab + 1);
            if (event.empty() || rest.rfind(event + "\t", 0) == 0 || rest == event)
                out.push_back(rest);
        }
        return out;
    }
    std::string game(const std::string& name) const { return gameVariables.Get(name).value_or(""); }
    std::string system(const std::string& name) const {
        return systemVariables.Get(name).value_or("");
    }
};

} // namespace quilla::test
