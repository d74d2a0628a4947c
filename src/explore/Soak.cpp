/*
 * Plays the game over and over in one process on a headless platform and virtual timer, and notes
 * memory use and the route taken after each finished play. The main loop runs program passes and,
 * on ticks divisible by four, lets a player look at the current scene and perform one input at
 * most. The player and the program share a string: the trace writes to it, and the player takes
 * the choice labels out of it and removes what it has read. A separate step then compares two
 * plays of the same route.
 */
#include "explore/Soak.h"

#include "app/HeadlessRunner.h"
#include "app/TitleMenuScene.h"
#include "core/SceneManager.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "util/Trace.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <utility>

namespace quilla::explore {

namespace {

using platform::InputAction;

// The second field of statm is the resident size in pages, so it is scaled by the page size: 1000
// pages of 4096 bytes give 1000 * 4 = 4000 KiB. The result is -1 when the file cannot be opened or
// parsed.
long residentKiB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0, resident = 0;
    const bool read = std::fscanf(f, "%ld %ld", &size, &resident) == 2;
    std::fclose(f);
    return read ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

long heapInUseKiB() {
#ifdef __GLIBC__
    // mallinfo2 has size_t fields, while those of mallinfo are plain int and cannot hold the size
    // of a heap beyond 2 GiB.
    return static_cast<long>(mallinfo2().uordblks / 1024);
#else
    // Other C libraries (the browser build's) have only the older call.
    return static_cast<long>(mallinfo().uordblks / 1024);
#endif
}

// Plays on from what the trace says: the labels of the choice on offer.
class SoakPlayer {
public:
    SoakPlayer(Program& program, HeadlessRunner& runner, std::string& traced)
        : program_(program), runner_(runner), traced_(traced) {}

    // One step of the player, every few ticks.
    void act(int play) {
        // The trace is read before the scene is looked at, so an offer written since the last step
        // is already known when the choice is answered.
        readTrace();
        Scene* scene = program_.scenes().current();
        const std::uint32_t now = program_.clock().now();
        if (auto* game = dynamic_cast<GameScene*>(scene)) {
            inGame_ = true;
            GameRuntime* runtime = game->runtime();
            if (!runtime) return;
            const RunState state = runtime->state();
            if (state == RunState::ChoiceWait && !offered_.empty()) {
                InputAction choose;
                choose.verb = InputAction::Verb::Choose;
                // The play number is 0-based and picks the same position at each choice of a play,
                // wrapped to the labels on offer: play 4 with three labels takes index 4 % 3 = 1,
                // the second one.
                choose.text = offered_[static_cast<std::size_t>(play) % offered_.size()];
                runner_.perform(choose, program_);
                if (!path_.empty()) path_ += " / ";
                path_ += choose.text;
                // With the offer used up, later steps at the same choice fall through to the timed
                // retry below, until the trace brings a new offer.
                offered_.clear();
                chosen_ = choose.text;
                chosenAt_ = now;
            } else if (state == RunState::ChoiceWait && !chosen_.empty() && now - chosenAt_ > 200) {
                // The click went astray: the same choice again.
                InputAction choose;
                choose.verb = InputAction::Verb::Choose;
                choose.text = chosen_;
                runner_.perform(choose, program_);
                chosenAt_ = now;
            } else if (state == RunState::PageEndWait || state == RunState::MessageEndWait) {
                InputAction advance;
                advance.verb = InputAction::Verb::Advance;
                runner_.perform(advance, program_);
            }
        } else if (scene && scene->typeName() == "title") {
            // Zero stands for "not on the title". The wait of 100 ticks runs from the first step
            // that sees the title, and starts again after each click, so a click without effect is
            // repeated.
            if (titleSince_ == 0) titleSince_ = now;
            // The title has faded in: New Game.
            if (now - titleSince_ >= 100) {
                // This relies on the first entry of the button table being New Game; the index has
                // to follow if the order of the buttons changes.
                const Rect area = TitleMenuScene::kButtons[0].hitArea;
                InputAction click;
                click.verb = InputAction::Verb::Click;
                click.x = (area.left + area.right) / 2;
                click.y = (area.top + area.bottom) / 2;
                runner_.perform(click, program_);
                titleSince_ = now;
            }
        }
        if (!dynamic_cast<GameScene*>(scene) && !(scene && scene->typeName() == "title"))
            titleSince_ = 0;
    }

    // The labels chosen since the last play ended.
    std::string takePath() { return std::exchange(path_, std::string()); }

    // True once when a game has ended and the title is back.
    bool playEnded() {
        Scene* scene = program_.scenes().current();
        // The flag is set by act() when it sees a game scene, so the title shown at startup does
        // not count as the end of a play. Clearing it here keeps one return to the title from
        // counting twice.
        if (inGame_ && scene && scene->typeName() == "title") {
            inGame_ = false;
            return true;
        }
        return false;
    }

private:
    // Takes in the complete lines of the trace and keeps the labels of the latest offer. A line
    // ending in "\tchoice\toffer\tYes\tNo" leaves "Yes" and "No" in offered_.
    void readTrace() {
        std::size_t start = 0;
        for (;;) {
            const auto newline = traced_.find('\n', start);
            if (newline == std::string::npos) break;
            const std::string_view line(traced_.data() + start, newline - start);
            start = newline + 1;
            // "TICK\tchoice\toffer\tLABEL..."
            constexpr std::string_view kOffer = "\tchoice\toffer\t";
            const auto at = line.find(kOffer);
            if (at == std::string_view::npos) continue;
            offered_.clear();
            std::string_view rest = line.substr(at + kOffer.size());
            for (;;) {
                const auto tab = rest.find('\t');
                offered_.emplace_back(rest.substr(0, tab));
                if (tab == std::string_view::npos) break;
                rest.remove_prefix(tab + 1);
            }
        }
        // Only whole lines are dropped; a last line without its newline stays for the next call.
        // The erase must come after the loop, because the views in it point into this string.
        traced_.erase(0, start);
    }

    Program& program_;
    HeadlessRunner& runner_;
    std::string& traced_;
    std::vector<std::string> offered_;
    std::string path_;
    std::string chosen_; // the last choice clicked, and when
    std::uint32_t chosenAt_ = 0;
    bool inGame_ = false;
    std::uint32_t titleSince_ = 0;
};

} // namespace

SoakReport soakGame(const SoakOptions& options) {
    SoakReport report;
    ProgramOptions game = options.game;
    game.startScript.clear();
    game.startLabel.clear();
    // Declared ahead of the trace, the program and the player, so it is destroyed after them.
    std::string traced;
    Trace trace;
    trace.captureToString(&traced);
    platform::HeadlessPlatform platform;
    platform::VirtualTimerDevice timer;
    Program program(platform, timer, trace, game);
    HeadlessRunner runner(platform, timer, {}, 0);
    if (!program.start()) {
        report.failure = "the program could not start";
        return report;
    }
    SoakPlayer player(program, runner, traced);
    std::uint32_t playStart = 0;
    while (report.plays < options.plays) {
        if (!runner.beforePass(program) || !program.pass()) {
            report.failure = "the program ended during play " + std::to_string(report.plays + 1);
            break;
        }
        const std::uint32_t now = program.clock().now();
        if (now % 4 == 0) player.act(report.plays);
        if (player.playEnded()) {
            ++report.plays;
            report.residentKiB.push_back(residentKiB());
            report.heapInUseKiB.push_back(heapInUseKiB());
            report.paths.push_back(player.takePath());
            // The tick limit counts anew for each play; the first play is measured from tick 0 and
            // so includes the startup.
            playStart = now;
        } else if (now - playStart > options.ticksPerPlay) {
            report.failure = "play " + std::to_string(report.plays + 1) + " did not end";
            break;
        }
    }
    report.ticks = program.clock().now();
    program.shutdown();
    return report;
}

double soakGrowth(const SoakReport& report, std::size_t& first) {
    first = 0;
    if (report.residentKiB.empty()) return 0.0;
    const std::size_t last = report.residentKiB.size() - 1;
    // Stops at the last play itself if no earlier one took its route, which gives a growth of 0.
    // With routes A, B, A and 50000, 52000 and 51000 KiB, first is 0 and the growth is 100 * 1000
    // / 50000 = 2 per cent.
    while (first < last && report.paths[first] != report.paths[last])
        ++first;
    const double before = static_cast<double>(report.residentKiB[first]);
    return 100.0 * (static_cast<double>(report.residentKiB[last]) - before) / before;
}

} // namespace quilla::explore
