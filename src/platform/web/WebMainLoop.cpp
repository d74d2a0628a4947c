#include "platform/web/WebMainLoop.h"

#include <emscripten.h>

#include <memory>

namespace quilla::platform::web {

namespace {

void runFrame(void* arg) {
    auto* frame = static_cast<std::function<bool()>*>(arg);
    if ((*frame)()) return;
    emscripten_cancel_main_loop();
    // The page says the game is over; the last picture stays on the canvas.
    EM_ASM({
        if (Module['onGameEnded']) Module['onGameEnded']();
    });
}

} // namespace

void runFrameLoop(std::function<bool()> frame) {
    // Kept for the life of the page: the browser calls it until it ends.
    auto* kept = new std::function<bool()>(std::move(frame));
    // 0 frames a second: the browser's own frame rate.
    emscripten_set_main_loop_arg(&runFrame, kept, 0, 1);
}

} // namespace quilla::platform::web
