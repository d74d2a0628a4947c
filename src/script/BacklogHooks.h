#pragma once

namespace quilla {

// How the backlog view was asked for: from a page wait (with the number of
// pages of the message already shown), from the end wait, or from a choice.
struct BacklogOpening {
    int pagesShown = 0; // above 0: opened in a page wait
    bool fromChoice = false;
    int steps = -1; // the steps asked for with the request
};

// The backlog view as the interpreter drives it through its states 11 to 13
// and the game scene feeds it the player's input. The text subsystem
// implements it; a game without a message window has none.
class BacklogHooks {
  public:
    virtual ~BacklogHooks() = default;

    // Whether there is anything to look back at.
    virtual bool empty() const = 0;
    // Opens the view (the newest entry, then the steps asked for). False,
    // with nothing changed, when there is nothing to show.
    [[nodiscard]] virtual bool open(const BacklogOpening& how) = 0;
    // One pass of the open view: the pending moves, the drawing, the voice
    // replay. False once the view asks to close.
    [[nodiscard]] virtual bool pass() = 0;
    // Closes the view: the live state comes back and the message on screen
    // goes on where it stood.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // --- input while open ---
    // Steps through the entries (+ forward, - back).
    virtual void step(int amount) = 0;
    // To the oldest entry (0) or the newest (-1).
    virtual void jump(int index) = 0;
    // Plays the current message's voice again.
    virtual void replayVoice() = 0;
    // Asks the view to close.
    virtual void requestClose() = 0;
    // Asks whether to go back to the moment the entry shown began (R).
    virtual void requestReturn() = 0;
    // A left press on the screen: the gauge's zones, or the message under it.
    virtual void press(int x, int y) = 0;
    virtual void release() = 0;
    // The pointer moved; true when a drag of the knob took it.
    virtual bool pointerMoved(int x, int y) = 0;
};

} // namespace quilla
