/*
 * Explores a game's choices by replaying it from the start, with one fresh headless program per
 * route. The search takes a route from a queue and plays it in a loop of clicking, running a pass,
 * reading the new trace text and observing the interpreter. A choice beyond the given route takes
 * branch 0 and is handed back as a fork, whose other branches join the queue. The set of executed
 * commands and the script catalogue are shared by the paths, and comparing them at the end gives
 * the unreached items. Reading the trace and observing must follow the pass, because the next
 * click is decided from what they leave behind.
 */
#include "explore/Explorer.h"

#include "app/HeadlessRunner.h"
#include "app/Program.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "explore/ScriptCatalogue.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "script/ScriptPool.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

#include <cstdlib>
#include <deque>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unistd.h>

namespace quilla::explore {

namespace {

namespace fs = std::filesystem;
using platform::InputAction;

// At most this many different errors are kept for one path.
constexpr std::size_t kMaxErrors = 20;

// A save directory of one path, removed when the path is over.
class PathSaveDirectory {
  public:
    // A failed mkdtemp leaves path_ empty, which play() reports as a path that did not start.
    // Errors while copying the seed go into ec and do not stop the path.
    explicit PathSaveDirectory(const fs::path& seed) {
        // mkdtemp replaces the six X characters inside this buffer, so the string must be writable
        // and is read again after the call.
        std::string pattern = (fs::temp_directory_path() / "quilla-explore-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        std::error_code ec;
        if (!seed.empty() && fs::is_directory(seed, ec))
            fs::copy(seed, path_,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    ~PathSaveDirectory() {
        std::error_code ec;
        // An empty path means that no directory was created, so there is nothing to remove.
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    // A copy would be a second owner and would remove the directory while the first still uses it.
    PathSaveDirectory(const PathSaveDirectory&) = delete;
    PathSaveDirectory& operator=(const PathSaveDirectory&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The trace's fields of one line, without the tick.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    // "120\tchoice\toffer\tYes\tNo" gives "choice", "offer", "Yes", "No", and a line without a tab
    // gives nothing. The views point into the caller's text and last only as long as it stays
    // unchanged. Adjacent tabs yield an empty field, so positions do not shift.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (!fields.empty()) fields.erase(fields.begin());
    return fields;
}

// A choice met beyond the path's prescribed route: the route up to it and
// how many branches it offered.
struct Fork {
    // The prefix stops before the choice itself, so appending a branch number to it makes a
    // complete new route.
    std::vector<int> prefix;
    int offered = 0;
};

// Plays one path: a fresh program on the headless platform, driven pass by
// pass as quilla-run drives it, with the input decided from what the game
// waits for.
class PathPlayer {
  public:
    // The options and the executed set are held by reference and must outlive the player. The
    // catalogue may be null, and then none is built.
    PathPlayer(const Options& options, std::vector<int> route,
               std::set<std::pair<std::string, int>>& executed, ScriptCatalogue* catalogue)
        : options_(options), route_(std::move(route)), executed_(executed), catalogue_(catalogue) {}

    PathResult play(std::vector<Fork>& forks);

  private:
    // Reads the trace lines written since the last pass.
    void readTrace();
    // Notes the command executed in the last pass, and whether anything moved.
    void observe(Program& program);
    // Clicks what the game waits for.
    void act(Program& program, HeadlessRunner& runner);
    void click(Program& program, HeadlessRunner& runner, InputAction::Verb verb,
               const std::string& text);
    std::string describeWait(Program& program) const;

    const Options& options_;
    std::vector<int> route_;
    std::set<std::pair<std::string, int>>& executed_;
    ScriptCatalogue* catalogue_;
    // Points at the list passed to play(), so act() can add forks; it is null before that call.
    std::vector<Fork>* forks_ = nullptr;
    PathResult result_;

    std::string traced_;
    // Offset in traced_ of the first character not yet read.
    std::size_t traceRead_ = 0;
    bool ended_ = false;
    // The labels of choices offered and not answered yet.
    std::vector<std::string> offered_;
    // Set by a new offer in the trace and cleared when act() answers it, which keeps one offer
    // from being counted as two choices in the route.
    bool offerPending_ = false;

    // What counts as progress: the scene, the runtime, its command count, its
    // state and its page.
    using Marker = std::tuple<const void*, const void*, std::uint64_t, int, int>;
    // The marker at the last observed change. It is compared as a whole, so a change in one part
    // is enough to count as progress.
    Marker marker_{};
    std::uint32_t lastProgress_ = 0;
    // The marker at the last click; while it still equals marker_, the click has had no visible
    // effect.
    Marker clickedAt_{};
    bool clicked_ = false;
    std::uint32_t lastClick_ = 0;

    // The pool name last converted, to spare a conversion per command.
    std::string rawScript_;
    std::string script_;
};

// Null when there is no current scene or when it is of another type, such as a menu.
GameScene* gameScene(Program& program) {
    return dynamic_cast<GameScene*>(program.scenes().current());
}

// Meant for one call per player, since the result is moved out and the counters are not reset.
PathResult PathPlayer::play(std::vector<Fork>& forks) {
    forks_ = &forks;
    // Declared before the program so that it is destroyed after it; the directory then still
    // exists while the program shuts down.
    PathSaveDirectory save(options_.game.saveDirectory);
    Trace trace;
    trace.captureToString(&traced_);
    ProgramOptions programOptions = options_.game;
    programOptions.saveDirectory = save.path();
    if (programOptions.startScript.empty()) {
        programOptions.startScript = Engine{}.startScript;
        // A label given without a script would otherwise be applied to the default script.
        programOptions.startLabel.clear();
    }

    platform::HeadlessPlatform platform;
    platform::VirtualTimerDevice timer;
    Program program(platform, timer, trace, programOptions);
    HeadlessRunner runner(platform, timer, {}, 0);
    // The order of the test matters: without a temporary directory the program is not started at
    // all.
    if (save.path().empty() || !program.start()) {
        readTrace();
        if (save.path().empty()) result_.errors.push_back("no temporary save directory");
        result_.outcome = Outcome::NotStarted;
        return std::move(result_);
    }
    for (;;) {
        // Time comes from the program's clock on a virtual timer, so the limits count game ticks
        // and not real time.
        const std::uint32_t now = program.clock().now();
        if (now >= options_.ticksPerPath) {
            result_.outcome = Outcome::OutOfTicks;
            break;
        }
        // Input is given before the pass that is to consume it, based on the state the previous
        // pass left.
        act(program, runner);
        const bool goesOn = runner.beforePass(program) && program.pass();
        readTrace();
        observe(program);
        if (ended_ || !goesOn) {
            result_.outcome = Outcome::Ended;
            break;
        }
        // With stuckTicks at 3000 and the last change at tick 500, the path is given up at tick
        // 3500. Clicks alone do not postpone this; the marker has to change.
        if (program.clock().now() - lastProgress_ >= options_.stuckTicks) {
            result_.outcome = Outcome::Stuck;
            result_.waiting = describeWait(program);
            break;
        }
    }
    result_.ticks = program.clock().now();
    program.shutdown();
    return std::move(result_);
}

void PathPlayer::readTrace() {
    for (;;) {
        const auto newline = traced_.find('\n', traceRead_);
        if (newline == std::string::npos) break;
        // The view refers to traced_ directly, so whatever is kept from it is copied into strings
        // before the erase at the end.
        const std::string_view line(traced_.data() + traceRead_, newline - traceRead_);
        traceRead_ = newline + 1;
        const auto fields = fieldsOf(line);
        if (fields.empty()) continue;
        if (fields[0] == "end") {
            ended_ = true;
        } else if (fields[0] == "error" && fields.size() > 1) {
            // Each error once: a fault met in a loop would repeat every pass.
            bool known = false;
            for (const auto& e : result_.errors)
                known = known || e == fields[1];
            if (!known && result_.errors.size() < kMaxErrors)
                result_.errors.emplace_back(fields[1]);
        } else if (fields[0] == "choice" && fields.size() > 1 && fields[1] == "offer") {
            // The first two fields are "choice" and "offer"; the labels follow in branch order, so
            // a label's position is its branch index.
            offered_.assign(fields.begin() + 2, fields.end());
            offerPending_ = true;
        }
    }
    // The whole trace is not needed once read.
    if (traceRead_ > (1u << 20)) {
        traced_.erase(0, traceRead_);
        traceRead_ = 0;
    }
}

// Runs after each pass, so a command is recorded soon after it ran and the progress clock is
// current when play() tests for a stuck path.
void PathPlayer::observe(Program& program) {
    GameScene* scene = gameScene(program);
    GameRuntime* runtime = scene ? scene->runtime() : nullptr;
    // The catalogue needs a live runtime, so it is built at the first pass that has one. The built
    // flag keeps later passes and paths from repeating the work.
    if (runtime && catalogue_ && !catalogue_->built)
        *catalogue_ = catalogueScripts(program.engine(), *runtime);
    Marker marker{program.scenes().current(), runtime, 0, -1, -1};
    if (runtime) {
        marker = {scene, runtime, runtime->commandsExecuted(), static_cast<int>(runtime->state()),
                  runtime->pageCount()};
        // One command at most runs in a pass; a chain leaves no current
        // command (the one that ran was the old script's last).
        const Command* command = runtime->currentCommand();
        ScriptPool* pool = runtime->pool();
        // The command count must have moved; otherwise a command that waits over many passes would
        // be recorded again in each of them, and its message repeated.
        if (command && pool && std::get<2>(marker) != std::get<2>(marker_)) {
            // The current index has normally moved one past the command that ran: after command 7
            // it is 8, and 8 - 1 gives 7. The pointer comparison confirms it.
            int index = runtime->currentIndex() - 1;
            if (pool->Get(index) != command) {
                // A jump moved on already: look the command up.
                index = -1;
                for (int i = 0; i < pool->Count(); ++i)
                    if (pool->Get(i) == command) index = i;
            }
            if (pool->scriptName() != rawScript_) {
                rawScript_ = pool->scriptName();
                script_ = sjis::toUtf8(rawScript_);
            }
            bool known = false;
            for (const auto& s : result_.scripts)
                known = known || s == script_;
            if (!known) result_.scripts.push_back(script_);
            // An index of -1 means the command was not found in this pool. Its script is still
            // listed, but no catalogue item can be marked as reached.
            if (index >= 0) executed_.insert({script_, index});
            if (pool->IsMessage(*command))
                result_.messages.push_back({script_, command->MessageNumber()});
        }
    }
    // Recording compares the new count with the old marker, so marker_ may only be replaced after
    // it.
    if (marker != marker_) {
        marker_ = marker;
        lastProgress_ = program.clock().now();
    }
}

void PathPlayer::click(Program& program, HeadlessRunner& runner, InputAction::Verb verb,
                       const std::string& text) {
    InputAction action;
    action.verb = verb;
    action.text = text;
    runner.perform(action, program);
    // Remembers what the click was aimed at, so act() can tell a click still waiting for its
    // effect from a new wait.
    clickedAt_ = marker_;
    clicked_ = true;
    lastClick_ = program.clock().now();
}

// Makes at most one click per call. Choices come first, then page and message ends, which are
// clicked at once, and last the other waits, which get time to finish by themselves.
void PathPlayer::act(Program& program, HeadlessRunner& runner) {
    GameScene* scene = gameScene(program);
    GameRuntime* runtime = scene ? scene->runtime() : nullptr;
    if (!runtime) return;
    const std::uint32_t now = program.clock().now();
    const RunState state = runtime->state();
    // Both the last change and the last click must be old enough. With a patience of 50, a change
    // at tick 100 and a click at 130, the next late click comes at 180 at the earliest.
    const bool waitedLong = now - lastProgress_ >= options_.patienceTicks &&
                            (!clicked_ || now - lastClick_ >= options_.patienceTicks);
    if (state == RunState::ChoiceWait && offerPending_) {
        offerPending_ = false;
        // The number of choices already answered is the position in the prescribed route. With
        // route {1, 0} the first choice takes branch 1, the second branch 0, and the third has
        // depth 2 and is free.
        const std::size_t depth = result_.route.size();
        int branch = 0;
        if (depth < route_.size()) {
            branch = route_[depth];
        } else if (offered_.size() > 1) {
            // Must come before the branch is added to result_.route, because the fork needs the
            // route up to this choice. A single label leaves nothing to explore and makes no fork.
            forks_->push_back({result_.route, static_cast<int>(offered_.size())});
        }
        if (branch < 0 || static_cast<std::size_t>(branch) >= offered_.size()) {
            result_.errors.push_back(
                "explore: the choice offers fewer branches than the route prescribes");
            branch = 0;
        }
        if (offered_.empty()) return;
        result_.route.push_back(branch);
        result_.labels.push_back(offered_[static_cast<std::size_t>(branch)]);
        click(program, runner, InputAction::Verb::Choose,
              offered_[static_cast<std::size_t>(branch)]);
        return;
    }
    if (state == RunState::ChoiceWait) {
        // The choice was clicked and not taken yet; a click that missed is
        // tried again after a while.
        if (waitedLong && !result_.labels.empty())
            click(program, runner, InputAction::Verb::Choose, result_.labels.back());
        return;
    }
    const bool clickWait = state == RunState::PageEndWait || state == RunState::MessageEndWait;
    // Ready is not a wait, so a click there would answer nothing.
    if (state == RunState::Ready || (!clickWait && !waitedLong)) return;
    // A second click on the same page or message end is held back until the patience has run out,
    // in case the first is still taking effect.
    if (clickWait && clicked_ && clickedAt_ == marker_ && !waitedLong) return;
    // Click where a player reads, when the scene has such a place.
    int x = 0, y = 0;
    // Only the answer counts here; the coordinates are dropped, since the Advance action is sent
    // without any.
    if (!scene->automationPoint("advance", "", x, y)) return;
    click(program, runner, InputAction::Verb::Advance, "");
}

std::string PathPlayer::describeWait(Program& program) const {
    GameScene* scene = gameScene(program);
    GameRuntime* runtime = scene ? scene->runtime() : nullptr;
    if (!runtime) return "no game running";
    std::string text = "state " + std::to_string(static_cast<int>(runtime->state()));
    const Command* command = runtime->currentCommand();
    if (ScriptPool* pool = runtime->pool(); pool && command) {
        text += " after " + sjis::toUtf8(pool->scriptName()) + " command " +
                std::to_string(runtime->currentIndex() - 1) + " (" +
                std::string(pool->keywordOf(*command)) + ")";
        // A negative number marks a command that carries no message number.
        if (command->MessageNumber() >= 0)
            text += " message " + std::to_string(command->MessageNumber());
    }
    return text;
}

} // namespace

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Ended:
        return "ended";
    case Outcome::Stuck:
        return "stuck";
    case Outcome::OutOfTicks:
        return "cut off";
    case Outcome::NotStarted:
        return "not started";
    }
    return "?";
}

// Two successive choices of two branches show the order. The first path plays {0, 0} and queues
// {1} and {0, 1}; playing {1} takes branch 0 at the second choice and queues {1, 1}. That makes
// four paths, with no combination played twice.
Report exploreGame(const Options& options) {
    Report report;
    std::set<std::pair<std::string, int>> executed;
    ScriptCatalogue catalogue;
    // The queue starts with one empty route, which prescribes nothing and so takes the first
    // branch throughout.
    std::deque<std::vector<int>> queue{{}};
    while (!queue.empty() && report.paths.size() < options.maxPaths) {
        std::vector<int> route = std::move(queue.front());
        queue.pop_front();
        std::vector<Fork> forks;
        PathPlayer player(options, std::move(route), executed, &catalogue);
        report.paths.push_back(player.play(forks));
        // The untaken branches of every new choice, in the order met.
        for (const Fork& fork : forks)
            for (int branch = 1; branch < fork.offered; ++branch) {
                std::vector<int> next = fork.prefix;
                next.push_back(branch);
                queue.push_back(std::move(next));
            }
    }
    // Counts queued routes only; choices that those routes would have met later are not known and
    // not included.
    report.unplayed = queue.size();
    report.catalogued = catalogue.scripts;
    for (const ScriptItem& item : catalogue.items)
        if (!executed.count({item.script, item.index})) report.unreached.push_back(item);
    // An item counts as reached when its script name and command index match a recorded pair, so
    // both sides must name scripts and number commands alike.
    return report;
}

} // namespace quilla::explore
