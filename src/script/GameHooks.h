#pragma once

#include "core/Scene.h"
#include "script/MessageHooks.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quilla {

class BacklogHooks;
class ContextMenu;

// Which screen of the save files a game command opens.
enum class SaveScreen { Load, Save };

// What the interpreter and the flow commands ask of the parts of the game
// built around them: the message window, the voice channel, the stage and
// its animations, the saves and menus. Every operation is pure: the one
// assembly of a play (the program's GameWorld) answers all of them, so a duty
// nobody carries out is a compile error rather than a silent no-op. A part
// the assembly was built without (no fonts, no sound device) answers as a
// game without it would.
class GameHooks {
  public:
    virtual ~GameHooks() = default;

    // --- voice ---
    virtual bool voicePlaying() = 0;
    virtual void stopVoice() = 0;

    // --- message window ---
    // The message window, the choices and the game's widgets; none in a game
    // without them (texts are then complete at once).
    virtual MessageHooks* messages() = 0;
    // Whether the player hid the message panel (Ctrl then does not skip).
    virtual bool messageHidden() = 0;
    // A message starts (the voice starts here; the window gets the message
    // through messages()). Called after skip mode has fallen back at an
    // unread message.
    virtual void showMessage(int number, std::string_view voice, std::string_view speaker,
                             std::string_view text, bool read) = 0;
    // A message command is about to run: what a save made from now on
    // stores is the state of this moment.
    virtual void messageCommandStarts() = 0;
    // The page in the end wait was advanced.
    virtual void pageDone() = 0;
    // Animates the page-wait mark while a click is awaited.
    virtual void animateWaitMark(std::uint32_t now) = 0;
    // Ticks from `now` until anything around a click wait changes on its
    // own: the wait mark, the stage, the game menu.
    virtual RestTicks clickWaitRest(std::uint32_t now) = 0;

    // --- backlog view and game menu ---
    // The backlog view; none in a game without a message window.
    virtual BacklogHooks* backlog() = 0;
    // A pointer event for the corner game menu (moves pass `pressed`
    // false); true when it lay on an item and goes no further.
    virtual bool menuPointer(int x, int y, bool pressed) = 0;
    // The corner game menu is not closed and (x, y) lies in its area.
    virtual bool menuCovers(int x, int y) = 0;

    // --- saves, notices, menus ---
    // The automatic save into slot 0; true when it was written (the notice
    // is then shown by the caller).
    virtual bool autoSave() = 0;
    // A quick save into quick-save slot `number` (1 to 9); true when written.
    virtual bool quickSave(int number) = 0;
    virtual void openSaveScreen(SaveScreen screen) = 0;
    // Writes a saved game (the save screen's choice); false when nothing
    // was written.
    virtual bool saveGame(const Scene::SaveRequest& request) = 0;
    // Loads a saved game; false, with the game as it was, when the file is
    // missing, foreign or its script cannot be loaded.
    virtual bool loadGame(const std::string& file) = 0;
    // Opens the configuration screen over the game, first stopping the
    // music, the effects and the voice. False, with nothing changed, when
    // the program has no configuration screen to open.
    virtual bool openConfig() = 0;
    // An overlay over the game closed: the recorded sounds play again (the
    // configuration screen stopped them, a load may have changed them).
    virtual void overlayClosed() = 0;
    // Shows a notice picture of the system archive for `ticks`.
    virtual void showNotice(std::string_view picture, std::uint32_t ticks) = 0;
    // The game's items of the window's context menu.
    virtual void addMenuItems(ContextMenu& menu) = 0;

    // --- stage ---
    virtual void clearCutins() = 0;
    // What `.end` and `.chain` clear when the system variable "Wind" is set:
    // the overlay and screen pictures, the stage, the message text and window.
    virtual void clearForWindEnd() = 0;
    // Empties the background and standing-picture caches (`.exec`).
    virtual void emptyPictureCaches() = 0;
    // Finishes the background and foreground rotations (a click does).
    virtual void finishRotations() = 0;
    // One pass of the camera wait: `finishNow` ends the running scroll or
    // shake at once (skipping). True while a camera mode still runs.
    virtual bool cameraPass(bool finishNow) = 0;
    // Whether the background (0) or foreground (1) rotation animation runs.
    virtual bool rotationRunning(int which) = 0;
    // One pass of a running stage transition; `finishNow` completes it at
    // once (a click, skipping). True while it still runs; false once the new
    // stage is on screen (at once in a game without transitions).
    virtual bool transitionPass(bool finishNow) = 0;
    // Whether sequence animation `number` runs (-1: any of them).
    virtual bool animationRunning(int number) = 0;
    // Once per main-loop pass while the game is current, before the
    // interpreter's step (picture animations advance here).
    virtual void eachPass() = 0;
};

} // namespace quilla
