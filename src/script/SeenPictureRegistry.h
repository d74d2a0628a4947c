#pragma once

#include "script/SaveAtExit.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace quilla {

// The set of picture names ever shown on this installation, kept in
// "cgv.dat" (one zlib stream of names, each ended by a line feed). The
// picture gallery asks it which pictures to unlock. Names are kept in lower
// case (ASCII letters only; Shift-JIS characters stay as they are), so a
// name shown in capitals and in small letters counts once.
class SeenPictureRegistry {
  public:
    using Names = std::set<std::string, std::less<>>;

    static constexpr std::string_view kFileName = "cgv.dat";
    // Decompressed text beyond this is not read (no gallery comes near it).
    static constexpr std::size_t kMaxFileText = 16u << 20;

    explicit SeenPictureRegistry(SaveAtExit saveAtExit = SaveAtExit::No)
        : saveAtExit_(saveAtExit) {}
    // Writes the registry back first when it was made with SaveAtExit::Yes.
    ~SeenPictureRegistry();
    SeenPictureRegistry(const SeenPictureRegistry&) = delete;
    SeenPictureRegistry& operator=(const SeenPictureRegistry&) = delete;

    // The registry has a file only when the path is not empty.
    void SetPath(std::filesystem::path path) { path_ = std::move(path); }
    const std::filesystem::path& path() const { return path_; }

    // Adds the names in the file to the set. A damaged file stops at the
    // damage and keeps the names read so far (and leaves the registry marked
    // changed, so the next save replaces the damaged file). True when the
    // whole file was read and the stream ended cleanly.
    [[nodiscard]] bool Load();
    // Writes every name when there is a path, the set is not empty and it
    // gained a name since it was last loaded or saved (an unchanged registry
    // leaves the file alone). True when nothing needed writing or the write
    // succeeded.
    [[nodiscard]] bool Save();
    bool changed() const { return changed_; }

    // Adds the lower-cased name; an empty name is ignored.
    void Add(std::string_view name);
    // Adds the part of a picture path after its last backslash or slash.
    void AddPicture(std::string_view path);
    // Whether the lower-cased name has been shown.
    bool Seen(std::string_view name) const;

    const Names& names() const { return names_; }
    void Clear() { names_.clear(); }

    // The decompressed file content: every name followed by a line feed.
    static std::string encodeText(const Names& names);

  private:
    SaveAtExit saveAtExit_;
    std::filesystem::path path_;
    Names names_;
    bool changed_ = false;
};

} // namespace quilla
