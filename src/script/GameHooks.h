#pragma once

#include <cstdint>
#include <string_view>

namespace quilla {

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
    // Whether the player hid the message panel (Ctrl then does not skip).
    virtual bool messageHidden() { return false; }
    // Shows a message's text (the window takes it from here).
    virtual void showMessage(int number, std::string_view voice, std::string_view speaker,
                             std::string_view text, bool read) {}
    // The page in the end wait was advanced.
    virtual void pageDone() {}
    // Animates the page-wait mark while a click is awaited.
    virtual void animateWaitMark(std::uint32_t now) {}

    // --- stage ---
    virtual void clearCutins() {}
    // What `.end` and `.chain` clear when the system variable "Wind" is set:
    // the overlay and screen pictures, the stage, the message text and window.
    virtual void clearForWindEnd() {}
    // Empties the background and standing-picture caches (`.exec`).
    virtual void emptyPictureCaches() {}
    // Finishes the background and foreground rotations (a click does).
    virtual void finishRotations() {}
    // Whether sequence animation `number` runs (-1: any of them).
    virtual bool animationRunning(int number) { return false; }
};

} // namespace quilla
