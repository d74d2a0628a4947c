// The face lookup of the desktop: fontconfig, with a configuration of the
// font library's own.
#include "media/font/FontInstance.h"
#include "media/font/FontLibrary.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>

namespace quilla::font {

namespace {

FcConfig* fc(void* config) {
    return static_cast<FcConfig*>(config);
}

const FcChar8* fcText(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

std::optional<FaceFile> fileOf(FcPattern* match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return FaceFile{reinterpret_cast<const char*>(file), index};
}

// fontconfig's best face for `pattern` after its substitutions (null when
// none); takes the pattern, and the caller destroys the match.
FcPattern* bestMatch(FcConfig* config, FcPattern* pattern) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

} // namespace

void FontLibrary::ConfigDeleter::operator()(void* config) const {
    FcConfigDestroy(fc(config));
}

bool FontLibrary::loadConfig() {
    config_.reset(FcInitLoadConfigAndFonts());
    if (!config_) {
        std::fprintf(stderr, "font: fontconfig could not be started\n");
        return false;
    }
    return true;
}

std::optional<FaceFile> FontLibrary::matchFamily(const std::string& utf8Family) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, fcText(utf8Family));
    FcPattern* match = bestMatch(fc(config_.get()), pattern);
    if (!match) return std::nullopt;
    // fontconfig always offers its best guess; only a face that really
    // carries the family name counts as found.
    std::optional<FaceFile> found;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(family, fcText(utf8Family)) == 0) {
            found = fileOf(match);
            break;
        }
    }
    FcPatternDestroy(match);
    return found;
}

std::optional<FaceFile> FontLibrary::matchJapanese() {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern, FC_LANG, fcText("ja"));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPattern* match = bestMatch(fc(config_.get()), pattern);
    if (!match) return std::nullopt;
    // Even a face without Japanese is better than none: Latin text still shows.
    auto found = fileOf(match);
    FcPatternDestroy(match);
    return found;
}

std::vector<FontLibrary::Family> FontLibrary::japaneseFamilies() {
    std::vector<Family> families;
    if (!ok_) return families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, nullptr);
    if (!pattern || !objects) {
        if (pattern) FcPatternDestroy(pattern);
        if (objects) FcObjectSetDestroy(objects);
        return families;
    }
    FcPatternAddString(pattern, FC_LANG, fcText("ja"));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcFontSet* set = FcFontList(fc(config_.get()), pattern, objects);
    FcPatternDestroy(pattern);
    FcObjectSetDestroy(objects);
    if (!set) return families;
    for (int f = 0; f < set->nfont; ++f) {
        FcPattern* font = set->fonts[f];
        Family family;
        std::vector<std::string> others;
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            FcChar8* lang = nullptr;
            bool japanese = FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
                            FcStrCmpIgnoreCase(lang, fcText("ja")) == 0;
            (japanese ? family.names : others).emplace_back(reinterpret_cast<const char*>(name));
        }
        family.names.insert(family.names.end(), others.begin(), others.end());
        if (family.names.empty()) continue;
        // Faces that declare no spacing are proportional; "dual" faces (fixed
        // full and half widths) count as fixed, as the platform font list
        // would report them.
        int spacing = FC_PROPORTIONAL;
        if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) != FcResultMatch)
            spacing = FC_PROPORTIONAL;
        family.fixedPitch = spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
        families.push_back(std::move(family));
    }
    FcFontSetDestroy(set);
    std::sort(families.begin(), families.end(),
              [](const Family& a, const Family& b) { return a.names < b.names; });
    return families;
}

} // namespace quilla::font
