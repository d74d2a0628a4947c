#pragma once

#include "platform/Events.h"
#include "platform/GamepadMapping.h"

#include <SDL.h>

#include <deque>
#include <map>
#include <optional>
#include <set>

namespace quilla::platform::sdl {

// Game controllers through SDL's game-controller API. Pads are opened as
// they are plugged in (SDL announces those already present the same way) and
// closed as they leave; their buttons become the engine's events through
// GamepadMapping, so a pad does what the keys and the wheel already do.
class SdlGamepad {
  public:
    SdlGamepad() = default;
    ~SdlGamepad();
    SdlGamepad(const SdlGamepad&) = delete;
    SdlGamepad& operator=(const SdlGamepad&) = delete;

    // Starts or stops SDL's controller subsystem; stopped, no pad is open
    // and no controller event reaches the engine.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

    // True for the SDL events that belong to the pads.
    static bool handles(const SDL_Event& sdl);
    // Takes one of those events: appends the engine events it gives to
    // `out` (a removed pad lets go of the buttons it held) and reports
    // whether it gave any. `pointerX`, `pointerY`: the pointer in the
    // picture.
    bool translate(const SDL_Event& sdl, int pointerX, int pointerY, std::deque<InputEvent>& out);

    // A D-pad direction held repeats like a held arrow key: a first repeat
    // after kRepeatDelay milliseconds, then one every kRepeatInterval. Gives
    // the repeat due at `nowMs` (SDL's tick count), if any.
    static constexpr Uint32 kRepeatDelay = 400;
    static constexpr Uint32 kRepeatInterval = 100;
    bool repeat(Uint32 nowMs, std::deque<InputEvent>& out);
    // When the next repeat is due (SDL's tick count), if a direction is held.
    std::optional<Uint32> repeatDueMs() const {
        return repeating_ ? std::optional<Uint32>(repeating_->dueMs) : std::nullopt;
    }

    // Whether a button that stands for `virtualKey` is held on an open pad.
    bool holds(int virtualKey) const;

    // How many pads are open.
    int openCount() const { return static_cast<int>(pads_.size()); }

  private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        std::set<GamepadButton> held;
    };

    void open(int deviceIndex);
    void close(SDL_JoystickID id, int pointerX, int pointerY, std::deque<InputEvent>& out);
    void closeAll();

    bool enabled_ = false;
    std::map<SDL_JoystickID, Pad> pads_;
    // The D-pad direction pressed last, while it is held, and when it
    // repeats next.
    struct Repeating {
        SDL_JoystickID pad;
        GamepadButton button;
        Uint32 dueMs;
    };
    std::optional<Repeating> repeating_;
};

// The program's button for an SDL controller button; none for the buttons
// it has no use for (the guide button, the sticks' clicks, paddles).
std::optional<GamepadButton> gamepadButtonOf(Uint8 sdlButton);

} // namespace quilla::platform::sdl
