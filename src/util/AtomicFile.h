#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

// Writes a file through a temporary file in the same directory that is
// renamed over the target only when every write and the close succeeded, so a
// crash or a full disk never leaves a half-written file where a good one was.
// A writer destroyed without a successful commit() removes its temporary file
// and leaves the target untouched.
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the temporary file. False when it cannot be created.
    [[nodiscard]] bool open();
    // Appends bytes; a failed write is remembered and makes commit() fail.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // Flushes, syncs, closes and renames over the target. False on any failure
    // (and then only the temporary file is removed).
    [[nodiscard]] bool commit();
    // Abandons the temporary file.
    void discard();

    bool failed() const { return failed_; }
    const std::filesystem::path& target() const { return target_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// Writes the whole of `bytes` to `target` through an AtomicFile.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// One of the program's own staging names: the name of the file it stands
// for, then ".tmp" (being written), ".new" (written, waiting to be put in
// place) or ".old" (an old file moved aside while its successor goes in),
// a process id, "-" and a number. A killed write leaves such files behind.
struct StagingName {
    std::string_view target; // the file name it stands for
    std::string_view mark;   // "tmp", "new" or "old"
};
std::optional<StagingName> parseStagingFileName(std::string_view name);
bool isStagingFileName(std::string_view name);
// Removes the staging files a killed run left directly in `dir` (nothing
// else, and nothing in folders below it); the number removed.
int sweepStagingFiles(const std::filesystem::path& dir);

// Reads a whole file into `out`. False when it cannot be opened or read.
[[nodiscard]] bool readWholeFile(const std::filesystem::path& file, std::string& out);

} // namespace quilla
