#include "support/FreshGame.h"

#include "app/HeadlessRunner.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/font/FontLibrary.h"
#include "media/picture/DecodedPictureStore.h"
#include "platform/Events.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace quilla::fuzzing {

namespace fs = std::filesystem;

const FuzzPlaces& fuzzPlaces(const char* target) {
    static const FuzzPlaces places = [target] {
        FuzzPlaces made;
        const char* game = std::getenv("QUILLA_FUZZ_GAME");
        if (!game || !*game) {
            std::fprintf(stderr,
                         "%s: set QUILLA_FUZZ_GAME to a game directory made by quilla-demo\n",
                         target);
            std::abort();
        }
        made.game = game;
        made.scratch =
            fs::temp_directory_path() / (std::string(target) + "_" + std::to_string(::getpid()));
        fs::create_directories(made.scratch);
        return made;
    }();
    return places;
}

namespace {

// The font library of the process. Starting it reads the font
// configuration and every installed font's description, which costs more
// than a short input's whole play; the real program, too, keeps one for all
// the games it plays. What it keeps is which installed face answers a name
// and the faces it opened, so the next input finds the same faces.
font::FontLibrary& processFonts() {
    static font::FontLibrary fonts;
    return fonts;
}

// The archives of the game, opened once for the process: reading the ten
// indexes costs a short input a tenth of its time, and the archives hold the
// same game for every input. Each reader keeps only the entry it was last
// asked for, and every reading selects its entry first. Null when the game
// cannot be opened: each program then tries and fails as it would alone.
ArchiveSlots* processArchives(const fs::path& game) {
    // Made in place: the slots keep a reference to the key table.
    struct Opened {
        explicit Opened(const fs::path& game) : keys(KeyTable::embedded(nullptr)) {
            if (!keys) return;
            slots = std::make_unique<ArchiveSlots>(*keys);
            if (!slots->openAll(game)) slots.reset();
        }
        std::optional<KeyTable> keys;
        std::unique_ptr<ArchiveSlots> slots;
    };
    static const Opened opened(game);
    return opened.slots.get();
}

// The pictures decoded from those archives: decoding the same title, stage
// and window pictures again for every input took a tenth of a short input's
// time. The archives never change while the process runs.
DecodedPictureStore& processDecodedPictures() {
    static DecodedPictureStore pictures;
    return pictures;
}

// The options with the process's archives, pictures and fonts, and the save directory
// emptied: the settings, saves and unlocked pictures of the input before are
// gone before the program reads them in its constructor.
ProgramOptions prepared(ProgramOptions options) {
    if (!options.archives) {
        options.archives = processArchives(options.gameDirectory);
        if (options.archives) options.decodedPictures = &processDecodedPictures();
    }
    if (!options.fonts) options.fonts = &processFonts();
    if (options.saveDirectory.empty()) options.saveDirectory = fuzzPlaces("fuzz").scratch / "save";
    std::error_code ec;
    fs::remove_all(options.saveDirectory, ec);
    fs::create_directories(options.saveDirectory, ec);
    return options;
}

platform::InputEvent shiftKey(platform::InputEvent::Type type) {
    platform::InputEvent e;
    e.type = type;
    e.key = platform::vk::Shift;
    return e;
}

} // namespace

FreshGame::FreshGame(ProgramOptions options, bool report)
    : program_(platform_, timer_, trace_, prepared(std::move(options))) {
    platform_.setKeepsPicture(false);
    if (report) return;
    // The report's drawing timings cost more than most inputs' whole play
    // and depend on no input. Shift is down before the start (taken from
    // the queue as the platform takes it) and comes up at the first pass.
    platform_.pushEvent(shiftKey(platform::InputEvent::Type::KeyDown));
    platform::InputEvent taken;
    (void)platform_.pollEvent(taken);
    platform_.pushEvent(shiftKey(platform::InputEvent::Type::KeyUp));
}

FreshGame::~FreshGame() {
    program_.shutdown();
}

bool FreshGame::start() {
    running_ = program_.start();
    return running_;
}

bool FreshGame::play(std::vector<platform::InputAction> actions, std::uint32_t until,
                     const std::function<bool(Program&)>& stop) {
    if (!running_) return false;
    std::vector<std::uint32_t> ticks;
    ticks.reserve(actions.size());
    for (const auto& action : actions)
        ticks.push_back(action.tick);
    HeadlessRunner runner(platform_, timer_, std::move(actions), until);
    // The clock at the runner's last call: every action up to it is handed over.
    std::uint32_t handedThrough = 0;
    auto beforePass = [&] {
        handedThrough = program_.clock().now();
        return runner.beforePass(program_);
    };
    for (;;) {
        if (!beforePass()) return true;
        const int waits = platform_.waits();
        if (!program_.pass()) {
            program_.shutdown();
            running_ = false;
            return false;
        }
        if (stop && stop(program_)) return true;
        // The ticks that go by before the next pass, counting the one at
        // its start.
        std::uint32_t gone = 1;
        if (platform_.waits() != waits) {
            // The pass rested: as long as the real program's wait would last
            // (at most a second, then it looks again), the ticks go by with
            // no pass, until an action falls due or the run's end comes.
            const std::uint32_t rest = std::min<RestTicks>(program_.restTicks(), 100);
            const auto next = std::upper_bound(ticks.begin(), ticks.end(), handedThrough);
            const std::uint32_t due = next == ticks.end() ? until : std::min(*next, until);
            for (; gone < rest && program_.clock().now() < due; ++gone)
                (void)beforePass();
        }
        for (; gone < pace_; ++gone)
            if (!beforePass()) return true;
    }
}

} // namespace quilla::fuzzing
