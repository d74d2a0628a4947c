// Loads untrusted script text and runs it with the flow commands on a
// headless game: a virtual clock, settings and variable stores, no archive
// and no save directory (nothing is written). The input is split at lines
// "#---" into up to four files a.sc to d.sc, so includes and chains between
// damaged files are reached too.

#include "app/GameWorld.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/Scene.h"
#include "core/SystemParams.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "script/GameRuntime.h"
#include "script/ScriptSource.h"
#include "script/VariableStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace quilla;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    MemoryScriptSource scripts;
    const char* names[] = {"a.sc", "b.sc", "c.sc", "d.sc"};
    std::size_t start = 0;
    for (int file = 0; file < 4 && start <= input.size(); ++file) {
        std::size_t end = input.find("\n#---\n", start);
        if (end == std::string_view::npos || file == 3) end = input.size();
        scripts.add(names[file], std::string(input.substr(start, end - start)));
        start = end + 6;
    }

    platform::VirtualTimerDevice timer;
    GameClock clock;
    if (!clock.start(GameClock::defaultUnit, timer)) return 0;
    SystemParams settings{std::filesystem::path()};
    VariableStore systemVariables(VariableScope::System);
    VariableStore gameVariables(VariableScope::Game);
    Engine engine;
    engine.clock = &clock;
    engine.settings = &settings;
    engine.systemVariables = &systemVariables;
    engine.gameVariables = &gameVariables;

    GameSetup setup = GameWorld::setup(engine);
    CommandSet commands = CommandSet::standard();
    setup.commands(commands);
    GameRuntime runtime(engine, scripts, std::move(commands), setup.hooks);
    if (!runtime.StartScript("a.sc")) return 0;
    // Skipping ends the timed waits and clicks end the others, so the run
    // walks the script instead of sitting in one wait.
    for (int pass = 0; pass < 1500; ++pass) {
        runtime.SetPlayMode(PlayMode::Skip);
        timer.fire();
        if (!runtime.Step()) break;
        if ((pass & 3) == 0) runtime.Click();
    }
    return 0;
}
