#pragma once

#include "explore/Explorer.h"

#include <string>
#include <vector>

namespace quilla {
struct Engine;
class GameRuntime;
} // namespace quilla

namespace quilla::explore {

// Every message and label of the script archive, by script and command index
// as the game's own pools number them.
struct ScriptCatalogue {
    bool built = false;
    std::vector<std::string> scripts; // UTF-8
    std::vector<ScriptItem> items;
};

// Reads every script of the engine's script archive into a pool of its own
// (with the commands of `runtime`, never installed, read flags kept in
// memory). A script that another one splices in with #include is listed only
// as part of the scripts that include it, where its commands run.
ScriptCatalogue catalogueScripts(Engine& engine, GameRuntime& runtime);

} // namespace quilla::explore
