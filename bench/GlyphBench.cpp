// Glyph production: 100 characters of typical message text per iteration,
// rendered into the font's reused buffer, beside plain FreeType rendering of
// the same characters at the same size (the cost of the rasteriser itself).

#include "media/font/FontInstance.h"
#include "media/font/GlyphFont.h"
#include "media/font/SjisChar.h"
#include "util/ShiftJis.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace quilla;

namespace {

// 100 character codes of a message line: kana, kanji, punctuation and a few
// one-byte characters, as the text layout hands them over.
std::vector<int> messageCodes() {
    const std::string text = sjis::fromUtf8(
        "「ねえ、今日の放課後は空いてる？」彼女はそう言って、窓の外を見た。"
        "Quilla 2024 — 雨はまだ止まない。駅前の喫茶店で待ち合わせをしよう、と僕は答えた。"
        "遠くで電車の音がする。");
    std::vector<int> codes;
    for (std::size_t i = 0; i < text.size() && codes.size() < 100; ++i) {
        auto b = static_cast<std::uint8_t>(text[i]);
        if (sjis::isLeadByte(b) && i + 1 < text.size())
            codes.push_back(b << 8 | static_cast<std::uint8_t>(text[++i]));
        else
            codes.push_back(b);
    }
    while (codes.size() < 100)
        codes.push_back(0x82A0);
    return codes;
}

void BM_Glyphs(benchmark::State& state) {
    font::FontLibrary library;
    font::GlyphFont font(library);
    const auto codes = messageCodes();
    for (auto _ : state) {
        for (int code : codes)
            benchmark::DoNotOptimize(font.glyph(code));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(codes.size()));
}
BENCHMARK(BM_Glyphs);

// Anchor: FreeType loading and rendering the same glyphs of the same face at
// the same size, with no conversion or copy.
void BM_GlyphsFreeTypeAnchor(benchmark::State& state) {
    font::FontLibrary library;
    auto file = library.resolve(font::defaultFaceName());
    auto instance = library.open(font::defaultFaceName(), font::GlyphFont::defaultHeight);
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    if (!file || !instance || FT_Init_FreeType(&ft) != 0 ||
        FT_New_Face(ft, file->path.c_str(), file->index, &face) != 0) {
        state.SkipWithError("no face");
        return;
    }
    // The same pixel size the glyph font chose for its cell height.
    FT_Set_Pixel_Sizes(face, 0, instance->face()->size->metrics.y_ppem);
    std::vector<FT_UInt> indices;
    for (int code : messageCodes())
        indices.push_back(FT_Get_Char_Index(face, font::codePointOfSjis(code)));
    for (auto _ : state) {
        for (FT_UInt index : indices) {
            FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(indices.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
}
BENCHMARK(BM_GlyphsFreeTypeAnchor);

} // namespace
