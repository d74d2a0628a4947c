#pragma once

#include "app/Program.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/InputScript.h"
#include "platform/headless/MonkeyInput.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "media/sound/WavWriter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quilla {

// Drives a Program headless: before each main-loop pass it hands the input
// actions that are due to the platform, then advances the virtual clock by
// one tick. The run ends at `untilTick` (0: no limit) or when the program ends.
class HeadlessRunner final : public Program::PassHook {
public:
    HeadlessRunner(platform::HeadlessPlatform& platform, platform::VirtualTimerDevice& timer,
                   std::vector<platform::InputAction> actions, std::uint32_t untilTick)
        : platform_(platform), timer_(timer), actions_(std::move(actions)), until_(untilTick) {}

    // Appends the mixed sound of every tick to a WAV file written at the end.
    void setAudioOutput(std::string file) { audioFile_ = std::move(file); }
    // Writes the WAV file. False when it could not be written.
    [[nodiscard]] bool finish();

    // Writes a PNG of the composed screen into `dir` every `ticks` ticks.
    void setFrames(std::string dir, std::uint32_t ticks) {
        framesDir_ = std::move(dir);
        framesEvery_ = ticks;
    }

    // After the scripted actions, `events` random ones drawn from `monkey`
    // (a batch at a time, so a long run holds little). The stream goes on
    // where it stopped when the next run is given the same MonkeyInput.
    void setMonkey(platform::MonkeyInput& monkey, std::uint64_t events) {
        monkey_ = &monkey;
        monkeyLeft_ = events;
    }
    // The random events handed to the program so far.
    std::uint64_t monkeyDelivered() const { return monkeyDelivered_; }

    bool beforePass(Program& program) override;

    // Hands one action to the program now, whatever its tick (a driver that
    // decides its input as the game goes, such as the explorer).
    void perform(const platform::InputAction& action, Program& program) { deliver(action, program); }

private:
    void deliver(const platform::InputAction& action, Program& program);
    bool capture(Program& program, const std::string& file);

    platform::HeadlessPlatform& platform_;
    platform::VirtualTimerDevice& timer_;
    std::vector<platform::InputAction> actions_;
    std::size_t nextAction_ = 0;
    std::uint32_t until_;
    std::string framesDir_;
    std::string audioFile_;
    std::unique_ptr<WavWriter> wav_;
    std::uint32_t framesEvery_ = 0;
    platform::MonkeyInput* monkey_ = nullptr;
    std::uint64_t monkeyLeft_ = 0;
    std::uint64_t monkeyDelivered_ = 0;
    bool playingMonkey_ = false; // the actions are a monkey batch
    // The tick the last random event was handed over; the run ends a second
    // later, so a long monkey run spends its time on events, not idling.
    std::optional<std::uint32_t> monkeySpentAt_;
};

} // namespace quilla
