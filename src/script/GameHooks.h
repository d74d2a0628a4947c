#pragma once

#include "app/Scene.h"
#include "script/MessageHooks.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quilla {

class ContextMenu;

// Which screen of the save files a game command opens.
enum class SaveScreen { Load, Save };

// What the interpreter and the flow commands ask of the parts of the game
// built around them: the message window, the voice channel, the stage and
// its animations. Every operation has the answer of a game without that part
// (no voice plays, no animation runs, nothing to clear), so the script engine
// runs on its own; the stage, text and sound subsystems override what they
// carry out.
class GameHooks {
  public:
    virtual ~GameHooks() = default;

    // --- voice ---
    virtual bool voicePlaying() { return false; }
    virtual void stopVoice() {}

    // --- message window ---
    // The message window, the choices and the game's widgets; none in a game
    // without them (texts are then complete at once).
    virtual MessageHooks* messages() { return nullptr; }
    // Whether the player hid the message panel (Ctrl then does not skip).
    virtual bool messageHidden() {
        MessageHooks* m = messages();
        return m && m->panelHidden();
    }
    // A message starts (the voice starts here; the window gets the message
    // through messages()). Called after skip mode has fallen back at an
    // unread message.
    virtual void showMessage(int number, std::string_view voice, std::string_view speaker,
                             std::string_view text, bool read) {}
    // A message command is about to run: what a save made from now on
    // stores is the state of this moment.
    virtual void messageCommandStarts() {}
    // The page in the end wait was advanced.
    virtual void pageDone() {
        if (MessageHooks* m = messages()) m->pageDone();
    }
    // Animates the page-wait mark while a click is awaited.
    virtual void animateWaitMark(std::uint32_t now) {
        if (MessageHooks* m = messages()) m->animateWaitMark(now);
    }

    // --- saves, notices, menus ---
    // The automatic save into slot 0; true when it was written (the notice
    // is then shown by the caller).
    virtual bool autoSave() { return false; }
    // A quick save into quick-save slot `number` (1 to 9); true when written.
    virtual bool quickSave(int number) { return false; }
    virtual void openSaveScreen(SaveScreen screen) {}
    // Writes a saved game (the save screen's choice); false when nothing
    // was written.
    virtual bool saveGame(const Scene::SaveRequest& request) { return false; }
    // Loads a saved game; false, with the game as it was, when the file is
    // missing, foreign or its script cannot be loaded.
    virtual bool loadGame(const std::string& file) { return false; }
    // Opens the configuration screen over the game.
    virtual void openConfig() {}
    // Shows a notice picture of the system archive for `ticks`.
    virtual void showNotice(std::string_view picture, std::uint32_t ticks) {}
    // The game's items of the window's context menu.
    virtual void addMenuItems(ContextMenu& menu) {}

    // --- stage ---
    virtual void clearCutins() {}
    // What `.end` and `.chain` clear when the system variable "Wind" is set:
    // the overlay and screen pictures, the stage, the message text and window.
    virtual void clearForWindEnd() {}
    // Empties the background and standing-picture caches (`.exec`).
    virtual void emptyPictureCaches() {}
    // Finishes the background and foreground rotations (a click does).
    virtual void finishRotations() {}
    // One pass of the camera wait: `finishNow` ends the running scroll or
    // shake at once (skipping). True while a camera mode still runs.
    virtual bool cameraPass(bool finishNow) { return false; }
    // Whether the background (0) or foreground (1) rotation animation runs.
    virtual bool rotationRunning(int which) { return false; }
    // One pass of a running stage transition; `finishNow` completes it at
    // once (a click, skipping). True while it still runs; false once the new
    // stage is on screen (at once in a game without transitions).
    virtual bool transitionPass(bool finishNow) { return false; }
    // Whether sequence animation `number` runs (-1: any of them).
    virtual bool animationRunning(int number) { return false; }
    // Once per main-loop pass while the game is current, before the
    // interpreter's step (picture animations advance here).
    virtual void eachPass() {}
};

} // namespace quilla
