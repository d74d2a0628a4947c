#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quilla {

struct Engine;
class GameScene;
class MenuList;
class Questions;

// The window command of the quick load: F9, and the context-menu item beside
// quick save.
inline constexpr int kQuickLoadCommand = 32790;

// Whether a quick load can be made now, and of what.
struct QuickLoadTarget {
    enum class State {
        Unavailable, // no game plays, or loading is not possible now
        NoQuickSave, // a game plays but slots 1 to 9 hold no save
        Ready,
    };
    State state = State::Unavailable;
    GameScene* game = nullptr;
    int slot = -1;
    std::filesystem::path file;
};

// A game is current and nothing else is scheduled, no overlay or movie holds
// it, its backlog is closed and the game variable "prohibitSaveLoad" is not
// set: the rule that grays quick save. Then the newest quick save (slots 1 to
// 9, by file time), if any.
QuickLoadTarget findQuickLoad(Engine& engine);

// F9 or the menu item: asks the engine's question (the save's date and time
// in it) and, on Yes, loads the newest quick save with auto play and skip
// stopped. With no quick save `notice` is shown the lines that say so; when
// loading is not possible now nothing happens.
void requestQuickLoad(Engine& engine, Questions& questions,
                      const std::function<void(const std::vector<std::string>&)>& notice);

// The context-menu item, grayed when `grayed`.
void addQuickLoadItem(MenuList& menu, bool grayed);

} // namespace quilla
