#pragma once

// What the fuzzers that play the whole game share. The game's files (its
// archives, made once by quilla-demo) are the same for every input, and so
// are the pictures decoded from them; all else is made anew for each input,
// so no input's variables, scenes, clock, settings or saves change how the
// next one plays.

#include "app/Program.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/InputScript.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "util/Trace.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace quilla::fuzzing {

// The game directory (QUILLA_FUZZ_GAME) and a scratch directory of this
// process, found and made on the first call. `target` names the fuzzer in
// the message that stops the process when the game is not set.
struct FuzzPlaces {
    std::filesystem::path game;
    std::filesystem::path scratch;
};
const FuzzPlaces& fuzzPlaces(const char* target);

// One input's program on the virtual clock, with an emptied save directory
// under the scratch directory. A pass that finds nothing to do rests as the
// real program's does: the ticks until something is due go by without
// passes (the sound is still mixed tick by tick), unless an input action
// falls due first. The run is thereby the real program's, only without the
// passes that would have found nothing to do.
class FreshGame {
  public:
    // `options` need not name the save directory. `report`: the start-up
    // writes the environment report; otherwise Shift is held at the start,
    // the player's way to skip it, and let go at the first pass.
    FreshGame(ProgramOptions options, bool report);
    ~FreshGame();
    FreshGame(const FreshGame&) = delete;
    FreshGame& operator=(const FreshGame&) = delete;

    // The program's start-up. False when it did not start.
    [[nodiscard]] bool start();
    // Plays until tick `until` (above 0), until `stop` says so after a pass
    // or until the program ends, handing `actions` (ordered by tick, ticks
    // of this program's clock) over at their ticks. False once the program
    // has ended.
    bool play(std::vector<platform::InputAction> actions, std::uint32_t until,
              const std::function<bool(Program&)>& stop = {});

    // A slower machine: at least `ticks` ticks (1 or more) go by from one
    // pass to the next, as when a pass takes that long to draw, and input
    // that comes meanwhile waits for the next pass. The program must cope:
    // fades and effects jump ahead by several ticks at a time.
    void setPace(std::uint32_t ticks) { pace_ = ticks > 0 ? ticks : 1; }

    Program& program() { return program_; }
    bool running() const { return running_; }

  private:
    Trace trace_;
    platform::HeadlessPlatform platform_;
    platform::VirtualTimerDevice timer_;
    Program program_;
    bool running_ = false;
    std::uint32_t pace_ = 1;
};

} // namespace quilla::fuzzing
