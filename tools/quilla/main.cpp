// quilla: the program. Plays the game in the directory given as the one
// argument, or in the program's own directory.
#include "app/Program.h"
#include "platform/ThreadTimerDevice.h"
#include "platform/sdl/SdlPlatform.h"
#include "util/Trace.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <random>
#include <system_error>

int main(int argc, char** argv) {
    using namespace quilla;
    if (argc > 2 || (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h"))) {
        std::fputs("usage: quilla [GAME_DIR]\n"
                   "Plays the game whose .paz archives are in GAME_DIR (default: the\n"
                   "program's own directory). Settings and saves go to GAME_DIR/save.\n",
                   argc > 2 ? stderr : stdout);
        return argc > 2 ? 2 : 0;
    }
    ProgramOptions options;
    if (argc == 2) {
        options.gameDirectory = argv[1];
    } else {
        std::error_code ec;
        auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        options.gameDirectory = ec ? std::filesystem::current_path() : self.parent_path();
    }
    // A different story of blinks and effects each run; the runner fixes it.
    options.randomSeed = std::random_device{}();

    auto platform = platform::createSdlPlatform();
    if (!platform) {
        std::fputs("quilla: the display could not be opened\n", stderr);
        return 1;
    }
    auto audio = platform::createSdlAudioOutput();
    options.audio = audio.get();
    platform::ThreadTimerDevice timer;
    Trace trace; // off: content errors go to standard error
    Program program(*platform, timer, trace, options);
    return program.run();
}
