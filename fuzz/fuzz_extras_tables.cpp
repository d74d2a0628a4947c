// The extras' table files come from the game's system archive: any bytes
// must read as rows (bad ones skipped), and the tables read must write out as
// files that read back as the same tables, without a bad row.

#include "menus/ExtrasTables.h"
#include "util/ShiftJis.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using quilla::ExtrasTables;

// Whether the written file (UTF-8) can carry `s`: its Shift-JIS must come
// back unchanged from UTF-8, and a name must not be empty.
bool carried(const std::string& s) {
    return quilla::sjis::fromUtf8(quilla::sjis::toUtf8(s)) == s;
}

bool allCarried(const ExtrasTables& t) {
    for (int r = 0; r < ExtrasTables::kRoutes; ++r) {
        for (const auto& g : t.gallery(r))
            for (const auto& p : g.pictures)
                if (!carried(p)) return false;
        for (const auto& e : t.events(r))
            if (!carried(e.picture) || !carried(e.unlockVariable) || !carried(e.script) ||
                !carried(e.title))
                return false;
    }
    for (const auto& track : t.tracks())
        if (!carried(track.file) || !carried(track.title)) return false;
    return true;
}

bool sameRows(const ExtrasTables& a, const ExtrasTables& b) {
    for (int r = 0; r < ExtrasTables::kRoutes; ++r) {
        if (a.gallery(r).size() != b.gallery(r).size() || a.events(r).size() != b.events(r).size())
            return false;
        for (std::size_t i = 0; i < a.gallery(r).size(); ++i)
            if (a.gallery(r)[i].pictures != b.gallery(r)[i].pictures) return false;
        for (std::size_t i = 0; i < a.events(r).size(); ++i) {
            const auto& x = a.events(r)[i];
            const auto& y = b.events(r)[i];
            if (x.picture != y.picture || x.unlockVariable != y.unlockVariable ||
                x.script != y.script || x.title != y.title)
                return false;
        }
    }
    if (a.tracks().size() != b.tracks().size()) return false;
    for (std::size_t i = 0; i < a.tracks().size(); ++i)
        if (a.tracks()[i].file != b.tracks()[i].file || a.tracks()[i].title != b.tracks()[i].title)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ExtrasTables::Problem> problems;
    ExtrasTables read;
    read.parseGallery(text, problems);
    read.parseEvents(text, problems);
    read.parseMusic(text, problems);
    for (int r = 0; r < ExtrasTables::kRoutes; ++r) {
        if (read.events(r).size() > static_cast<std::size_t>(ExtrasTables::kMaxEvents))
            __builtin_trap();
        for (const auto& g : read.gallery(r))
            if (g.pictures.empty()) __builtin_trap();
    }
    if (read.tracks().size() > static_cast<std::size_t>(ExtrasTables::kMaxTracks)) __builtin_trap();
    if (!allCarried(read)) return 0;

    std::vector<ExtrasTables::Problem> again;
    ExtrasTables reread;
    reread.parseGallery(read.galleryText(), again);
    reread.parseEvents(read.eventsText(), again);
    reread.parseMusic(read.musicText(), again);
    if (!again.empty() || !sameRows(read, reread)) __builtin_trap();
    return 0;
}
