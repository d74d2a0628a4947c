// The backlog view on a long history, played in the program's own assembly:
// one step back through a backlog of 10,000 entries (the entry's stage,
// panel and text drawn again), beside one rebuild of the stage in the same
// run. A step should stay well under a tenth of a 10-ms tick.
#include "app/GameWorld.h"
#include "app/HeadlessRunner.h"
#include "app/Program.h"
#include "core/SceneManager.h"
#include "media/archive/KeyTable.h"
#include "media/archive/PazWriter.h"
#include "media/picture/PngCodec.h"
#include "platform/Events.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "stage/Stage.h"
#include "text/BacklogView.h"
#include "util/Trace.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace quilla;
namespace fs = std::filesystem;

namespace {

// Pixels are written through row32 one row at a time, so the fill does not depend on how far apart
// the rows lie in memory.
Surface solid(int width, int height, std::uint32_t argb) {
    Surface s;
    (void)s.Create(width, height, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = argb;
    return s;
}

// A game of two backgrounds and a panel, with a backlog of `entries`
// messages, half of them on another background, and the view open.
struct BacklogGame {
    fs::path dir;
    // The order of these members matters: the program and the runner are built with references to
    // the platform, timer and trace, and members are destroyed in reverse order, so both users go
    // before what they use.
    Trace trace;
    platform::HeadlessPlatform platform;
    platform::VirtualTimerDevice timer;
    std::unique_ptr<Program> program;
    std::unique_ptr<HeadlessRunner> runner;
    // Borrowed from the running scene's runtime, not owned, and null when the constructor gave up
    // early.
    GameWorld* world = nullptr;
    // Set on the constructor's last line, so each early return leaves it false. The benchmarks
    // must test it before they touch world.
    bool ready = false;

    explicit BacklogGame(int entries) {
        // The process id keeps two running benchmark processes apart. Games within one process
        // share the path, so one must be destroyed before the next is built.
        dir = fs::temp_directory_path() / ("quilla-bench-backlog-" + std::to_string(::getpid()));
        fs::create_directories(dir / "loose" / "scr");
        fs::create_directories(dir / "loose" / "bg");
        fs::create_directories(dir / "loose" / "sys");
        const auto keys = KeyTable::embedded();
        if (!keys) return;
        // Each archive gets just a one-byte placeholder. The script and the pictures used here are
        // written to the loose directory instead.
        for (const char* base : {"scr", "bg", "st", "sys", "bgm", "voice", "se", "mov"}) {
            auto writer = PazWriter::forArchive(*keys, base, 7);
            if (!writer || !writer->add("placeholder.txt", "x") ||
                !writer->writeTo(dir / (std::string(base) + ".paz")))
                return;
        }
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, well before the program starts.
        std::ofstream(dir / "loose" / "scr" / "bench.sc")
            << ".stage * a.png 0 0\n.panel 1\n.message 1 * * first\n.wait 100000000\n";
        // The backgrounds are fully opaque (alpha 0xFF), while the panel has alpha 0xC0, 192 of
        // 255, and so is about three quarters opaque.
        if (!SaveAsPng(solid(800, 600, 0xFF203040u), dir / "loose" / "bg" / "a.png") ||
            !SaveAsPng(solid(800, 600, 0xFF405060u), dir / "loose" / "bg" / "b.png") ||
            !SaveAsPng(solid(800, 200, 0xC0101010u), dir / "loose" / "sys" / "msgPanel.png"))
            return;
        ProgramOptions options;
        options.gameDirectory = dir;
        options.looseDirectory = dir / "loose";
        options.startScript = "bench.sc";
        program = std::make_unique<Program>(platform, timer, trace, options);
        runner = std::make_unique<HeadlessRunner>(platform, timer,
                                                  std::vector<platform::InputAction>{}, 0);
        if (!program->start()) return;
        // The scene is looked up only after these passes, and every step of the lookup is checked,
        // since run may have stopped early.
        run(300);
        auto* scene = dynamic_cast<GameScene*>(program->scenes().current());
        if (!scene || !scene->runtime()) return;
        world = dynamic_cast<GameWorld*>(&scene->runtime()->hooks());
        if (!world || !world->aids().backlog()) return;
        Backlog& backlog = *world->aids().backlog();
        SaveStateRecord a, b;
        a.setPanel(1, "msgPanel.png");
        a.bgName = "a.png";
        // Copied after the panel is set, so the two records share it and differ only in their
        // background.
        b = a;
        b.bgName = "b.png";
        // Even entries take a and odd ones b, so neighbours always differ in background and a
        // single step back has to change it. The number passed follows the script's own message 1:
        // it runs from 2 to 10,001 for 10,000 entries.
        for (int i = 0; i < entries; ++i)
            backlog.add("", "Mika", "A line of the history, long enough to wrap a little further "
                                    "than one line of the message window would hold.",
                        i + 2, 0, i % 2 ? b : a);
        // The view is opened through the scene's key handler, after the history is filled, and
        // isOpen confirms it once five passes have run.
        scene->onKeyDown(platform::vk::Up);
        run(5);
        ready = world->aids().view()->isOpen();
    }

    // The program is shut down before its directory is removed; it is null if the constructor
    // returned early. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    ~BacklogGame() {
        if (program) program->shutdown();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Stops quietly as soon as the runner or the program declines to go on; callers learn of it
    // from the state they check afterwards.
    void run(int passes) {
        for (int i = 0; i < passes; ++i)
            if (!runner->beforePass(*program) || !program->pass()) return;
    }
};

void BM_BacklogStepOf10000(benchmark::State& state) {
    // Building the game and its history happens before the timed loop, so it does not count
    // towards the step.
    BacklogGame game(10000);
    if (!game.ready) {
        state.SkipWithError("the game did not start");
        return;
    }
    BacklogView& view = *game.world->aids().view();
    int direction = -1;
    // The turn is made before the step is taken: steps 1 to 99 go back, 100 to 199 forward, 200 to
    // 299 back again.
    int steps = 0;
    for (auto _ : state) {
        // Back through 100 entries, then forward through them again.
        if (++steps % 100 == 0) direction = -direction;
        view.step(direction);
        benchmark::DoNotOptimize(view.pass());
    }
}
BENCHMARK(BM_BacklogStepOf10000)->Unit(benchmark::kMicrosecond);

void BM_BacklogAnchorStageRebuild(benchmark::State& state) {
    // Ten entries are enough, because the loop calls the stage directly and never goes through the
    // backlog view.
    BacklogGame game(10);
    if (!game.ready) {
        state.SkipWithError("the game did not start");
        return;
    }
    Stage& stage = *game.world->stageGame().stage();
    for (auto _ : state)
        stage.rebuildStage(StageShow::Immediate);
}
BENCHMARK(BM_BacklogAnchorStageRebuild)->Unit(benchmark::kMicrosecond);

} // namespace
