/*
 * Turns SDL's controller events into engine events and remembers which buttons each open pad
 * holds. Device events add and remove entries in pads_, and translate passes on only button
 * changes that differ from the held set, with gamepadEvent supplying the engine event. The latest
 * D-pad press is kept in repeating_, which repeat must be polled for, since SDL sends no event
 * when a repeat falls due. Nothing is translated until setEnabled(true) has succeeded.
 */
#include "platform/sdl/SdlGamepad.h"

#include <cstdio>

namespace quilla::platform::sdl {

std::optional<GamepadButton> gamepadButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        return GamepadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return GamepadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
        return GamepadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return GamepadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
        return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return GamepadButton::DpadRight;
    default:
        return std::nullopt;
    }
}

namespace {

bool isDirection(GamepadButton button) {
    return button == GamepadButton::DpadUp || button == GamepadButton::DpadDown ||
           button == GamepadButton::DpadLeft || button == GamepadButton::DpadRight;
}

} // namespace

SdlGamepad::~SdlGamepad() {
    setEnabled(false);
}

// The early return pairs each successful subsystem start with one stop, so the destructor may call
// this after an explicit switch-off. A failed start leaves enabled_ false, and a later call tries
// again.
void SdlGamepad::setEnabled(bool on) {
    if (on == enabled_) return;
    if (on) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            std::fprintf(stderr, "game controllers: %s\n", SDL_GetError());
            return;
        }
        enabled_ = true;
        return;
    }
    // The pads are closed while the subsystem that owns their handles is still running.
    closeAll();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    enabled_ = false;
}

// Axis motion and remapping are claimed too, although translate has no case for them: they end
// there without giving an event.
bool SdlGamepad::handles(const SDL_Event& sdl) {
    switch (sdl.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        return true;
    default:
        return false;
    }
}

bool SdlGamepad::translate(const SDL_Event& sdl, int pointerX, int pointerY,
                           std::deque<InputEvent>& out) {
    if (!enabled_) return false;
    // The queue may already hold events, so the result compares sizes instead of testing for
    // empty.
    const std::size_t before = out.size();
    switch (sdl.type) {
    // For an added pad, which is a device index; for removal and buttons it is the instance id
    // that keys pads_.
    case SDL_CONTROLLERDEVICEADDED:
        open(sdl.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        close(sdl.cdevice.which, pointerX, pointerY, out);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        auto pad = pads_.find(sdl.cbutton.which);
        const auto button = gamepadButtonOf(sdl.cbutton.button);
        if (pad == pads_.end() || !button) break;
        const bool pressed = sdl.type == SDL_CONTROLLERBUTTONDOWN;
        // A press the pad already reported (or a release of a press this
        // program never saw, from before the pad was opened) means nothing.
        const bool wasHeld = pad->second.held.count(*button) != 0;
        if (pressed == wasHeld) break;
        if (pressed)
            pad->second.held.insert(*button);
        else
            pad->second.held.erase(*button);
        // A newer direction takes over the repeat: with Up held, pressing Down at tick 5000 makes
        // Down due at 5400. Letting go of Up then changes nothing, while letting go of Down ends
        // the repeat even if Up is still held.
        if (pressed && isDirection(*button))
            repeating_ = Repeating{pad->first, *button, sdl.cbutton.timestamp + kRepeatDelay};
        else if (!pressed && repeating_ && repeating_->pad == pad->first &&
                 repeating_->button == *button)
            repeating_.reset();
        if (auto event = gamepadEvent(*button, pressed, pointerX, pointerY))
            out.push_back(std::move(*event));
        break;
    }
    default:
        break;
    }
    return out.size() > before;
}

void SdlGamepad::open(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // Opening a pad twice would raise SDL's reference count, and the single close later would not
    // free it.
    if (id < 0 || pads_.count(id) != 0) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        std::fprintf(stderr, "game controller %d: %s\n", deviceIndex, SDL_GetError());
        return;
    }
    pads_[id].controller = controller;
}

void SdlGamepad::close(SDL_JoystickID id, int pointerX, int pointerY, std::deque<InputEvent>& out) {
    auto pad = pads_.find(id);
    if (pad == pads_.end()) return;
    // A pad pulled out with R1 held must not leave the game skipping.
    for (GamepadButton button : pad->second.held)
        if (auto event = gamepadEvent(button, false, pointerX, pointerY))
            out.push_back(std::move(*event));
    SDL_GameControllerClose(pad->second.controller);
    pads_.erase(pad);
    // The erase has invalidated the iterator, so the pad is recognised by its id.
    if (repeating_ && repeating_->pad == id) repeating_.reset();
}

void SdlGamepad::closeAll() {
    for (auto& [id, pad] : pads_)
        SDL_GameControllerClose(pad.controller);
    pads_.clear();
    repeating_.reset();
}

// The next repeat counts from the call, not from the missed time: due at 5400 but called at 5530,
// it gives one event and is next due at 5630. Across the wrap, dueMs 0xFFFFFFF0 and nowMs 0x10
// differ by 32, so the repeat is due.
bool SdlGamepad::repeat(Uint32 nowMs, std::deque<InputEvent>& out) {
    // Compared as a signed difference, so that the tick count wrapping
    // after 49 days changes nothing.
    if (!repeating_ || static_cast<Sint32>(nowMs - repeating_->dueMs) < 0) return false;
    auto event = gamepadEvent(repeating_->button, true, 0, 0);
    if (!event) return false;
    event->repeat = true;
    out.push_back(std::move(*event));
    // One repeat per call, however late: a slow pass does not bring a burst.
    repeating_->dueMs = nowMs + kRepeatInterval;
    return true;
}

// Looks through the held sets that translate maintains, so a key stays held until the last button
// standing for it, on whichever pad, is let go. 0 means no key and is never held.
bool SdlGamepad::holds(int virtualKey) const {
    if (virtualKey == 0) return false;
    for (const auto& [id, pad] : pads_)
        for (GamepadButton button : pad.held)
            if (gamepadKey(button) == virtualKey) return true;
    return false;
}

} // namespace quilla::platform::sdl
