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
    if (const char* env = std::getenv("QUILLA_TESTDATA"))
        return env;
    return sourceDir().parent_path() / "shared" / "testdata";
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("quilla-test-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& file) {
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
