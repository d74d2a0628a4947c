/*
 * Translates controller buttons into key and wheel events through one constant table, which the
 * public functions search from the top. Two look a button up by its enum value, the third by its
 * script name. Nothing is remembered between calls, so the caller supplies the pointer position
 * and whether the button went down or up.
 */
#include "platform/GamepadMapping.h"

#include <cctype>
#include <string>

namespace quilla::platform {

namespace {

struct ButtonMeaning {
    GamepadButton button;
    std::string_view name;
    int key;  // the key it presses, 0 for the wheel
    bool alt; // pressed with Alt: one of the window's accelerators
};

// Names must be lower case here, because gamepadButtonFromName folds only its input before
// comparing.
constexpr ButtonMeaning kMeanings[] = {
    {GamepadButton::A, "a", vk::Return, false},
    {GamepadButton::B, "b", vk::Escape, false},
    {GamepadButton::X, "x", vk::letter('H'), true},
    {GamepadButton::Y, "y", vk::Prior, false},
    {GamepadButton::Back, "back", vk::letter('A'), true},
    {GamepadButton::Start, "start", vk::Apps, false},
    {GamepadButton::LeftShoulder, "l1", 0, false},
    {GamepadButton::RightShoulder, "r1", vk::Control, false},
    {GamepadButton::DpadUp, "up", vk::Up, false},
    {GamepadButton::DpadDown, "down", vk::Down, false},
    {GamepadButton::DpadLeft, "left", vk::Left, false},
    {GamepadButton::DpadRight, "right", vk::Right, false},
};

const ButtonMeaning* meaningOf(GamepadButton button) {
    for (const auto& meaning : kMeanings)
        if (meaning.button == button) return &meaning;
    return nullptr;
}

} // namespace

std::optional<InputEvent> gamepadEvent(GamepadButton button, bool pressed, int pointerX,
                                       int pointerY) {
    const ButtonMeaning* meaning = meaningOf(button);
    if (!meaning) return std::nullopt;
    InputEvent event;
    event.x = pointerX;
    event.y = pointerY;
    if (meaning->key == 0) {
        // One notch away from the player, on the press.
        if (!pressed) return std::nullopt;
        event.type = InputEvent::Type::Wheel;
        event.wheelDelta = 120;
        return event;
    }
    event.type = pressed ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    event.key = meaning->key;
    // Alt stays set on the release too: X gives H with Alt down, then H with Alt up.
    event.alt = meaning->alt;
    event.gamepad = true;
    // Ctrl held is itself the modifier it reports, as the keyboard does.
    event.ctrl = meaning->key == vk::Control && pressed;
    return event;
}

int gamepadKey(GamepadButton button) {
    const ButtonMeaning* meaning = meaningOf(button);
    // L1 needs no test of its own, since its row already holds key 0.
    return meaning && !meaning->alt ? meaning->key : 0;
}

bool gamepadButtonFromName(std::string_view name, GamepadButton& button) {
    std::string lower(name);
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // a signed char can hold.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& meaning : kMeanings) {
        if (meaning.name == lower) {
            // Written only on a match, so an unknown name leaves the caller's value as it was.
            button = meaning.button;
            return true;
        }
    }
    return false;
}

} // namespace quilla::platform
