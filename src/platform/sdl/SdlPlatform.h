#pragma once

#include "platform/AudioOutput.h"
#include "platform/Platform.h"

#include <memory>

namespace quilla::platform {

class FrameTimeLog;

// The program's platform: an SDL window with letterboxed presentation, SDL
// input, message boxes and URL opening. Null when SDL's video cannot be
// started (no display). Every picture shown in the window is written to
// `frameTimes` when given (it must outlive the platform).
std::unique_ptr<Platform> createSdlPlatform(FrameTimeLog* frameTimes = nullptr);

// The SDL sound device (44100 Hz, 16-bit signed, stereo), pulling from the
// engine's mixer on SDL's audio thread.
std::unique_ptr<AudioOutput> createSdlAudioOutput();

} // namespace quilla::platform
