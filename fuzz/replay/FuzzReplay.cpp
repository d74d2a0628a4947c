// Plays a fuzz target's inputs without libFuzzer: the empty input, then each
// file named or found in the directories named, in name order. The normal
// build makes every target this way and the tests replay the seed corpora,
// so a target that no longer builds, or an input that once passed and now
// crashes, shows in every test run rather than only when someone fuzzes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (!fs::is_directory(argv[i], error)) {
            files.emplace_back(argv[i]);
            continue;
        }
        for (const auto& entry : fs::directory_iterator(argv[i], error))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    // libFuzzer never passes a null pointer, even for no bytes.
    static const std::uint8_t nothing[1] = {};
    LLVMFuzzerTestOneInput(nothing, 0);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s cannot be read\n", file.c_str());
            return 1;
        }
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        LLVMFuzzerTestOneInput(bytes.empty() ? nothing : bytes.data(), bytes.size());
    }
    std::printf("%zu inputs played\n", files.size() + 1);
    return 0;
}
