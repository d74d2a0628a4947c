#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quilla {
class KeyTable;
}

namespace quilla::demo {

class DemoArchives;
class TextPainter;

// Builds the whole demo game into `directory`: the eight archive base files
// and the help page.
// Returns false, with one line per problem in `errors`, when any asset could
// not be made or an archive could not be written.
[[nodiscard]] bool buildDemoGame(const KeyTable& keys, const std::filesystem::path& directory,
                                 std::vector<std::string>& errors);

// The program's icon at every size in kIconSizes, as the desktop's icon
// theme lays them out: directory/<N>x<N>/apps/quilla.png.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
[[nodiscard]] bool writeIcons(const std::filesystem::path& directory, std::vector<std::string>& errors);

// The asset modules, one per kind of asset; each adds its entries.
void addScripts(DemoArchives& archives);
void addTitlePictures(DemoArchives& archives, TextPainter& text);
void addWindowPictures(DemoArchives& archives, TextPainter& text);
void addSaveLoadPictures(DemoArchives& archives, TextPainter& text);
void addConfigPictures(DemoArchives& archives, TextPainter& text);
void addEffectPictures(DemoArchives& archives);
void addBackgrounds(DemoArchives& archives, TextPainter& text);
void addStandingPictures(DemoArchives& archives);
void addExtrasPictures(DemoArchives& archives, TextPainter& text);
void addMusic(DemoArchives& archives);
void addSoundEffects(DemoArchives& archives);
void addVoices(DemoArchives& archives);
void addMovies(DemoArchives& archives, TextPainter& text);
// The help page F1 opens: help/index.html beside the archives.
[[nodiscard]] bool writeHelpPage(const std::filesystem::path& directory,
                                 std::vector<std::string>& errors);

} // namespace quilla::demo
