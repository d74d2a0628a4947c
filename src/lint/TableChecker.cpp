/*
 * Loads the extras tables through a reader that notes which files the game has, reports the
 * loader's problems as errors, then looks up the names in the rows in their archives. The load has
 * to come before the rows are walked, since it sets the presence flags that decide which tables
 * are checked.
 */
#include "lint/TableChecker.h"

#include "menus/ExtrasTables.h"
#include "util/ShiftJis.h"

namespace quilla::lint {

// `what` opens the message: "the thumbnail" with the name th_sea in the system slot gives: the
// thumbnail "th_sea" is not in the system archive.
void TableChecker::missing(const std::string& file, int line, ArchiveSlot slot,
                           const std::string& name, const char* what) {
    if (game_.has(slot, name)) return;
    findings_.error(file, line,
                    std::string(what) + " \"" + sjis::toUtf8(name) + "\" is not in the " +
                        archiveName(slot) + " archive");
}

void TableChecker::check() {
    // Only the files the game has are read, so only they are checked.
    bool present[3] = {};
    // The flags stand for gallery, events and music in that order. The |= keeps a flag set when a
    // later call asks for another file.
    const ExtrasTables::Reader read = [&](std::string_view name) {
        std::optional<std::string> text = game_.entry(ArchiveSlot::System, name);
        present[0] |= text && name == ExtrasTables::kGalleryFile;
        present[1] |= text && name == ExtrasTables::kEventsFile;
        present[2] |= text && name == ExtrasTables::kMusicFile;
        return text;
    };
    std::vector<ExtrasTables::Problem> problems;
    const ExtrasTables tables = ExtrasTables::load(read, problems);
    for (const ExtrasTables::Problem& p : problems)
        findings_.error(p.file, p.line, p.message);

    const std::string gallery(ExtrasTables::kGalleryFile), events(ExtrasTables::kEventsFile),
        music(ExtrasTables::kMusicFile);
    for (int route = 0; route < ExtrasTables::kRoutes; ++route) {
        // The thumbnail's name comes from the group's first picture, so a group must hold at least
        // one.
        if (present[0])
            for (const ExtrasTables::GalleryGroup& g : tables.gallery(route)) {
                // A seen group without its thumbnail shows a red box; a
                // missing picture is passed over in the view.
                missing(gallery, g.line, ArchiveSlot::System, "th_" + g.pictures.front(),
                        "the thumbnail");
                // One background slot is enough, as both read the same files. A picture repeated
                // in a row gives one finding, since equal findings merge.
                for (const std::string& picture : g.pictures)
                    missing(gallery, g.line, ArchiveSlot::Backgrounds, picture, "the picture");
            }
        if (present[1])
            for (const ExtrasTables::Event& e : tables.events(route)) {
                missing(events, e.line, ArchiveSlot::System, e.picture, "the title picture");
                missing(events, e.line, ArchiveSlot::Scripts, e.script, "the script");
            }
    }
    // Tracks are not divided by route, so they are checked once, outside the loop.
    if (present[2])
        for (const ExtrasTables::Track& t : tables.tracks())
            missing(music, t.line, ArchiveSlot::Music, t.file, "the track");
}

} // namespace quilla::lint
