// quilla-run: plays a game directory headless, on a virtual clock, from an
// input script, and writes a trace of what happened.
#include "app/HeadlessRunner.h"
#include "explore/Explorer.h"
#include "explore/Soak.h"

#include "util/AtomicFile.h"
#include "util/Trace.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// Turns the command line into one of four kinds of run, tried in this order: exploring every
// choice, soak plays, random monkey input, or one plain play driven by an input script. The first
// two hand a copy of the filled ProgramOptions to the explore code and print its report. The other
// two build a headless platform, a virtual timer and a Program themselves, and let a
// HeadlessRunner feed the actions in and drive the program. All options are read before any mode
// starts, so their order on the command line does not matter between modes. Exit code 2 is kept
// for usage errors, 1 for runs that went wrong.
void usage(std::FILE* out) {
    std::fputs(
        "usage: quilla-run GAME_DIR [options]\n"
        "Plays a game without a window, one virtual 10-ms tick per main-loop pass,\n"
        "as fast as the machine allows.\n"
        "\n"
        "  --save DIR       save directory (default: GAME_DIR/save, or\n"
        "                   $XDG_DATA_HOME/quilla/<game id>/save when the game's\n"
        "                   folder is read-only)\n"
        "  --input FILE     input script: one \"TICK verb args\" line per event, e.g.\n"
        "                     120 click 400 300    130 key Enter    140 wheel -120\n"
        "                     150 answer yes       160 text \"comment\"  200 shot a.png\n"
        "                   verbs: move press release click dclick rclick mclick X Y,\n"
        "                   wheel DELTA [X Y], key keydown keyup NAME (Enter, Esc,\n"
        "                   Space, Up, Ctrl+Shift+Alt+M, ...), answer yes|no|ok,\n"
        "                   text \"...\", activate, deactivate, close, shot FILE\n"
        "                   advance (a click on the message text), choose \"LABEL\"\n"
        "                   pad paddown padup BUTTON (a game controller: a b x y back\n"
        "                   start l1 r1 up down left right)\n"
        "  --until TICKS    stop after this many ticks (default: run until the end)\n"
        "  --trace FILE     write the trace (tab-separated, one event a line)\n"
        "  --script NAME[#LABEL]  start a game directly on that script\n"
        "  --seed N         random seed (default 1)\n"
        "  --soak N         play the game from the title to its end N times in this\n"
        "                   one process (reading on, choices in turn) and print the\n"
        "                   resident memory after each play; exit 1 when the last\n"
        "                   is more than 5% above the first play of the same path,\n"
        "                   or a play went wrong\n"
        "  --monkey N       after the input script, N random events (clicks, keys,\n"
        "                   wheel, accelerators, answers) from --seed, the program\n"
        "                   started again whenever the input ends it; prints how\n"
        "                   many were delivered (--until: ticks per start)\n"
        "  --loose DIR      read DIR/<archive>/<entry> (DIR/scr/test.sc) before the\n"
        "                   archives, as the files stand\n"
        "  --audio FILE     write the mixed sound as a 44100 Hz stereo WAV file\n"
        "  --frames DIR --every N  a PNG of the composed screen every N ticks\n"
        "  --text-out FILE  the text of every message as it is shown, UTF-8, appended\n"
        "                   to FILE (\"-\": standard output): \"SPEAKER: text\", further\n"
        "                   lines of a message indented by a tab\n"
        "\n"
        "usage: quilla-run GAME_DIR --explore [--script NAME[#LABEL]] [--max-paths N]\n"
        "                  [--until TICKS] [--save DIR] [--seed N]\n"
        "Plays the game through every combination of choices, breadth first, each\n"
        "path from the start (New Game, or --script) in a fresh program: it clicks\n"
        "the text on, clicks through waits that hold still, and takes the branch\n"
        "its path prescribes at each choice. Prints a table of the paths, the\n"
        "scripts and messages each reached, the messages and labels of the script\n"
        "archive that no path reached, and the paths that ended in an error, in a\n"
        "wait that never ends or at their tick limit.\n"
        "  --max-paths N    play at most N paths (default 64)\n"
        "  --until TICKS    ticks per path (default 60000)\n"
        "  --stuck TICKS    no progress for this long is a wait that never ends\n"
        "                   (default 3000)\n"
        "  --save DIR       copied into each path's own temporary save directory\n"
        "                   (the game's saves are never written)\n"
        "\n"
        "Exit code 0 when the run went through (with --explore: when every path\n"
        "ended without an error), 1 when the input could not be read (with\n"
        "--explore: when a path went wrong), 2 on a usage error.\n",
        out);
}

// Random input until `events` were delivered. A run that the input ends
// (a "yes" to the exit question) is followed by a new start of the program
// on the same save directory, the random stream going on where it stopped;
// each run stops at `until` ticks (0: no limit).
int runMonkey(const quilla::ProgramOptions& options, quilla::Trace& trace,
              std::vector<quilla::platform::InputAction> actions, std::uint32_t until,
              unsigned long long events) {
    using namespace quilla;
    // Lives outside the loop so that the next start continues the random stream. Built inside it,
    // each start would repeat the same events from the same seed.
    platform::MonkeyInput monkey(options.randomSeed);
    // Both are totals over all starts of the program, not figures for the current one.
    unsigned long long delivered = 0, ticks = 0;
    int runs = 0;
    while (delivered < events) {
        // Platform, timer and program are new on each pass, so nothing but the options, the trace
        // and the monkey carries over in memory from one start to the next.
        platform::HeadlessPlatform platform;
        platform::VirtualTimerDevice timer;
        Program program(platform, timer, trace, options);
        HeadlessRunner runner(platform, timer, std::move(actions), until);
        // The input script belongs to the first start only. A moved-from vector has no promised
        // content, so clear() makes it certainly empty before the next pass moves it again.
        actions.clear();
        // The runner gets only what is still owed. With 1000 events wanted and 300 delivered
        // before the input ended the first run, the second is given 700.
        runner.setMonkey(monkey, events - delivered);
        program.run(&runner);
        ++runs;
        // Has to be read here, while this pass's program still exists.
        ticks += program.clock().now();
        // A program that takes no input at all would loop here for ever.
        if (runner.monkeyDelivered() == 0) break;
        // Added only after the zero check above, so each pass that loops again has brought the
        // total closer to the goal.
        delivered += runner.monkeyDelivered();
    }
    // Printed after an early break too, where the first number is then smaller than the second.
    std::printf("monkey: %llu of %llu events delivered in %d runs, %llu ticks\n", delivered, events,
                runs, ticks);
    // Falling short happens only through the break above, and it makes the run count as failed.
    return delivered == events ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    using namespace quilla;
    // Filled by the option loop, then passed on to whichever mode runs, so it must be complete
    // before the first mode check.
    ProgramOptions options;
    std::string inputFile, traceFile;
    // 0 stands for no limit given: the runner then plays until the end, and exploring keeps its
    // own default.
    std::uint32_t until = 0;
    std::string framesDir, audioFile;
    std::uint32_t every = 0;
    unsigned long long monkeyEvents = 0;
    int soakPlays = 0;
    bool exploring = false;
    explore::Options exploreOptions;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Fetches the argument after an option. It captures i by reference and steps it, so the
        // loop does not read the value again as an option. The value may itself begin with a dash,
        // which is what lets "--text-out -" through. When the option is the last argument, the
        // process ends here with code 2.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quilla-run: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--explore") {
            exploring = true;
        } else if (arg == "--max-paths") {
            // strtoul gives 0 for text that is no number, which the check in the exploring branch
            // below then refuses.
            exploreOptions.maxPaths = std::strtoul(value("--max-paths"), nullptr, 10);
        } else if (arg == "--stuck") {
            exploreOptions.stuckTicks = static_cast<std::uint32_t>(std::strtoul(value("--stuck"), nullptr, 10));
        } else if (arg == "--save") {
            options.saveDirectory = value("--save");
        } else if (arg == "--input") {
            inputFile = value("--input");
        } else if (arg == "--until") {
            until = static_cast<std::uint32_t>(std::strtoul(value("--until"), nullptr, 10));
        } else if (arg == "--trace") {
            traceFile = value("--trace");
        } else if (arg == "--frames") {
            framesDir = value("--frames");
        } else if (arg == "--audio") {
            audioFile = value("--audio");
        } else if (arg == "--every") {
            every = static_cast<std::uint32_t>(std::strtoul(value("--every"), nullptr, 10));
        } else if (arg == "--text-out") {
            options.textOutput = value("--text-out");
        } else if (arg == "--loose") {
            options.looseDirectory = value("--loose");
        } else if (arg == "--soak") {
            soakPlays = std::atoi(value("--soak"));
        } else if (arg == "--monkey") {
            monkeyEvents = std::strtoull(value("--monkey"), nullptr, 10);
        } else if (arg == "--seed") {
            options.randomSeed = static_cast<std::uint32_t>(std::strtoul(value("--seed"), nullptr, 10));
        } else if (arg == "--script") {
            std::string spec = value("--script");
            // Splits at the last '#'. "test#start" gives script "test" and label "start". Without
            // a '#', rfind returns npos, substr(0, npos) keeps the whole text, and the label stays
            // unset.
            auto hash = spec.rfind('#');
            options.startScript = spec.substr(0, hash);
            if (hash != std::string::npos)
                options.startLabel = spec.substr(hash + 1);
        } else if (!arg.empty() && arg[0] == '-') {
            // Reached by anything with a leading dash that no branch above took, so a mistyped
            // option is not mistaken for the game directory.
            std::fprintf(stderr, "quilla-run: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        } else if (options.gameDirectory.empty()) {
            // The first argument without a dash is the game directory; a second one falls to the
            // usage error below.
            options.gameDirectory = argv[i];
        } else {
            usage(stderr);
            return 2;
        }
    }
    // Needed by all modes, hence checked once ahead of them.
    if (options.gameDirectory.empty()) {
        usage(stderr);
        return 2;
    }

    if (exploring) {
        // These options are refused, not ignored, so that nobody waits for a file that exploring
        // would not write.
        if (!inputFile.empty() || !traceFile.empty() || !framesDir.empty() || !audioFile.empty()) {
            std::fputs("quilla-run: --explore plays without --input, --trace, --frames or --audio\n", stderr);
            return 2;
        }
        if (exploreOptions.maxPaths == 0 || exploreOptions.stuckTicks == 0) {
            std::fputs("quilla-run: --max-paths and --stuck need a number above 0\n", stderr);
            return 2;
        }
        // Copied only now, after the loop, so that options given after --explore are included.
        exploreOptions.game = options;
        if (until != 0)
            exploreOptions.ticksPerPath = until;
        const explore::Report report = explore::exploreGame(exploreOptions);
        // Written before the verdict, so the table is there for failed runs as well.
        explore::writeReport(report, std::cout);
        // One bad path fails the whole exploration. A path that reached its end but logged errors
        // counts as bad too.
        for (const auto& path : report.paths)
            if (path.outcome != explore::Outcome::Ended || !path.errors.empty())
                return 1;
        return 0;
    }

    if (soakPlays > 0) {
        explore::SoakOptions soak;
        soak.game = options;
        soak.plays = soakPlays;
        const explore::SoakReport report = explore::soakGame(soak);
        // The three lists run in parallel, one entry a play, so they must be equally long. They
        // are printed before the failure check, which keeps the figures of the plays that finished
        // before something went wrong.
        for (std::size_t i = 0; i < report.residentKiB.size(); ++i)
            std::printf("play %zu: %ld KiB resident, %ld KiB of heap in use (%s)\n", i + 1,
                        report.residentKiB[i], report.heapInUseKiB[i], report.paths[i].c_str());
        if (!report.failure.empty()) {
            std::printf("soak: %s\n", report.failure.c_str());
            return 1;
        }
        // Set by soakGrowth to the index of the play compared with the last one. It counts from 0
        // while the output counts from 1: with five plays and first at 0, the line reads "play 5
        // took the path of play 1".
        std::size_t first = 0;
        const double growth = explore::soakGrowth(report, first);
        std::printf("soak: %d plays in %u ticks; play %zu took the path of play %zu: %ld KiB resident "
                    "after it, %ld KiB after play %zu (%+.1f%%)\n",
                    report.plays, report.ticks, report.residentKiB.size(), first + 1,
                    report.residentKiB[first], report.residentKiB.back(),
                    report.residentKiB.size(), growth);
        // Growth is in percent, and exactly 5.0 still passes.
        return growth > 5.0 ? 1 : 0;
    }

    // Stays empty without --input, and the program then runs with no scripted events.
    std::vector<platform::InputAction> actions;
    if (!inputFile.empty()) {
        std::string text;
        if (!readWholeFile(inputFile, text)) {
            std::fprintf(stderr, "quilla-run: cannot read the input script %s\n", inputFile.c_str());
            return 1;
        }
        std::vector<std::string> errors;
        // The parser collects its complaints in errors, so all of them can be shown at once before
        // giving up.
        actions = platform::parseInputScript(text, errors);
        for (const auto& e : errors)
            std::fprintf(stderr, "quilla-run: %s: %s\n", inputFile.c_str(), e.c_str());
        // One bad line stops the run, since playing the rest would put the game in a different
        // state from the one the script was written for.
        if (!errors.empty())
            return 1;
    }

    Trace trace;
    // Opened only after the input script has parsed, so a script error returns before the trace
    // file is touched.
    if (!traceFile.empty() && !trace.openFile(traceFile)) {
        std::fprintf(stderr, "quilla-run: cannot write the trace %s\n", traceFile.c_str());
        return 1;
    }

    // A reader of the text output that goes away (a closed pipe) ends the
    // text, not the run.
    if (!options.textOutput.empty())
        std::signal(SIGPIPE, SIG_IGN);

    // From here on the actions are moved out, which is fine because this branch returns.
    if (monkeyEvents > 0)
        return runMonkey(options, trace, std::move(actions), until, monkeyEvents);

    // Program and runner are both handed the platform and the timer. Locals are destroyed in
    // reverse order, so these two must be declared first to outlive them.
    platform::HeadlessPlatform platform;
    platform::VirtualTimerDevice timer;
    Program program(platform, timer, trace, options);
    HeadlessRunner runner(platform, timer, std::move(actions), until);
    if (!framesDir.empty()) {
        // 0 means --every was absent or not a number, and is refused because it gives no interval
        // between pictures.
        if (every == 0) {
            std::fputs("quilla-run: --frames needs --every N with N > 0\n", stderr);
            return 2;
        }
        // Frames and sound have to be set up before run(), which plays the whole game before it
        // returns.
        runner.setFrames(framesDir, every);
    }
    if (!audioFile.empty())
        runner.setAudioOutput(audioFile);
    program.run(&runner);
    // Called once the run is over, and its result decides the exit code: a failure here means 1
    // even if the play itself went through.
    if (!runner.finish()) {
        std::fprintf(stderr, "quilla-run: cannot write the sound %s\n", audioFile.c_str());
        return 1;
    }
    return 0;
}
