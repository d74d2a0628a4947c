/*
 * Builds the demo game in one pass: a single set of archives and a single text painter go through
 * the asset modules in turn, and the archives are written only when neither has recorded a
 * problem.
 */
#include "demo/DemoGame.h"

#include "demo/DemoArchives.h"
#include "demo/Draw.h"

namespace quilla::demo {

bool buildDemoGame(const KeyTable& keys, const std::filesystem::path& directory,
                   std::vector<std::string>& errors) {
    DemoArchives archives(keys);
    TextPainter text;
    addScripts(archives);
    addTitlePictures(archives, text);
    addWindowPictures(archives, text);
    addSaveLoadPictures(archives, text);
    addConfigPictures(archives, text);
    addEffectPictures(archives);
    addBackgrounds(archives, text);
    addStandingPictures(archives);
    addExtrasPictures(archives, text);
    addMusic(archives);
    addSoundEffects(archives);
    addVoices(archives);
    addMovies(archives, text);
    const bool written = archives.ok() && text.unconvertible().empty() && archives.write(directory);
    // Assignment replaces whatever the caller's list held, so it must come before the loop below
    // appends to it.
    errors = archives.errors();
    const bool help = written && writeHelpPage(directory, errors);
    for (const std::string& t : text.unconvertible())
        errors.push_back("text without a Shift-JIS form: " + t);
    return written && help;
}

} // namespace quilla::demo
