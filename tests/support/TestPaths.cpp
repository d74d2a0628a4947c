/*
 * Locates the source, build and shared data folders, makes the demo game when needed, and gives
 * tests scratch directories and whole-file reads and writes. copyDemoGame goes through demoGame,
 * so asking for a copy can trigger the build. Failures to make or copy the game come back as an
 * empty path or false.
 */
#include "support/TestPaths.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace quilla::test {

std::filesystem::path sourceDir() { return QUILLA_SOURCE_DIR; }
std::filesystem::path binaryDir() { return QUILLA_BINARY_DIR; }

std::filesystem::path sharedTestData() {
    // The environment variable wins over the folder beside the checkout.
    if (const char* env = std::getenv("QUILLA_TESTDATA"))
        return env;
    return sourceDir().parent_path() / "shared" / "testdata";
}

std::filesystem::path demoGame() {
    namespace fs = std::filesystem;
    const fs::path game = binaryDir() / "demo-game";
    const fs::path tool = binaryDir() / "tools" / "quilla-demo";
    std::error_code ec;
    const auto made = fs::last_write_time(game / "scr.paz", ec);
    // The order matters: a missing archive sets ec and stops the test at once, while a missing
    // tool sets it in the middle call and is caught by the last check.
    if (!ec && made >= fs::last_write_time(tool, ec) && !ec) return game;
    // Written beside and renamed into place, so that a half-written game is
    // never taken for a made one.
    const fs::path partial = binaryDir() / ("demo-game.tmp" + std::to_string(::getpid()));
    fs::remove_all(partial, ec);
    // The quotes keep paths with spaces whole in the shell.
    const std::string command = "'" + tool.string() + "' '" + partial.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        fs::remove_all(partial, ec);
        return {};
    }
    // A rename cannot replace a directory that has files in it, so the outdated game goes first.
    fs::remove_all(game, ec);
    fs::rename(partial, game, ec);
    if (ec) fs::remove_all(partial, ec);
    // If another process put its game in place first, the rename fails but that game is found here
    // and used.
    return fs::exists(game / "scr.paz", ec) ? game : fs::path();
}

bool copyDemoGame(const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    const fs::path game = demoGame();
    if (game.empty()) return false;
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(game, ec)) {
        if (entry.path().extension() != ".paz") continue;
        fs::copy_file(entry.path(), to / entry.path().filename(),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    // Also reports a folder that could not be listed, for which the loop runs zero times.
    return !ec;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("quilla-test-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++));
        std::error_code ec;
        // False for a name already taken, so the next number is tried and the directory is sure to
        // be new. The process id keeps parallel test programs apart, the atomic counter threads
        // within one.
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    // With an error code the removal reports failure without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace quilla::test
