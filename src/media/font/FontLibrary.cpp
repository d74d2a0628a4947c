#include "media/font/FontLibrary.h"

#include "media/font/FontInstance.h"
#include "util/ShiftJis.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quilla::font {

namespace {

// The size beyond which a font height is taken as the largest we draw: scripts
// may ask for any size, and a glyph buffer follows the size.
constexpr int maxHeight = 1024;
// Faces kept open beyond those in use.
constexpr std::size_t cacheLimit = 32;

// The Windows Japanese faces the game's settings and scripts name, and the
// installed faces that stand in for them.
struct Substitute {
    const char* windowsName; // UTF-8 here; compared in Shift-JIS
    const char* family;
};
constexpr Substitute substitutes[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
};

// Scales the face so that its cell (the Windows ascent plus descent, which is
// what a font height means to the text layout) is `height` pixels, and
// measures it at that size.
bool sizeFace(FT_Face face, int height, FontTextMetrics& metrics) {
    metrics.height = height;
    // A face of bitmaps alone has no outline to scale by its em, so a pixel size is requested
    // directly and fails if the face cannot provide it.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) != 0) return false;
        metrics.ascent = std::clamp(static_cast<int>(face->size->metrics.ascender >> 6), 0, height);
        metrics.descent = height - metrics.ascent;
        // FreeType gives these sizes in 64ths of a pixel; adding 63 rounds up, so 641 becomes 11
        // pixels rather than 10.
        metrics.maxCharWidth = static_cast<int>((face->size->metrics.max_advance + 63) >> 6);
        metrics.averageCharWidth = height / 2;
        return true;
    }
    const double upem = face->units_per_EM;
    double cell = 0, ascender = 0;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType uses version 0xFFFF to mark a missing OS/2 table, so its fields count only when the
    // version differs.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        cell = os2->usWinAscent + os2->usWinDescent;
        ascender = os2->usWinAscent;
    } else if (face->ascender - face->descender > 0) {
        // The descender is normally negative, so subtracting it adds the depth below the baseline:
        // 800 - (-200) gives a cell of 1000 units.
        cell = face->ascender - face->descender;
        ascender = face->ascender;
    } else {
        cell = upem;
        ascender = upem * 0.88;
    }
    // The cell is usually not the em, so the em size is worked back from it. With height 22, 1000
    // units per em and a cell of 1100, ppem is 20 and size26 is 1280; an ascender of 880 then
    // gives an ascent of 18 and a descent of 4.
    const double ppem = height * upem / cell;
    auto size26 = static_cast<FT_F26Dot6>(std::lround(ppem * 64));
    if (size26 < 1) size26 = 1;
    // At 72 dpi one point is one pixel, so size26 acts as a pixel size in 64ths.
    if (FT_Set_Char_Size(face, 0, size26, 72, 72) != 0) return false;
    const double scale = ppem / upem;
    metrics.ascent = std::clamp(static_cast<int>(std::lround(ascender * height / cell)), 0, height);
    // Taken as the remainder instead of being rounded by itself, so ascent and descent always add
    // up to the height.
    metrics.descent = height - metrics.ascent;
    metrics.maxCharWidth = static_cast<int>(std::ceil(face->max_advance_width * scale));
    metrics.averageCharWidth = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0
                                   ? static_cast<int>(std::lround(os2->xAvgCharWidth * scale))
                                   : height / 2;
    if (metrics.maxCharWidth < 1) metrics.maxCharWidth = height;
    return true;
}

} // namespace

FontLibrary::FontLibrary() : freetype_(std::make_shared<FreeTypeHandle>()) {
    if (FT_Init_FreeType(&freetype_->library) != 0) {
        freetype_->library = nullptr;
        std::fprintf(stderr, "font: FreeType could not be started\n");
        return;
    }
    if (!loadConfig()) return;
    ok_ = true;
}

FontLibrary::~FontLibrary() = default;

// Failures are remembered too, so a name that found nothing is not searched for again while this
// object lives. An empty name skips the family search and goes straight to the Japanese fallback.
std::optional<FaceFile> FontLibrary::resolve(const std::string& sjisName) {
    if (!ok_) return std::nullopt;
    if (auto it = resolved_.find(sjisName); it != resolved_.end()) return it->second;
    std::optional<FaceFile> found;
    // For "ＭＳ ゴシック" this tries IPAGothic; if that is not installed, found stays empty and the
    // requested name itself is tried next, then matchJapanese.
    for (const auto& sub : substitutes) {
        if (sjis::fromUtf8(sub.windowsName) == sjisName) {
            found = matchFamily(sub.family);
            break;
        }
    }
    if (!found && !sjisName.empty()) found = matchFamily(sjis::toUtf8(sjisName));
    if (!found) found = matchJapanese();
    resolved_.emplace(sjisName, found);
    return found;
}

std::shared_ptr<FontInstance> FontLibrary::open(const std::string& sjisName, int height) {
    // Clamped before the key is built, so requests for 1024 and 5000 share one cached face, and 0
    // or a negative height becomes 1.
    height = std::clamp(height, 1, maxHeight);
    auto file = resolve(sjisName);
    if (!file) return nullptr;
    // Keyed by file rather than by name: two names that resolve to the same file and index share
    // one open face.
    auto key = std::make_pair(*file, height);
    if (auto it = opened_.find(key); it != opened_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(freetype_->library, file->path.c_str(), file->index, &face) != 0) {
        std::fprintf(stderr, "font: cannot open %s\n", file->path.c_str());
        return nullptr;
    }
    // GlyphFont looks characters up by Unicode code point, which needs this map selected. Until a
    // FontInstance owns the face, each failure path must close it by hand.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        std::fprintf(stderr, "font: %s has no Unicode character map\n", file->path.c_str());
        FT_Done_Face(face);
        return nullptr;
    }
    FontTextMetrics metrics;
    if (!sizeFace(face, height, metrics)) {
        std::fprintf(stderr, "font: cannot size %s to %d pixels\n", file->path.c_str(), height);
        FT_Done_Face(face);
        return nullptr;
    }
    auto instance = std::make_shared<FontInstance>(freetype_, face, metrics);
    trimCache();
    opened_.emplace(key, instance);
    return instance;
}

// A use count of 1 means that only the cache holds the face. Below 32 entries nothing is dropped;
// from 32 on every idle face goes at once, while faces in use stay, so the cache can grow past the
// limit.
void FontLibrary::trimCache() {
    if (opened_.size() < cacheLimit) return;
    std::erase_if(opened_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

} // namespace quilla::font
