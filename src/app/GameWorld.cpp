#include "app/GameWorld.h"

#include "app/Engine.h"
#include "script/GameRuntime.h"

namespace quilla {

GameWorld::GameWorld(Engine& engine, GameRuntime& runtime) : engine_(engine), runtime_(runtime) {}

GameWorld::~GameWorld() = default;

void GameWorld::registerCommands(CommandSet& commands) {}

GameSetup GameWorld::setup() {
    GameSetup setup;
    setup.commands = [](CommandSet& commands) { registerCommands(commands); };
    setup.hooks = [](GameRuntime& runtime) -> std::unique_ptr<GameHooks> {
        return std::make_unique<GameWorld>(runtime.engine(), runtime);
    };
    return setup;
}

} // namespace quilla
