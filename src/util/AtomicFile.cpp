/*
 * Replaces files whole and recognises the temporary names that doing so can leave behind. open()
 * creates a uniquely named file beside the target, write() fills it, and commit() forces it to
 * disk and renames it over the target. failed_ carries a write error through to commit(), and a
 * non-empty temp_ marks a file that still has to be removed. The name parser reads the same
 * pattern that open() builds, so the two must change together or the sweep misses leftovers.
 */
#include "util/AtomicFile.h"

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace quilla {

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open() {
    discard();
    failed_ = false;
    // The process id keeps two running programs apart and the counter two writers within one, so
    // they do not share a temporary file.
    static std::atomic<unsigned> counter{0};
    // Same directory as the target so that the final rename stays on one
    // file system and is atomic.
    temp_ = target_;
    temp_ += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    file_ = std::fopen(temp_.c_str(), "wb");
    if (!file_) {
        failed_ = true;
        temp_.clear();
        return false;
    }
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (!file_ || failed_) {
        failed_ = true;
        return false;
    }
    if (size != 0 && std::fwrite(data, 1, size, file_) != size)
        failed_ = true;
    return !failed_;
}

bool AtomicFile::commit() {
    if (!file_)
        return false;
    // The bytes must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0)
        failed_ = true;
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    if (!failed_ && std::rename(temp_.c_str(), target_.c_str()) != 0)
        failed_ = true;
    if (failed_) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

void AtomicFile::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        temp_.clear();
    }
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    AtomicFile file(target);
    if (!file.open())
        return false;
    // The result can be dropped here: a failed write sets failed_, which makes commit() return
    // false.
    file.write(bytes);
    return file.commit();
}

bool readWholeFile(const std::filesystem::path& file, std::string& out) {
    out.clear();
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    // fread gives 0 both at the end and on an error; after an error `out` keeps what was read so
    // far.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::optional<StagingName> parseStagingFileName(std::string_view name) {
    // From the end: digits, "-", digits, then the mark after a non-empty
    // name.
    auto digitsBefore = [&name](std::size_t end) {
        std::size_t i = end;
        while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9')
            --i;
        return i;
    };
    // For "a.dat.tmp123-4" the last digits start at 13 and the process id at 9, so the mark is
    // "tmp" and the target "a.dat".
    std::size_t end = name.size();
    std::size_t start = digitsBefore(end);
    if (start == end || start == 0 || name[start - 1] != '-') return std::nullopt;
    end = start - 1;
    start = digitsBefore(end);
    if (start == end || start < 5 || name[start - 4] != '.') return std::nullopt;
    const std::string_view mark = name.substr(start - 3, 3);
    if (mark != "tmp" && mark != "new" && mark != "old") return std::nullopt;
    return StagingName{name.substr(0, start - 4), mark};
}

bool isStagingFileName(std::string_view name) {
    return parseStagingFileName(name).has_value();
}

int sweepStagingFiles(const std::filesystem::path& dir) {
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be opened sets ec, which ends the loop at once with 0 removed.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError) continue;
        if (!isStagingFileName(it->path().filename().string())) continue;
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

} // namespace quilla
