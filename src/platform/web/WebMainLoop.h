#pragma once

#include <functional>

namespace quilla::platform::web {

// Calls `frame` from the browser's frame callback (requestAnimationFrame)
// until it returns false. Returns to the browser at once, leaving the
// caller's stack as it is, so that what the caller made lives on while the
// page runs the frames.
void runFrameLoop(std::function<bool()> frame);

} // namespace quilla::platform::web
