#pragma once

#include "script/GameHooks.h"
#include "script/GameScene.h"
#include "script/ScriptSource.h"

#include <memory>

namespace quilla {

struct Engine;
class GameRuntime;

// The live game around the interpreter: the parts each subsystem builds for
// one play (the stage, the message window and choices, the game's sounds)
// put together in one place. The interpreter reaches them through the
// GameHooks it calls; a subsystem's commands reach their own part through the
// interface that subsystem declares (they find it on runtime.hooks()).
//
// Each subsystem adds its part here: a member, its construction in the
// constructor, the forwarding of the hooks it answers, and its commands in
// registerCommands().
class GameWorld final : public GameHooks {
public:
    GameWorld(Engine& engine, GameRuntime& runtime);
    ~GameWorld() override;
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Puts every subsystem's commands into the keyword table.
    static void registerCommands(CommandSet& commands);
    // The setup the scene factory hands to a new GameScene.
    static GameSetup setup();

private:
    [[maybe_unused]] Engine& engine_;
    [[maybe_unused]] GameRuntime& runtime_;
};

} // namespace quilla
