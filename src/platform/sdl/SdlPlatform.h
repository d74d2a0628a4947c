#pragma once

#include "platform/AudioOutput.h"
#include "platform/Platform.h"

#include <functional>
#include <memory>

namespace quilla::platform {

class FrameTimeLog;

// The program's platform: an SDL window with letterboxed presentation, SDL
// input, message boxes and URL opening. Null when SDL's video cannot be
// started (no display). Every picture shown in the window is written to
// `frameTimes` when given (it must outlive the platform).
std::unique_ptr<Platform> createSdlPlatform(FrameTimeLog* frameTimes = nullptr);

// Runs the main loop on the platform `createSdlPlatform` made: `pass` until
// it returns false, then `finish`. On the desktop a plain loop whose passes
// rest in the platform's waits. In the browser the page's frame callback
// runs the passes, a pass's rest being frames without passes until it is
// over or input comes; the call returns only to the browser, and the
// program lives on in the page.
void runSdlMainLoop(Platform& platform, const std::function<bool()>& pass,
                    const std::function<void()>& finish);

// The SDL sound device (44100 Hz, 16-bit signed, stereo), pulling from the
// engine's mixer on SDL's audio thread.
std::unique_ptr<AudioOutput> createSdlAudioOutput();

} // namespace quilla::platform
