#pragma once

#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quilla::font {

// Where a face lives on disk, as the face lookup (fontconfig, or the font
// folder in the browser) reports it.
struct FaceFile {
    std::string path;
    int index = 0;
    // Spelt out: the browser build's standard library has no three-way
    // comparison of strings.
    bool operator==(const FaceFile&) const = default;
    bool operator<(const FaceFile& other) const {
        return path != other.path ? path < other.path : index < other.index;
    }
};

// Measures of a face at one size, in the sense the text layout uses: the
// height is the whole cell (ascent plus descent), the ascent is measured down
// from the cell top to the baseline.
struct FontTextMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int averageCharWidth = 0;
    int maxCharWidth = 0;
};

class FontInstance;
struct FreeTypeHandle;

// The font services of the program: the FreeType library, a face lookup of
// its own (a fontconfig configuration on the desktop; in the browser, where
// there is no fontconfig, the faces of one folder of the page's data), the
// face names already resolved and the faces
// already opened at each size. One instance is created at start-up and handed
// to everything that draws text; a face is opened once per name and size
// however many glyph fonts use it.
class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // False when FreeType or fontconfig could not be started; every lookup
    // then finds nothing.
    bool ok() const { return ok_; }

    // Finds the file of a face given by its Shift-JIS name. The Windows
    // Japanese faces map to their installed stand-ins; a name that matches no
    // installed family falls back to any face that covers Japanese.
    std::optional<FaceFile> resolve(const std::string& sjisName);

    // The face `sjisName` scaled so that its cell is `height` pixels high.
    // Null when no face can be found or opened.
    std::shared_ptr<FontInstance> open(const std::string& sjisName, int height);

    // One installed family as the font list needs it.
    struct Family {
        std::vector<std::string> names; // UTF-8; the Japanese name first when there is one
        bool fixedPitch = false;        // every character has the same advance
    };
    // The installed outline families that cover Japanese, in a stable order.
    std::vector<Family> japaneseFamilies();

  private:
    // Starts the face lookup into config_. False when it cannot be started.
    bool loadConfig();
    std::optional<FaceFile> matchFamily(const std::string& utf8Family);
    std::optional<FaceFile> matchJapanese();
    void trimCache();

    bool ok_ = false;
    std::shared_ptr<FreeTypeHandle> freetype_;
    struct ConfigDeleter {
        void operator()(void* config) const;
    };
    std::unique_ptr<void, ConfigDeleter> config_;
    std::map<std::string, std::optional<FaceFile>> resolved_;
    std::map<std::pair<FaceFile, int>, std::shared_ptr<FontInstance>, std::less<>> opened_;
};

} // namespace quilla::font
