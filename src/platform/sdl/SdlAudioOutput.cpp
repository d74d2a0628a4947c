#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace quilla::platform {

namespace {

// Frames per callback: about 23 ms at 44100 Hz, short enough that fades and
// new sounds start promptly, long enough not to starve on a busy machine.
constexpr Uint16 callbackFrames = 1024;

class SdlAudioOutput final : public AudioOutput {
  public:
    ~SdlAudioOutput() override { close(); }

    bool open(Pull pull) override {
        if (device_ != 0) close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: %s\n", SDL_GetError());
            return false;
        }
        pull_ = std::move(pull);
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = channels;
        want.samples = callbackFrames;
        want.callback = &SdlAudioOutput::fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device really
        // takes, so the mixer always produces this one format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            std::fprintf(stderr, "audio: %s\n", SDL_GetError());
            pull_ = nullptr;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void close() override {
        if (device_ == 0) return;
        // Closing waits for a running callback, so the pull function is not
        // in use once this returns.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        pull_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool isOpen() const override { return device_ != 0; }

    bool pullsOnOwnThread() const override {
#ifdef __EMSCRIPTEN__
        return false;
#else
        return true;
#endif
    }

  private:
    static void SDLCALL fill(void* self, Uint8* stream, int bytes) {
        auto* out = static_cast<SdlAudioOutput*>(self);
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
        int frames = bytes / static_cast<int>(sizeof(std::int16_t) * channels);
        if (out->pull_ && frames > 0) out->pull_(reinterpret_cast<std::int16_t*>(stream), frames);
    }

    SDL_AudioDeviceID device_ = 0;
    Pull pull_;
};

} // namespace

std::unique_ptr<AudioOutput> createSdlAudioOutput() {
    return std::make_unique<SdlAudioOutput>();
}

} // namespace quilla::platform
