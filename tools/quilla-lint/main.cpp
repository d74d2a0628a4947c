// quilla-lint: checks the scripts of a game for what the engine would skip,
// ignore or fail to find, and reports "file:line: severity: message".
#include "lint/ArchiveGameContent.h"
#include "lint/FindingFormat.h"
#include "lint/Linter.h"
#include "util/ShiftJis.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns the command line into one lint run. main splits the arguments into a format choice and
// positionals, opens the first positional as the game, passes the rest to the linter as script
// names, then sorts, formats and prints the findings. Bad arguments and a game that fails to open
// leave through usage before anything reaches standard output, so a reader of the JSON never gets
// a message mixed into it.
constexpr int kUsageError = 2;

void printHelp() {
    std::fputs("usage: quilla-lint [--format text|json] GAME_DIR [SCRIPT...]\n"
               "\n"
               "Checks every script of GAME_DIR's script archive, or only the SCRIPTs named\n"
               "(each with the files it includes). A script that another script includes is\n"
               "checked inside its includers, where its labels and message ids belong.\n"
               "\n"
               "Findings, sorted by file and line:\n"
               "  file:line: error|warning: message\n"
               "--format json writes the same findings as a JSON array of\n"
               "  {\"file\", \"line\", \"severity\", \"message\"}.\n"
               "\n"
               "Errors are text the engine skips, ignores or cannot find: unknown keywords,\n"
               "argument counts that make a command do nothing, numbers that are not numbers,\n"
               "labels and scripts that do not exist (.goto, .if, .select, .chain, #include),\n"
               "labels defined twice, pictures, sounds and movies missing from their archives,\n"
               "text that is not Shift-JIS, ruby or colour markup that does not close, and\n"
               "#include cycles. A message id that was already used earlier in the same\n"
               "script (not by the message just before it, which shares its page) is an error:\n"
               "read marks and loading a save find the first message with an id.\n"
               "Warnings are text that runs but probably not as meant: message ids that go\n"
               "backwards within a file (below the last two ids; a message inserted later\n"
               "with a fresh, higher id is fine and keeps players' read marks) or lie outside\n"
               "0 to 65535, extra arguments that are ignored,\n"
               "unknown switches and effect names, lines skipped for a leading blank, and\n"
               "code after .goto, .end or .chain that no label reaches.\n"
               "\n"
               "Checking the whole game (no SCRIPT named) also checks the extras' lists in\n"
               "the system archive (gallery.txt, events.txt, music.txt): rows the program\n"
               "skips, and pictures, thumbnails, scripts and tracks they name that are missing.\n"
               "\n"
               "Exit status: 0 clean, 1 warnings only, 2 errors. Usage errors and a game\n"
               "directory whose archives cannot be opened also exit with 2, with a message\n"
               "on standard error and no findings.\n",
               stdout);
}

// Hands back the exit code so that a caller can report and leave in one return statement. The
// value equals the status for findings with errors; the message on standard error tells the two
// apart.
int usage(const std::string& message) {
    std::fprintf(stderr, "quilla-lint: %s\n(see quilla-lint --help)\n", message.c_str());
    return kUsageError;
}

} // namespace

int main(int argc, char** argv) {
    bool json = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes effect when the loop reaches it, so "DIR --help" prints the help, but "--bogus
        // --help" has already ended with 2.
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        }
        if (arg == "--format") {
            // Must come before the ++i below, which would otherwise step past the last argument.
            if (i + 1 >= argc) return usage("--format needs text or json");
            const std::string_view format = argv[++i];
            if (format != "text" && format != "json")
                return usage("unknown format \"" + std::string(format) + "\"");
            // Assigned anew each time, so the last --format wins.
            json = format == "json";
        } else if (arg.size() > 1 && arg[0] == '-') {
            // The size test comes first so that arg[0] is not read from an empty argument; it also
            // lets a lone "-" through as a positional.
            return usage("unknown option " + std::string(arg));
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.empty()) return usage("no game directory given");

    std::string error;
    auto game = quilla::lint::ArchiveGameContent::open(positional[0], error);
    if (!game) return usage(error);

    // Script names are typed in UTF-8; the archive holds Shift-JIS names.
    std::vector<std::string> scripts;
    // Starts at 1 because entry 0 is the game directory. With only a directory given, scripts
    // stays empty, which asks for the whole game.
    for (std::size_t i = 1; i < positional.size(); ++i)
        scripts.push_back(quilla::sjis::fromUtf8(positional[i]));

    quilla::lint::Linter linter(*game);
    const quilla::lint::FindingList findings = linter.run(scripts);
    // Sorted once ahead of the choice of format, so text and JSON list the findings in the same
    // order.
    const auto sorted = findings.sorted();
    const std::string out =
        json ? quilla::lint::formatJson(sorted) : quilla::lint::formatText(sorted);
    // Written by length, not as a format string, so a % in a message or script name comes out
    // unchanged.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return findings.exitCode();
}
