#pragma once

#include "platform/Events.h"

#include <optional>
#include <string_view>

namespace quilla::platform {

// The buttons of a game controller the program gives a meaning, named as on
// a common pad (Xbox layout: A below, B right, X left, Y above).
enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};

// What pressing or releasing a pad button means, as the events the keyboard
// and mouse would give for the same action, so that every screen already
// understands it: A is Enter, B is Esc, the D-pad the arrow keys (moving the
// focus through widget groups), Y Page Up (the backlog), X Alt+H (hide the
// message panel), L1 a wheel notch up (one backlog step), R1 Ctrl (skip
// while held), Start the Apps key (the context menu, which holds the
// configuration and the game's commands) and Back Alt+A (auto play).
// `pointerX`, `pointerY` is where the pointer is, for the wheel. None when
// the change means nothing (the release of L1: a wheel notch has no release).
std::optional<InputEvent> gamepadEvent(GamepadButton button, bool pressed, int pointerX,
                                       int pointerY);

// The virtual key a button holds down while held (Ctrl for R1), or 0 for L1
// (a wheel notch) and for X and Back (Alt chords, which are commands).
int gamepadKey(GamepadButton button);

// The button named "a", "b", "x", "y", "back", "start", "l1", "r1", "up",
// "down", "left" or "right" (any case), for input scripts. False for any
// other name.
bool gamepadButtonFromName(std::string_view name, GamepadButton& button);

} // namespace quilla::platform
