// The whole game under fuzzing: the input becomes a short script (keywords
// of the command table, arguments from a dictionary of edge values and of
// the demo's own names) and a stream of clicks and keys, and the program
// plays it headless through its real assembly for a bounded number of
// ticks. The rest of the game is the demo: set QUILLA_FUZZ_GAME to a
// directory made by quilla-demo (scripts/fuzz.sh does that).

#include "core/SceneManager.h"
#include "platform/headless/InputScript.h"
#include "script/CommandSignatures.h"
#include "support/FreshGame.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace quilla;
namespace fs = std::filesystem;

namespace {

// Values that have broken programs before: the ends of the int range,
// counts too large to allocate, empty and "no picture" arguments, names
// that are long, broken Shift-JIS, labels, flags and operators, and the
// demo's real pictures and sounds so that the commands do their work.
const char* const kWords[] = {
    "0", "1", "-1", "2", "10", "100", "255", "800", "600", "-2147483648", "2147483647",
    "4294967296", "2000000000", "99999999999999999999", "", "*", "**", "t", "f", "T",
    "==", "!=", ">=", "+", "-", "*", "/", "%", "x", "y", "route", "Game", "prohibitSaveLoad",
    "movieInterrupted", "L1", "L2", "*L1", "a:L1", "b:L2", "fz.sc", "fz.sc#L2", "nowhere.sc",
    "\x82", "\x81\x7f", "\x83\x5c", "\\p", "\\n", "\\w", "{a}b", "@", ":", ",",
    "0,0", "400,60", "-2147483648,2147483647", "[0,-60,20]", "set", "start", "wait", "end",
    "load", "present", "release", "releaseall", "Snow", "Snow2", "flake", "Wind", "Shake",
    "bg_train.png", "bg_snowhill.png", "bg_tower_tall.png", "bg_panorama.png", "BLACK.png",
    "ev_lirra001.png", "st_lirra1_normal.png", "st_lirra1_normal.png:[0,-60,20]",
    "rule_circle.png", "cutin_full.png", "fg_lens.png", "BGM_02.ogg", "BGM_04.ogg",
    "se_train.ogg", "li0001.ogg", "click.wav", "op.mpg", "missing.png", "missing.ogg",
};

std::string word(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 15) == 0) {
        // A long name now and then.
        return std::string(static_cast<std::size_t>(in.ConsumeIntegralInRange(200, 5000)), 'a');
    }
    return kWords[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kWords) - 1)];
}

std::string scriptFrom(FuzzedDataProvider& in) {
    const auto& signatures = commandSignatures();
    std::string script;
    const int lines = in.ConsumeIntegralInRange(1, 40);
    for (int i = 0; i < lines && in.remaining_bytes() > 0; ++i) {
        const int kind = in.ConsumeIntegralInRange(0, 19);
        if (kind == 0) {
            script += ".label L" + std::to_string(in.ConsumeIntegralInRange(1, 2)) + "\n";
            continue;
        }
        if (kind == 1) {
            script += in.ConsumeRandomLengthString(80) + "\n"; // raw bytes
            continue;
        }
        const CommandSignature& sig =
            signatures[in.ConsumeIntegralInRange<std::size_t>(0, signatures.size() - 1)];
        std::string line(sig.keyword);
        const int args = in.ConsumeIntegralInRange(0, 7);
        for (int a = 0; a < args; ++a)
            line += ' ' + word(in);
        script += line + "\n";
    }
    return script;
}

// Clicks and keys at random ticks of the run: text for the input parser.
std::string inputFrom(FuzzedDataProvider& in, std::uint32_t lastTick) {
    static const char* const kKeys[] = {"Enter", "Esc",   "Space", "Up",    "Down",  "PageUp",
                                        "PageDown", "Backspace", "Ctrl", "Alt+A", "Alt+K",
                                        "Alt+H", "Alt+S", "Alt+L", "Alt+Q", "Alt+C", "Alt+Enter"};
    std::string input;
    std::uint32_t tick = 0;
    while (in.remaining_bytes() > 0) {
        tick += in.ConsumeIntegralInRange<std::uint32_t>(1, 60);
        if (tick >= lastTick) break;
        const std::string at = std::to_string(in.ConsumeIntegralInRange(-10, 810)) + " " +
                               std::to_string(in.ConsumeIntegralInRange(-10, 610));
        switch (in.ConsumeIntegralInRange(0, 6)) {
        case 0: input += std::to_string(tick) + " click " + at + "\n"; break;
        case 1: input += std::to_string(tick) + " rclick " + at + "\n"; break;
        case 2: input += std::to_string(tick) + " wheel 120 " + at + "\n"; break;
        case 3: input += std::to_string(tick) + " answer " + (in.ConsumeBool() ? "yes\n" : "no\n"); break;
        default:
            input += std::to_string(tick) + " key " +
                     kKeys[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)] + "\n";
        }
    }
    return input;
}

// Plays `script` with `actions` for `ticks` ticks in a fresh program on a
// machine of `pace` (FreshGame::setPace); once the game leaves (for the
// title, mostly), the play goes on only with `toTitle`.
void play(const std::string& script, std::vector<platform::InputAction> actions,
          std::uint32_t ticks, std::uint32_t pace, bool report, bool toTitle) {
    const fuzzing::FuzzPlaces& where = fuzzing::fuzzPlaces("fuzz_game");
    const fs::path loose = where.scratch / "loose";
    {
        fs::create_directories(loose / "scr");
        std::ofstream out(loose / "scr" / "fz.sc", std::ios::binary);
        out << script;
    }
    ProgramOptions options;
    options.gameDirectory = where.game;
    options.looseDirectory = loose;
    options.startScript = "fz.sc";
    fuzzing::FreshGame game(std::move(options), report);
    game.setPace(pace);
    if (game.start()) {
        // Once the game has been current, a scene scheduled after it means
        // the game is leaving (its script ended, or the player went back to
        // the title): the next scene is being entered.
        bool gameCurrent = false;
        (void)game.play(std::move(actions), ticks, [&](Program& program) {
            gameCurrent = gameCurrent || program.scenes().current();
            return !toTitle && gameCurrent && program.scenes().next();
        });
    }
}

} // namespace

// One short play before the first input: the font library's caches, made
// once for the process, are then not taken for a leak of that input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    play(".wait 10\n", {}, 50, 1, true, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Five seconds of play, with input every 0.3 s on average (inputFrom):
    // room for a dozen or more clicks and keys, and for the waits, fades
    // and transitions they interrupt.
    constexpr std::uint32_t kTicks = 500;
    FuzzedDataProvider in(data, size);
    // Once in a long while the start-up writes its environment report: the
    // report is the same for every input, the first play of the process
    // writes it, and it costs fifteen times a short input's whole play.
    const bool report = in.ConsumeIntegralInRange(0, 1023) == 0;
    // Most scripts end within the run, and the game's leave and the title's
    // entrance (their fades, pictures and music) would then cost more than
    // the play: one input in four goes on to the title and its menus.
    const bool toTitle = in.ConsumeIntegralInRange(0, 3) == 0;
    // Machines from one that keeps up with every tick to one that draws
    // every eighth (twelve pictures a second): what a slow machine skips is
    // a path of its own, and a fade then costs fewer passes.
    const auto pace = in.ConsumeIntegralInRange<std::uint32_t>(1, 8);
    const std::string script = scriptFrom(in);
    std::vector<std::string> errors;
    play(script, platform::parseInputScript(inputFrom(in, kTicks), errors), kTicks, pace, report,
         toTitle);
    return 0;
}
