#pragma once

#include <SDL.h>

namespace quilla::platform::sdl {

// The Windows virtual-key number the engine uses for an SDL key, or 0 for a
// key the engine has no use for.
int virtualKeyOf(SDL_Keycode key);

// The SDL key for a virtual-key number, or SDLK_UNKNOWN.
SDL_Keycode sdlKeyOf(int virtualKey);

} // namespace quilla::platform::sdl
