// quilla: the program. Plays the game in the directory given as the
// argument, or in the program's own directory, or the installed demo.
#include "app/GameDirectory.h"
#include "app/Program.h"
#include "platform/FrameTimeLog.h"
#include "platform/SteadyTimerDevice.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/speechd/SpeechDispatcherOutput.h"
#include "util/Trace.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <random>
#include <system_error>

// Starts the game in a window and in real time: it reads the options, settles the game directory,
// opens display, sound and speech, then hands a Program to the platform's main loop. The loop gets
// two callbacks, one that runs a single pass of the program and one that shuts it down. The
// program works on objects owned by this function, so these are created before it, and
// ProgramOptions must be complete when it is constructed.
int main(int argc, char** argv) {
    using namespace quilla;
    auto usage = [](std::FILE* out) {
        std::fputs("usage: quilla [--save DIR] [--loose DIR] [--text-out FILE|-] [--frame-times FILE]\n"
                   "              [GAME_DIR]\n"
                   "Plays the game whose .paz archives are in GAME_DIR (default: the\n"
                   "program's own directory when it holds a game, else the installed\n"
                   "demo). Settings and saves go to GAME_DIR/save, or, when the game's\n"
                   "folder is read-only, to $XDG_DATA_HOME/quilla/<game id>/save.\n"
                   "\n"
                   "  --save DIR   the save directory, instead of either\n"
                   "  --loose DIR  read DIR/<archive>/<entry> (DIR/scr/test.sc,\n"
                   "               DIR/bg/bg_sea.png) before the archives, as the files\n"
                   "               stand: edit a script or a picture and play it at once\n"
                   "  --text-out FILE  the text of every message as it is shown, UTF-8,\n"
                   "               appended to FILE (\"-\": standard output): \"SPEAKER: text\",\n"
                   "               further lines of a message indented by a tab\n"
                   "  --frame-times FILE  write one line per picture shown in the window:\n"
                   "               the milliseconds since the one before (even steps\n"
                   "               in a fade or a scroll show as even numbers)\n",
                   out);
    };
    ProgramOptions options;
    // Declared ahead of the platform, which is given a pointer to it, so that it is destroyed
    // after the platform.
    platform::FrameTimeLog frameTimes;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        // The check for a following argument is part of each condition. An option given last
        // without its value therefore matches no branch, the directory branch refuses its dash,
        // and it ends in the usage error.
        if (arg == "--save" && i + 1 < argc) {
            options.saveDirectory = argv[++i];
        } else if (arg == "--loose" && i + 1 < argc) {
            options.looseDirectory = argv[++i];
        } else if (arg == "--text-out" && i + 1 < argc) {
            options.textOutput = argv[++i];
        } else if (arg == "--frame-times" && i + 1 < argc) {
            // Opened during parsing, so an unwritable file stops the program before a window
            // appears. The index has already moved on, so argv[i] in the message is the file name.
            if (!frameTimes.open(argv[++i])) {
                std::fprintf(stderr, "quilla: cannot write %s\n", argv[i]);
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-' && options.gameDirectory.empty()) {
            options.gameDirectory = argv[i];
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (options.gameDirectory.empty()) {
        std::error_code ec;
        // On Linux this link points to the running executable: /opt/game/quilla gives /opt/game.
        // If it cannot be read, ec is set and the current directory is used instead. The
        // error_code overload keeps a failure from throwing.
        auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const auto own = ec ? std::filesystem::current_path() : self.parent_path();
        options.gameDirectory = defaultGameDirectory(own, QUILLA_INSTALLED_DEMO);
    }
    // A reader of the text output that goes away (a closed pipe) ends the
    // text, not the game.
    if (!options.textOutput.empty())
        std::signal(SIGPIPE, SIG_IGN);
    // A different story of blinks and effects each run; the runner fixes it.
    options.randomSeed = std::random_device{}();

    // A null pointer tells the platform that no frame times are wanted.
    auto platform = platform::createSdlPlatform(frameTimes.isOpen() ? &frameTimes : nullptr);
    if (!platform) {
        std::fputs("quilla: the display could not be opened\n", stderr);
        return 1;
    }
    auto audio = platform::createSdlAudioOutput();
    // The options hold a plain pointer, and audio keeps ownership, so it has to stay alive as long
    // as the program.
    options.audio = audio.get();
    platform::SpeechDispatcherOutput speech;
    options.speech = &speech;
    platform::SteadyTimerDevice timer;
    Trace trace; // off: content errors go to standard error
    Program program(*platform, timer, trace, options);
    // Only a successful start enters the main loop, which is given the shutdown callback; after a
    // failed start, shutdown is called directly.
    if (program.start())
        // In the browser this returns to the page at once and the program
        // lives on in its frames.
        platform::runSdlMainLoop(*platform, [&program] { return program.pass(); },
                                 [&program] { program.shutdown(); });
    else
        program.shutdown();
    return 0;
}
