#pragma once

#include <filesystem>
#include <string>

namespace quilla::test {

// Root of the source tree (the repository checkout).
std::filesystem::path sourceDir();
// Root of the build tree; the built tools live in its tools/ folder.
std::filesystem::path binaryDir();
// The shared test data that sits beside the checkout (../shared/testdata).
std::filesystem::path sharedTestData();

// A fresh, empty directory removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The demo game as quilla-demo writes it, made once per test run by the
// `demo_game` test (tests that play it require that fixture) into the build
// tree; made here when missing or older than the tool (a test binary run on
// its own). Empty when it cannot be made. Treat it as read-only.
std::filesystem::path demoGame();
// A copy of the demo game's archives in `to` (created), for a test that
// lets the program write beside them. False when there is no demo game.
[[nodiscard]] bool copyDemoGame(const std::filesystem::path& to);

// Whole-file helpers for fixtures.
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

} // namespace quilla::test
