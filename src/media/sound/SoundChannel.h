#pragma once

#include "media/sound/LoopInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quilla {

class ChannelCore;
class TickSource;
class LevelMeter;
class MemoryEntry;
class SoundMixer;

// Where a channel decodes. The program decodes on one thread per channel
// and the device pulls on its own; headless runs decode on the pulling
// thread, just ahead of what each pull needs, so that two runs produce the
// same samples.
enum class Decoding { Threaded, Synchronous };

// Why a channel ended early.
enum SoundError : int {
    kSoundOk = 0,
    kSoundDecodeFailed = 2, // opening, decoding or seeking the sound failed
    kSoundNoMemory = 3,     // no work buffer or ring
    kSoundNoThread = 4,     // the decoding thread could not start
    kSoundBadHeader = 5,    // the Ogg headers gave no usable format
    kSoundNoDevice = 6,
};

// Channel states.
enum class SoundState : int { Stopped = 0, Playing = 1, FadingIn = 2, FadingOut = 3 };

// What every channel shares with the rest of the sound system.
struct SoundContext {
    SoundMixer& mixer;
    std::mutex& meterLock;
    const TickSource& clock;
    Decoding decoding = Decoding::Threaded;
    bool device = true;
};

// One streamed Ogg Vorbis sound: a decoding thread fills a ring that the
// mixer plays. The main thread controls it through fades, volume, pan and
// Stop; when the sound ends by itself the channel reports Finished() and the
// sound system reaps it.
class SoundChannel {
  public:
    enum class Looping { Once, Repeat };

    struct Params {
        std::shared_ptr<MemoryEntry> main;
        std::shared_ptr<MemoryEntry> second; // the loop that follows an intro
        LoopInfo mainLoop;
        LoopInfo secondLoop;
        Looping looping = Looping::Once;
        int volume = 100;
        int pan = 0;
        LevelMeter* meter = nullptr;
    };

    // Starts the sound; without a device or a main source the channel is
    // finished at once with its error code.
    SoundChannel(const SoundContext& context, Params params);
    // Stops the sound and waits (boundedly) for its thread.
    ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // Fade upwards to `target` (negative: 100) by `step` every `interval`
    // Game ticks; only while playing or fading out (true at once when
    // already fading in).
    bool FadeIn(int interval, int step, int target);
    // Fade downwards to `target` (negative: 0), then stop; only while playing
    // or fading in (true at once when already fading out).
    bool FadeOut(int interval, int step, int target);
    // Fade by 1 every `interval` ticks towards `target`, in whichever
    // direction is needed.
    void FadeTo(int target, int interval);
    // Jumps to the fade's target at once.
    void FinishFade();
    // Finishes any fade, halves the volume and stops the thread, waiting up to
    // 10 seconds; a thread that does not end in time is left to end by
    // itself, and keeps alive what it uses.
    void Stop();

    void SetVolume(int percent);
    void SetPan(int q);
    int Volume() const;
    int Pan() const;

    SoundState State() const;
    // Whether the decoding thread is still running after a Stop that it did
    // not answer in time. The channel must then be kept until it ends: the
    // thread still uses the sound system's meter lock and clock.
    bool DecoderRunning() const;
    bool Finished() const;
    int Error() const;
    // The decoder's sample position.
    std::int64_t Position() const;
    // Bytes handed to the ring so far.
    std::uint64_t TotalBytes() const;

    // Takes `meter` away from the channel (under the meter lock), so its
    // owner may free it while the sound plays on.
    void DetachMeter(const LevelMeter* meter);

    bool Notify() const { return notify_; }
    void SetNotify(bool on) { notify_ = on; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

  private:
    void start();

    SoundContext context_;
    std::shared_ptr<ChannelCore> core_;
    std::thread thread_;
    bool registered_ = false;
    bool abandoned_ = false;
    bool notify_ = true;
    std::string name_;
};

} // namespace quilla
