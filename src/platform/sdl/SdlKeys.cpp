/*
 * Translates SDL keycodes to virtual-key numbers and back. Letters, digits and function keys are
 * consecutive runs converted by offset; other keys are looked up in one table that both directions
 * search from the top, so its order decides which SDL key comes back.
 */
#include "platform/sdl/SdlKeys.h"

#include "platform/Events.h"

namespace quilla::platform::sdl {

namespace {

struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};

// Keys outside the letter, digit and function-key runs. Where two SDL keys
// give one virtual key (left and right Shift), the first is the one used
// for the way back.
constexpr KeyPair keyPairs[] = {
    {SDLK_BACKSPACE, vk::Back},  {SDLK_TAB, vk::Tab},          {SDLK_RETURN, vk::Return},
    {SDLK_KP_ENTER, vk::Return}, {SDLK_LSHIFT, vk::Shift},     {SDLK_RSHIFT, vk::Shift},
    {SDLK_LCTRL, vk::Control},   {SDLK_RCTRL, vk::Control},    {SDLK_LALT, vk::Menu},
    {SDLK_RALT, vk::Menu},       {SDLK_ESCAPE, vk::Escape},    {SDLK_SPACE, vk::Space},
    {SDLK_PAGEUP, vk::Prior},    {SDLK_PAGEDOWN, vk::Next},    {SDLK_END, vk::End},
    {SDLK_HOME, vk::Home},       {SDLK_LEFT, vk::Left},        {SDLK_UP, vk::Up},
    {SDLK_RIGHT, vk::Right},     {SDLK_DOWN, vk::Down},        {SDLK_INSERT, 45},
    {SDLK_DELETE, vk::Delete},   {SDLK_APPLICATION, vk::Apps}, {SDLK_MENU, vk::Apps},
};

// The run must stop at F12: SDL's codes for F13 onwards do not follow on from it.
constexpr int functionKeys = 12;

} // namespace

int virtualKeyOf(SDL_Keycode key) {
    // SDL's letter codes are lowercase and virtual keys uppercase: SDLK_c is 2 past SDLK_a and
    // gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key < SDLK_F1 + functionKeys) return vk::F1 + (key - SDLK_F1);
    for (const auto& pair : keyPairs)
        if (pair.sdl == key) return pair.vk;
    return 0;
}

SDL_Keycode sdlKeyOf(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return SDLK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return SDLK_0 + (virtualKey - '0');
    if (virtualKey >= vk::F1 && virtualKey < vk::F1 + functionKeys)
        return SDLK_F1 + (virtualKey - vk::F1);
    // The first match wins, so vk::Return gives SDLK_RETURN and not the keypad's Enter.
    for (const auto& pair : keyPairs)
        if (pair.vk == virtualKey) return pair.sdl;
    return SDLK_UNKNOWN;
}

} // namespace quilla::platform::sdl
