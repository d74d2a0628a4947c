#pragma once

#include "media/surface/Surface.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

class InflateFileReader;

// The text every save file starts with (followed by a 0 byte).
inline constexpr std::string_view kSaveMagic = "brelin/quilla bereton 1.00";
// The longest comment a reader accepts; anything longer marks a damaged file.
inline constexpr std::size_t kMaxStoredCommentBytes = 255;
// The longest comment the comment dialog hands on, after cleaning.
inline constexpr std::size_t kMaxCommentBytes = 99;
// The thumbnail's size, and the screen size it is made from.
inline constexpr int kThumbnailWidth = 100;
inline constexpr int kThumbnailHeight = 75;

// "quil%04d.sav" / "quil%04d.png" in the save directory; slot 0..9999, else empty path.
std::filesystem::path saveFilePath(const std::filesystem::path& saveDir, int slot);
std::filesystem::path thumbnailPath(const std::filesystem::path& saveDir, int slot);

struct SaveHeader {
    std::string comment; // Shift-JIS, without its 0 byte
    std::int32_t route = 0;
};

// Reads magic, comment and route without decompressing; false for a missing
// file, another magic, a comment longer than 255 bytes or a truncated header.
[[nodiscard]] bool readSaveHeader(const std::filesystem::path& file, SaveHeader& header);

// Writes a save: the header raw, then one zlib stream holding `body` (text
// lines already formed). Save and thumbnail (when given) go to temporary
// files that are renamed over the old ones only when both were written, so
// the previous save in the slot survives any failure. False on any failure,
// leaving no new or half-written file.
// `beforeEachMove`, when given, is called before each rename that puts the
// pair in place (the kill tests stop the process there).
[[nodiscard]] bool writeSave(const std::filesystem::path& saveFile,
                             const std::filesystem::path& thumbFile, const SaveHeader& header,
                             std::string_view body, const Surface* thumbnail,
                             const std::function<void()>& beforeEachMove = {});

// Completes the save pairs a killed writeSave left half in place (a slot
// whose thumbnail is missing while its staged files are there): the old
// thumbnail comes back when the new save never went in, else the new
// thumbnail joins the new save. Run before the staging files are swept; the
// number of slots repaired.
int repairSavePairs(const std::filesystem::path& saveDir);
// What start-up does to the save directory before anything reads it: the
// half-done pairs repaired, then every staging file of a killed run swept.
void tidySaveDirectory(const std::filesystem::path& saveDir);

// Opens a save for reading its body line by line (the header checked as
// readSaveHeader does).
class SaveFileReader {
  public:
    SaveFileReader();
    ~SaveFileReader();
    SaveFileReader(const SaveFileReader&) = delete;
    SaveFileReader& operator=(const SaveFileReader&) = delete;

    [[nodiscard]] bool open(const std::filesystem::path& file);
    const SaveHeader& header() const { return header_; }
    // A body line without its line feed; none at the end of the body or when
    // the compressed data is damaged (see failed()).
    std::optional<std::string> nextLine();
    // True when the body ended in damaged or cut-off compressed data rather
    // than at its proper end.
    bool failed() const { return failed_; }
    void close();

  private:
    bool fill();

    SaveHeader header_;
    std::unique_ptr<InflateFileReader> body_;
    std::string pending_; // decompressed bytes not yet handed out
    std::size_t pendingPos_ = 0;
    bool ended_ = true;
    bool failed_ = false;
};

// The 100 x 75 thumbnail of an 800 x 600 screen: 8x8 block averages
// (sum/64 rounded down) per colour, opaque. False (nothing made) for a
// smaller or non-32-bit screen.
[[nodiscard]] bool makeThumbnail(const Surface& screen, Surface& thumbnail);

// The comment dialog's clean-up: at most 99 bytes on a character boundary
// after cleaning; two-byte characters (lead 0x81-0x9F, 0xE0-0xEF) kept with
// their trail byte, "\" becomes the full-width yen sign (0x81 0x8F), other
// bytes below 0x20 dropped.
std::string cleanSaveComment(std::string_view text);

} // namespace quilla
