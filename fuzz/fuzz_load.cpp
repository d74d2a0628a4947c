// A save body from an untrusted source, loaded through the game's real load
// path: the input is the text behind a valid header (the variables block,
// with the "!" record, and the backlog block), the game scene of a running
// headless program loads it and plays on for a while. The game is the demo:
// set QUILLA_FUZZ_GAME to a directory made by quilla-demo.

#include "app/HeadlessRunner.h"
#include "app/Program.h"
#include "core/SceneManager.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "save/SaveFile.h"
#include "script/GameScene.h"
#include "util/Trace.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

using namespace quilla;
namespace fs = std::filesystem;

namespace {

// One program for the whole run, started again whenever the game it plays
// has ended (a loaded save may chain to the end of a route).
struct Player {
    Player() : save(fs::temp_directory_path() / ("fuzz_load_" + std::to_string(::getpid()))) {
        fs::create_directories(save);
    }

    fs::path save;
    Trace trace;
    platform::HeadlessPlatform platform;
    platform::VirtualTimerDevice timer;
    std::unique_ptr<Program> program;
    std::unique_ptr<HeadlessRunner> runner;

    GameScene* game() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (program) {
                if (auto* scene = dynamic_cast<GameScene*>(program->scenes().current()))
                    return scene;
                program->shutdown();
                program.reset();
            }
            start();
        }
        return nullptr;
    }

    void start() {
        const char* game = std::getenv("QUILLA_FUZZ_GAME");
        if (!game || !*game) {
            std::fputs("fuzz_load: set QUILLA_FUZZ_GAME to a game directory made by quilla-demo\n",
                       stderr);
            std::abort();
        }
        ProgramOptions options;
        options.gameDirectory = game;
        options.saveDirectory = save;
        options.startScript = "lirra.sc";
        runner.reset();
        program = std::make_unique<Program>(platform, timer, trace, options);
        runner = std::make_unique<HeadlessRunner>(platform, timer,
                                                  std::vector<platform::InputAction>{}, 0);
        if (!program->start()) program.reset();
        passes(20);
    }

    // Passes with a click on the text every 50, so messages move on.
    void passes(int count) {
        platform::InputAction click;
        click.verb = platform::InputAction::Verb::Advance;
        for (int i = 0; program && i < count; ++i) {
            if (i % 50 == 49) runner->perform(click, *program);
            if (!runner->beforePass(*program) || !program->pass()) {
                program->shutdown();
                program.reset();
            }
        }
    }
};

Player& thePlayer() {
    static Player player;
    return player;
}

} // namespace

// The program starts before the first input: the font library's caches,
// made once for the process, are then not taken for a leak of that input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)thePlayer().game();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Player& player = thePlayer();
    GameScene* scene = player.game();
    if (!scene) return 0;
    const fs::path file = saveFilePath(player.save, 42);
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (!writeSave(file, {}, SaveHeader{"fuzz", 1}, body, nullptr)) return 0;
    (void)scene->loadFromFile(file.string());
    // Play on, so the loaded state is drawn, sounded and carried on.
    player.passes(200);
    return 0;
}
