// The face lookup of the browser, which has no fontconfig: the faces are the
// font files of one folder of the page's data (QUILLA_FONT_FOLDER, or the
// folder the environment variable of that name gives, as for the headless
// runner under Node), named by the family names their own name tables carry.
#include "media/font/FontInstance.h"
#include "media/font/FontLibrary.h"
#include "util/ShiftJis.h"

#include FT_ADVANCES_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef QUILLA_FONT_FOLDER
#define QUILLA_FONT_FOLDER "/fonts"
#endif

namespace quilla::font {

namespace {

struct FolderFace {
    FaceFile file;
    std::vector<std::string> names; // UTF-8; the Japanese ones first
    bool japanese = false;
    bool fixedPitch = false;
};

struct FolderFaces {
    std::vector<FolderFace> faces; // ordered by their names
};

// A name table string in UTF-16BE (the Windows platform's Unicode names).
std::string fromUtf16Be(const FT_Byte* bytes, FT_UInt length) {
    std::string out;
    for (FT_UInt i = 0; i + 1 < length; i += 2) {
        char32_t c = static_cast<char32_t>(bytes[i] << 8 | bytes[i + 1]);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < length) {
            const char32_t low = static_cast<char32_t>(bytes[i + 2] << 8 | bytes[i + 3]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        sjis::appendUtf8(out, c);
    }
    return out;
}

// The face's family names from its Windows Unicode names, the Japanese ones
// first, each once.
std::vector<std::string> familyNames(FT_Face face) {
    std::vector<std::string> japanese, others;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name{};
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_FONT_FAMILY ||
            name.platform_id != TT_PLATFORM_MICROSOFT ||
            (name.encoding_id != TT_MS_ID_UNICODE_CS && name.encoding_id != TT_MS_ID_UCS_4))
            continue;
        std::string text = fromUtf16Be(name.string, name.string_len);
        if (text.empty()) continue;
        auto& list = name.language_id == TT_MS_LANGID_JAPANESE_JAPAN ? japanese : others;
        if (std::find(japanese.begin(), japanese.end(), text) == japanese.end() &&
            std::find(others.begin(), others.end(), text) == others.end())
            list.push_back(std::move(text));
    }
    if (japanese.empty() && others.empty() && face->family_name)
        others.emplace_back(face->family_name);
    japanese.insert(japanese.end(), others.begin(), others.end());
    return japanese;
}

FT_Pos advanceOf(FT_Face face, char32_t c) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    FT_Fixed advance = 0;
    if (glyph == 0 || FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return -1;
    return advance;
}

// Fixed pitch as the desktop's font list reports it: one advance for all the
// Latin letters (the Japanese ones may be twice as wide).
bool latinFixed(FT_Face face) {
    if (FT_IS_FIXED_WIDTH(face)) return true;
    const FT_Pos first = advanceOf(face, U'i');
    if (first <= 0) return false;
    for (char32_t c : {U'W', U'm', U'A', U'1', U'.'})
        if (advanceOf(face, c) != first) return false;
    return true;
}

bool coversJapanese(FT_Face face) {
    for (char32_t c : {U'あ', U'ア', U'日', U'本'})
        if (FT_Get_Char_Index(face, c) == 0) return false;
    return true;
}

FolderFaces* folderOf(void* config) {
    return static_cast<FolderFaces*>(config);
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

} // namespace

void FontLibrary::ConfigDeleter::operator()(void* config) const {
    delete folderOf(config);
}

bool FontLibrary::loadConfig() {
    auto folder = std::make_unique<FolderFaces>();
    const char* place = std::getenv("QUILLA_FONT_FOLDER");
    if (!place || !*place) place = QUILLA_FONT_FOLDER;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(place, error))
        if (entry.is_regular_file(error)) files.push_back(entry.path());
    if (error) {
        std::fprintf(stderr, "font: the font folder %s cannot be read\n", place);
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        FT_Long count = 1;
        for (FT_Long index = 0; index < count; ++index) {
            FT_Face face = nullptr;
            if (FT_New_Face(freetype_->library, path.c_str(), index, &face) != 0) break;
            count = face->num_faces;
            if (FT_IS_SCALABLE(face)) {
                FolderFace found;
                found.file = FaceFile{path.string(), static_cast<int>(index)};
                found.names = familyNames(face);
                found.japanese = coversJapanese(face);
                found.fixedPitch = latinFixed(face);
                if (!found.names.empty()) folder->faces.push_back(std::move(found));
            }
            FT_Done_Face(face);
        }
    }
    std::stable_sort(folder->faces.begin(), folder->faces.end(),
                     [](const FolderFace& a, const FolderFace& b) { return a.names < b.names; });
    config_.reset(folder.release());
    return true;
}

std::optional<FaceFile> FontLibrary::matchFamily(const std::string& utf8Family) {
    for (const FolderFace& face : folderOf(config_.get())->faces)
        for (const std::string& name : face.names)
            if (sameIgnoringCase(name, utf8Family)) return face.file;
    return std::nullopt;
}

std::optional<FaceFile> FontLibrary::matchJapanese() {
    const auto& faces = folderOf(config_.get())->faces;
    for (const FolderFace& face : faces)
        if (face.japanese) return face.file;
    // Even a face without Japanese is better than none: Latin text still shows.
    if (!faces.empty()) return faces.front().file;
    return std::nullopt;
}

std::vector<FontLibrary::Family> FontLibrary::japaneseFamilies() {
    std::vector<Family> families;
    if (!ok_) return families;
    for (const FolderFace& face : folderOf(config_.get())->faces) {
        if (!face.japanese) continue;
        // Two files of one family (a copy under another name) are one entry.
        if (!families.empty() && families.back().names == face.names) continue;
        families.push_back(Family{face.names, face.fixedPitch});
    }
    return families;
}

} // namespace quilla::font
