/*
 * Turns a test's GameFiles into archives and save files in a temporary directory, then starts a
 * Program there on a headless platform with a virtual timer. Time moves only in runUntil(), where
 * the runner delivers the input due and the program makes one pass at a time. Everything the
 * program traces collects in one string, which the query methods search afresh on each call. Once
 * the program has ended or failed to start, running does nothing, but the trace can still be read.
 */
#include "game/GamePlay.h"

#include "app/GameWorld.h"
#include "core/SceneManager.h"
#include "platform/headless/InputScript.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "support/GameArchives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace quilla::test {

// A second script of the same name replaces the first, whereas pictures and files are appended to
// their archive's list.
GameFiles& GameFiles::script(std::string name, std::string text) {
    scripts[std::move(name)] = std::move(text);
    return *this;
}

GameFiles& GameFiles::picture(const std::string& archive, std::string name, Surface picture) {
    pictures[archive].emplace_back(std::move(name), std::move(picture));
    return *this;
}

GameFiles& GameFiles::file(const std::string& archive, std::string name, std::string bytes) {
    files[archive].emplace_back(std::move(name), std::move(bytes));
    return *this;
}

namespace {

// The archives of `files`, pictures as PNG files.
void writeArchives(const std::filesystem::path& dir, const GameFiles& files) {
    // The three kinds share one map by archive name, so pictures and raw files given for the same
    // archive end up together, pictures first.
    GameArchives::Entries entries;
    for (const auto& [name, text] : files.scripts)
        entries["scr"].emplace_back(name, text);
    for (const auto& [archive, pictures] : files.pictures)
        for (const auto& [name, picture] : pictures)
            entries[archive].emplace_back(name, pngFile(picture, dir));
    for (const auto& [archive, list] : files.files)
        for (const auto& entry : list)
            entries[archive].push_back(entry);
    GameArchives::writeFiles(dir, entries);
}

} // namespace

GamePlay::GamePlay(const GameFiles& files, const std::string& start, const std::string& input,
                   const std::filesystem::path& loose, const std::filesystem::path& textOutput,
                   platform::SpeechOutput* speech) {
    writeArchives(dir_.path(), files);
    if (!files.save.empty()) std::filesystem::create_directories(dir_.path() / "save");
    for (const auto& [name, bytes] : files.save)
        writeFile(dir_.path() / "save" / name, bytes);
    // Set before the Program exists so that start-up lines are captured too. `traced_` is declared
    // before `trace_` and therefore outlives it.
    trace_.captureToString(&traced_);
    ProgramOptions options;
    options.gameDirectory = dir_.path();
    options.looseDirectory = loose;
    options.textOutput = textOutput;
    options.speech = speech;
    if (!start.empty()) {
        // "a.sc#b" starts script "a.sc" at label "b". Without a '#' the position is npos, and
        // substr() then takes the whole name.
        const auto hash = start.rfind('#');
        options.startScript = start.substr(0, hash);
        if (hash != std::string::npos) options.startLabel = start.substr(hash + 1);
    }
    std::vector<std::string> errors;
    auto actions = platform::parseInputScript(input, errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    // The program and runner are built on members declared before them, so they are destroyed
    // first.
    program_ = std::make_unique<Program>(platform_, timer_, trace_, options);
    runner_ = std::make_unique<HeadlessRunner>(platform_, timer_, std::move(actions), 0);
    // A constructor cannot end the test, so a failed start is recorded and `ended_` makes later
    // runs return at once instead of looping.
    if (!program_->start()) {
        ADD_FAILURE() << "the program did not start:\n" << traced_;
        ended_ = true;
    }
}

GamePlay::~GamePlay() {
    program_->shutdown();
}

// Each line gets tick 0 to satisfy the parser: "click 400 300" becomes "0 click 400 300". The
// actions are performed immediately without a pass, so call runUntil() before checking their
// effect.
void GamePlay::act(const std::string& lines) {
    std::istringstream in(lines);
    std::string script, line;
    while (std::getline(in, line))
        if (!line.empty()) script += "0 " + line + "\n";
    std::vector<std::string> errors;
    auto actions = platform::parseInputScript(script, errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    for (const auto& action : actions) runner_->perform(action, *program_);
}

std::uint32_t GamePlay::now() {
    return program_->clock().now();
}

void GamePlay::runUntil(std::uint32_t tick) {
    while (!ended_ && now() < tick) {
        // When beforePass() returns false, the program's pass is skipped and the run ends.
        if (!runner_->beforePass(*program_) || !program_->pass()) ended_ = true;
    }
}

// Earlier lines count too, so text already in the trace returns without running. `count` starts at
// 1 and tickOf()'s index at 0, hence the subtraction.
long GamePlay::runUntilTraced(const std::string& what, std::uint32_t limit, int count) {
    const std::uint32_t end = now() + limit;
    while (!ended_ && now() < end && tickOf(what, count - 1) < 0)
        runUntil(now() + 1);
    return tickOf(what, count - 1);
}

std::vector<std::string> GamePlay::lines(const std::string& what) const {
    std::vector<std::string> out;
    std::istringstream in(traced_);
    std::string line;
    while (std::getline(in, line)) {
        // The search covers the whole line, tick included, so a leading tab in `what` ties it to
        // the start of a field.
        if (line.find(what) == std::string::npos) continue;
        const auto tab = line.find('\t');
        out.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return out;
}

long GamePlay::tickOf(const std::string& what, int nth) const {
    std::istringstream in(traced_);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(what) == std::string::npos) continue;
        // Compared before it is decremented: with `nth` 1 the first match only lowers it to 0, and
        // the second is returned.
        if (nth-- == 0) return std::stol(line.substr(0, line.find('\t')));
    }
    return -1;
}

void GamePlay::recordAudio() {
    runner_->setAudioOutput((dir_.path() / "recorded.wav").string());
}

std::vector<std::int16_t> GamePlay::recordedAudio() {
    // The runner must finish the file before it is read back.
    EXPECT_TRUE(runner_->finish());
    const std::string wav = readFile(dir_.path() / "recorded.wav");
    std::vector<std::int16_t> samples;
    const auto data = wav.find("data");
    if (data == std::string::npos || data + 8 > wav.size()) return samples;
    // Samples begin 8 bytes after "data", past the chunk's name and size. With "data" at 36 in a
    // 52-byte file, (52 - 36 - 8) / 2 gives 4 samples.
    samples.resize((wav.size() - data - 8) / 2);
    std::memcpy(samples.data(), wav.data() + data + 8, samples.size() * 2);
    return samples;
}

GameScene* GamePlay::gameScene() {
    return dynamic_cast<GameScene*>(program_->scenes().current());
}

GameWorld* GamePlay::gameWorld() {
    GameScene* scene = gameScene();
    // Casting a pointer gives null for hooks of another type, matching the null for no scene or no
    // runtime.
    return scene && scene->runtime() ? dynamic_cast<GameWorld*>(&scene->runtime()->hooks())
                                     : nullptr;
}

std::uint32_t GamePlay::pixel(int x, int y) {
    Surface* screen = program_->screen();
    // Without a screen the result is 0, the same as a black pixel.
    if (!screen) return 0;
    return screen->GetPixelRaw(x, y) & 0xFFFFFF;
}

} // namespace quilla::test
