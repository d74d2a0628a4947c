#pragma once

#include <string>

namespace quilla::platform {

// Virtual-key codes the engine speaks, whatever the backend's own codes are.
namespace vk {
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Menu = 18; // Alt
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Prior = 33; // Page Up
constexpr int Next = 34;  // Page Down
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Delete = 46;
constexpr int Apps = 93;
constexpr int F1 = 112;
constexpr int F4 = 115;
constexpr int F9 = 120;
constexpr int F12 = 123;
constexpr int letter(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
} // namespace vk

enum class MouseButton { Left, Right, Middle };

// One event from the window, already translated into the engine's terms.
// Mouse coordinates are in the 800 x 600 picture whatever the window size;
// they may lie outside it when the pointer is over the letterbox.
struct InputEvent {
    enum class Type {
        MouseMove,
        ButtonDown,
        ButtonUp,
        DoubleClick,   // a second left press in quick succession
        Wheel,         // wheelDelta: 120 a notch, up positive
        KeyDown,       // key: virtual-key code; alt/ctrl/shift: modifiers held
        KeyUp,
        TextInput,     // text: UTF-8 from the keyboard or input method
        Activated,     // the window became the active window
        Deactivated,   // another window became active
        Minimised,
        Restored,
        Moved,         // x, y: the window's new position on the desktop
        Exposed,       // the window must be painted again
        CloseRequested,
        Quit,          // the platform wants the program to end now
    };

    Type type = Type::MouseMove;
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    int wheelDelta = 0;
    int key = 0;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    // A key-down the keyboard repeats while the key is held.
    bool repeat = false;
    // The key stands for a game controller's button.
    bool gamepad = false;
    std::string text;
};

} // namespace quilla::platform
