// A save body from an untrusted source, loaded through the game's real load
// path: the input is the text behind a valid header (the variables block,
// with the "!" record, and the backlog block). In a fresh program the game
// scene loads the save and plays on for a while. The game is the demo: set QUILLA_FUZZ_GAME to a
// directory made by quilla-demo (scripts/fuzz.sh does that).

#include "core/SceneManager.h"
#include "save/SaveFile.h"
#include "script/GameScene.h"
#include "support/FreshGame.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

using namespace quilla;

namespace fs = std::filesystem;

namespace {

constexpr const char* kWaiting = "waiting.sc";

// Loads `body` (none: only starts the game) and plays on.
void loadAndPlay(const std::string_view* body, bool report) {
    const fuzzing::FuzzPlaces& where = fuzzing::fuzzPlaces("fuzz_load");
    // The game the save is loaded into waits in a script of one line: the
    // save names the script it resumes, and the demo's first scene would
    // build a stage and a transition only for the load to replace them.
    const fs::path loose = where.scratch / "loose";
    if (!fs::exists(loose / "scr" / kWaiting)) {
        fs::create_directories(loose / "scr");
        std::ofstream(loose / "scr" / kWaiting, std::ios::binary) << ".wait 100000\n";
    }
    ProgramOptions options;
    options.gameDirectory = where.game;
    options.looseDirectory = loose;
    options.startScript = kWaiting;
    fuzzing::FreshGame game(std::move(options), report);
    Program& program = game.program();
    // The game scene is current after the first pass.
    if (!game.start() || !game.play({}, 2) || !body) return;
    auto* scene = dynamic_cast<GameScene*>(program.scenes().current());
    if (!scene) return;
    const auto file = saveFilePath(program.engine().saveDirectory, 42);
    if (!writeSave(file, {}, SaveHeader{"fuzz", 1}, *body, nullptr)) return;
    (void)scene->loadFromFile(file.string());
    // Play on, so the loaded state is drawn, sounded and carried on, with a
    // click on the text every 50 ticks so that messages move on.
    constexpr std::uint32_t kTicks = 200;
    const std::uint32_t now = program.clock().now();
    std::vector<platform::InputAction> clicks;
    for (std::uint32_t tick = 50; tick < kTicks; tick += 50) {
        platform::InputAction click;
        click.tick = now + tick;
        click.verb = platform::InputAction::Verb::Advance;
        clicks.push_back(click);
    }
    (void)game.play(std::move(clicks), now + kTicks);
}

} // namespace

// One start before the first input, with the environment report that every
// input then skips: the font library and its caches, made once for the
// process, are not taken for a leak of that input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    loadAndPlay(nullptr, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    loadAndPlay(&body, false);
    return 0;
}
