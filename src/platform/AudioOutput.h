#pragma once

#include <cstdint>
#include <functional>

namespace quilla::platform {

// The sound device: 44100 Hz, 16-bit, stereo, pulling interleaved samples from
// the engine's mixer. The SDL backend pulls on its audio thread; the headless
// backend pulls when the virtual clock advances.
class AudioOutput {
public:
    // Fills `frames` stereo frames (2 x frames samples).
    using Pull = std::function<void(std::int16_t* samples, int frames)>;

    virtual ~AudioOutput() = default;
    // Opens the device and starts pulling. False when no device can be opened.
    [[nodiscard]] virtual bool open(Pull pull) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Whether the device pulls on a thread of its own, beside which sounds
    // may decode on threads of theirs. A browser's audio callback runs on the
    // page's one thread between frames: sounds then decode as they are
    // pulled.
    virtual bool pullsOnOwnThread() const = 0;
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;
};

} // namespace quilla::platform
