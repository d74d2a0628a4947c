#pragma once

namespace quilla {

class ContextMenu;

// What the game's items of the context menu depend on.
struct GameMenuState {
    bool hasPanel = false;    // a message panel style is set
    bool panelVisible = true; // the player has not hidden it
    bool overlayOpen = false; // save/load or configuration screen
    bool autoPlay = false;
    bool skip = false;
    bool saveLoadProhibited = false; // the game variable "prohibitSaveLoad"
    bool quickSaveExists = false;    // a save in slots 1 to 9 to quick-load
};

// The game's items: "return to menu" into the game submenu; hide or show the
// panel, auto play, skip, quick save, save, load and configuration into the
// main menu, grayed and checked as the state says, then a separator.
void addGameMenuItems(ContextMenu& menu, const GameMenuState& state);

} // namespace quilla
