#include "save/SaveFile.h"

#include "media/picture/PngCodec.h"
#include "save/DeflateFileWriter.h"
#include "save/InflateFileReader.h"
#include "util/AtomicFile.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <vector>
#include <system_error>

namespace quilla {

namespace {

namespace fs = std::filesystem;

// magic + 0, comment (at most 255 bytes) + 0, route.
constexpr std::size_t kRouteBytes = 4;
constexpr std::size_t kMaxHeaderBytes =
    kSaveMagic.size() + 1 + kMaxStoredCommentBytes + 1 + kRouteBytes;

// A body line longer than this marks a damaged (or hostile) file: no real
// variable or backlog line comes near it, and it bounds what one line holds.
constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

// How many decompressed bytes the reader asks for at a time.
constexpr std::size_t kReadChunk = 4096;

fs::path slotPath(const fs::path& saveDir, int slot, const char* extension) {
    if (slot < 0 || slot > 9999) return {};
    char name[16];
    std::snprintf(name, sizeof name, "quil%04d.%s", slot, extension);
    return saveDir / name;
}

// Parses the header at the start of `bytes`. Returns its length in bytes, or
// 0 when the bytes do not start with a whole, well-formed header.
std::size_t parseHeader(std::string_view bytes, SaveHeader& header) {
    if (bytes.size() < kSaveMagic.size() + 1 || bytes.substr(0, kSaveMagic.size()) != kSaveMagic ||
        bytes[kSaveMagic.size()] != '\0')
        return 0;
    std::size_t pos = kSaveMagic.size() + 1;
    std::size_t end = bytes.find('\0', pos);
    if (end == std::string_view::npos || end - pos > kMaxStoredCommentBytes) return 0;
    std::size_t routeAt = end + 1;
    if (bytes.size() - routeAt < kRouteBytes) return 0;
    std::uint32_t route = 0;
    for (std::size_t i = 0; i < kRouteBytes; ++i)
        route |= std::uint32_t(static_cast<unsigned char>(bytes[routeAt + i])) << (8 * i);
    header.comment.assign(bytes.substr(pos, end - pos));
    header.route = static_cast<std::int32_t>(route);
    return routeAt + kRouteBytes;
}

// Reads and parses the header of `file`; its length, or 0 when it is not a save.
std::size_t loadHeader(const fs::path& file, SaveHeader& header) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return 0;
    char bytes[kMaxHeaderBytes];
    std::size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    SaveHeader parsed;
    std::size_t length = parseHeader(std::string_view(bytes, got), parsed);
    if (length != 0) header = std::move(parsed);
    return length;
}

std::string headerBytes(const SaveHeader& header) {
    std::string out;
    out.reserve(kMaxHeaderBytes);
    out.append(kSaveMagic);
    out.push_back('\0');
    out.append(header.comment);
    out.push_back('\0');
    auto route = static_cast<std::uint32_t>(header.route);
    for (std::size_t i = 0; i < kRouteBytes; ++i)
        out.push_back(static_cast<char>(route >> (8 * i)));
    return out;
}

// A name beside `target`: ".new" for a finished file that waits to be put
// in place, ".old" for the old file moved aside meanwhile.
fs::path stagingPath(const fs::path& target, const char* mark = ".new") {
    static std::atomic<unsigned> counter{0};
    fs::path staged = target;
    staged += mark + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return staged;
}

bool renamed(const fs::path& from, const fs::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void removeQuietly(const fs::path& file) {
    if (file.empty()) return;
    std::error_code ec;
    fs::remove(file, ec);
}

// A target that is a directory (or anything else but a file) cannot be
// replaced by a rename; finding that out before the first rename keeps the
// pair of files consistent.
bool replaceable(const fs::path& target) {
    std::error_code ec;
    auto status = fs::symlink_status(target, ec);
    if (ec) return status.type() == fs::file_type::not_found;
    return status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular;
}

bool writeSaveBody(const fs::path& file, const SaveHeader& header, std::string_view body) {
    DeflateFileWriter writer;
    if (!writer.Open(file, headerBytes(header))) return false;
    if (!writer.Write(body.data(), body.size())) return false;
    return writer.Close();
}

} // namespace

fs::path saveFilePath(const fs::path& saveDir, int slot) {
    return slotPath(saveDir, slot, "sav");
}

fs::path thumbnailPath(const fs::path& saveDir, int slot) {
    return slotPath(saveDir, slot, "png");
}

bool readSaveHeader(const fs::path& file, SaveHeader& header) {
    return loadHeader(file, header) != 0;
}

bool writeSave(const fs::path& saveFile, const fs::path& thumbFile, const SaveHeader& header,
               std::string_view body, const Surface* thumbnail,
               const std::function<void()>& beforeEachMove) {
    const auto putInPlace = [&beforeEachMove](const fs::path& from, const fs::path& to) {
        if (beforeEachMove) beforeEachMove();
        return renamed(from, to);
    };
    // A comment a reader would refuse, or one cut short by a 0 byte, would
    // make a save that cannot be read back as written.
    if (saveFile.empty() || header.comment.size() > kMaxStoredCommentBytes ||
        header.comment.find('\0') != std::string::npos)
        return false;
    if (thumbnail && (thumbFile.empty() || !thumbnail->is32())) return false;
    if (!replaceable(saveFile) || (thumbnail && !replaceable(thumbFile))) return false;

    // Both files are finished under staging names first (each of those
    // written through its own temporary file, so a staged file is whole).
    const fs::path stagedSave = stagingPath(saveFile);
    const fs::path stagedThumb = thumbnail ? stagingPath(thumbFile) : fs::path{};
    bool ok = writeSaveBody(stagedSave, header, body);
    if (ok && thumbnail) ok = SaveAsPng(*thumbnail, stagedThumb);
    if (!ok) {
        removeQuietly(stagedSave);
        removeQuietly(stagedThumb);
        return false;
    }

    if (!thumbnail) {
        if (putInPlace(stagedSave, saveFile)) return true;
        removeQuietly(stagedSave);
        return false;
    }

    // The pair goes in place so that the slot never shows the picture of one
    // game beside the save of another, even when the program is killed
    // between two renames: the old thumbnail is moved aside first (for that
    // moment the slot counts as unused), then the save goes in, then its
    // thumbnail. The old files stay under ".old" names until the end, so a
    // failed rename can put the old pair back; repairSavePairs finishes or
    // undoes at start-up what a killed run left half done.
    std::error_code ec;
    fs::path oldSave;
    if (fs::is_regular_file(saveFile, ec)) {
        oldSave = stagingPath(saveFile, ".old");
        fs::create_hard_link(saveFile, oldSave, ec);
        if (ec) oldSave.clear();
    }
    fs::path oldThumb;
    if (fs::is_regular_file(thumbFile, ec)) {
        oldThumb = stagingPath(thumbFile, ".old");
        if (!putInPlace(thumbFile, oldThumb)) oldThumb.clear();
    }
    const auto giveUp = [&] {
        if (!oldThumb.empty()) (void)renamed(oldThumb, thumbFile);
        removeQuietly(stagedSave);
        removeQuietly(stagedThumb);
        removeQuietly(oldSave);
        return false;
    };
    if (fs::exists(thumbFile, ec)) return giveUp(); // could not be moved aside
    if (!putInPlace(stagedSave, saveFile)) return giveUp();
    if (!putInPlace(stagedThumb, thumbFile)) {
        // The new save without its picture would stand for a game the slot
        // does not show: the old save goes back beside the old thumbnail.
        if (oldSave.empty() || !renamed(oldSave, saveFile)) removeQuietly(saveFile);
        return giveUp();
    }
    removeQuietly(oldSave);
    removeQuietly(oldThumb);
    return true;
}

int repairSavePairs(const fs::path& saveDir) {
    // The staging files of the directory, by the name they stand for.
    struct Staged {
        std::vector<fs::path> fresh; // ".new"
        std::vector<fs::path> old;   // ".old"
    };
    std::map<std::string, Staged, std::less<>> staged;
    std::error_code ec;
    for (fs::directory_iterator it(saveDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError) continue;
        const std::string name = it->path().filename().string();
        const auto parsed = parseStagingFileName(name);
        if (!parsed) continue;
        Staged& entry = staged[std::string(parsed->target)];
        if (parsed->mark == "new") entry.fresh.push_back(it->path());
        if (parsed->mark == "old") entry.old.push_back(it->path());
    }
    const auto newest = [](const std::vector<fs::path>& files) {
        fs::path best;
        fs::file_time_type bestTime{};
        for (const fs::path& file : files) {
            std::error_code timeError;
            const auto time = fs::last_write_time(file, timeError);
            if (timeError) continue;
            if (best.empty() || time > bestTime) best = file, bestTime = time;
        }
        return best;
    };
    const auto lookup = [&staged](const std::string& target) -> const Staged* {
        const auto it = staged.find(target);
        return it == staged.end() ? nullptr : &it->second;
    };

    // Nothing was left half saved (the usual start): no slot to look at.
    if (staged.empty()) return 0;
    int repaired = 0;
    for (int slot = 0; slot <= 9999; ++slot) {
        const fs::path thumb = thumbnailPath(saveDir, slot);
        const Staged* thumbs = lookup(thumb.filename().string());
        if (!thumbs || fs::exists(thumb, ec)) continue;
        // A save still waiting under its staging name was never put in
        // place: the old pair stands, so the old thumbnail comes back.
        // Otherwise the new save is in place and its thumbnail follows it.
        const Staged* saves = lookup(saveFilePath(saveDir, slot).filename().string());
        const bool saveWaiting = saves && !saves->fresh.empty();
        const fs::path back = newest(saveWaiting ? thumbs->old : thumbs->fresh);
        if (!back.empty() && renamed(back, thumb)) ++repaired;
    }
    return repaired;
}

void tidySaveDirectory(const fs::path& saveDir) {
    (void)repairSavePairs(saveDir);
    (void)sweepStagingFiles(saveDir);
}

// --- SaveFileReader ---

SaveFileReader::SaveFileReader() = default;
SaveFileReader::~SaveFileReader() = default;

bool SaveFileReader::open(const fs::path& file) {
    close();
    SaveHeader header;
    std::size_t length = loadHeader(file, header);
    if (length == 0) return false;
    auto body = std::make_unique<InflateFileReader>();
    if (!body->Open(file, length)) return false;
    header_ = std::move(header);
    body_ = std::move(body);
    ended_ = false;
    failed_ = false;
    return true;
}

void SaveFileReader::close() {
    if (body_) body_->Close();
    body_.reset();
    pending_.clear();
    pendingPos_ = 0;
    ended_ = true;
}

// Appends the next decompressed bytes to pending_. False at the end of the
// body (failed_ set when the end was not the stream's proper end).
bool SaveFileReader::fill() {
    if (ended_ || !body_) return false;
    char chunk[kReadChunk];
    // One Read may legitimately produce nothing (its compressed input held
    // only stream structure); keep going until bytes come, the stream ends
    // or the reader gives up on damaged data.
    for (;;) {
        std::size_t n = body_->Read(chunk, sizeof chunk);
        if (n != 0) {
            pending_.append(chunk, n);
            return true;
        }
        if (!body_->IsOpen() || body_->AtEnd()) {
            failed_ = !body_->IsOpen();
            ended_ = true;
            return false;
        }
    }
}

std::optional<std::string> SaveFileReader::nextLine() {
    std::size_t searchFrom = pendingPos_;
    for (;;) {
        std::size_t lf = pending_.find('\n', searchFrom);
        if (lf != std::string::npos) {
            std::string line = pending_.substr(pendingPos_, lf - pendingPos_);
            pendingPos_ = lf + 1;
            return line;
        }
        // Drop what was handed out before the buffer grows further.
        if (pendingPos_ != 0) {
            pending_.erase(0, pendingPos_);
            pendingPos_ = 0;
        }
        searchFrom = pending_.size();
        if (pending_.size() > kMaxLineBytes) {
            failed_ = true;
            close();
            return std::nullopt;
        }
        if (!fill()) break;
    }
    // The body ended: a last line without its line feed still counts, unless
    // the data was damaged.
    if (failed_ || pending_.empty()) {
        pending_.clear();
        return std::nullopt;
    }
    std::string line = std::move(pending_);
    pending_.clear();
    return line;
}

// --- comment ---

std::string cleanSaveComment(std::string_view text) {
    auto isLead = [](unsigned char c) {
        return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
    };
    std::string out;
    out.reserve(std::min(text.size() * 2, kMaxCommentBytes));
    auto put = [&](std::string_view character) {
        if (out.size() + character.size() > kMaxCommentBytes) return false;
        out.append(character);
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        bool more = true;
        if (isLead(c)) {
            if (i + 1 >= text.size()) break; // half a character at the end
            more = put(text.substr(i, 2));
            ++i;
        } else if (c == '\\') {
            more = put("\x81\x8F");
        } else if (c >= 0x20) {
            more = put(text.substr(i, 1));
        }
        if (!more) break;
    }
    return out;
}

} // namespace quilla
