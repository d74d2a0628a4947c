/*
 * Parses, holds and writes the lists behind the extras: gallery groups and events by route, and
 * music tracks. load() starts from a copy of the built-in tables and lets each file that is found
 * replace its own table. A file's text is first turned into Shift-JIS, then cut into lines and
 * blank-separated fields; bad rows are added to the caller's problem list and parsing goes on. The
 * three text writers do the reverse and give UTF-8.
 */
#include "menus/ExtrasTables.h"

#include "core/Engine.h"
#include "menus/EventTable.h"
#include "menus/GalleryTable.h"
#include "util/ShiftJis.h"

#include <cstdint>
#include <cstdio>

namespace quilla {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::array<std::string_view, ExtrasTables::kRoutes> kRouteNames = {
    "oru", "tolmae", "sawenn", "lirra", "prologue"};

// The carriage return counts as a blank, so lines ending in CR LF lose it when trimmed.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        int extra = 0;
        // `min` is the smallest code that needs this many bytes. The pair C0 80 decodes to 0,
        // below its minimum of 0x80, and is refused as overlong.
        std::uint32_t min = 0, code = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = b & 0x07;
        } else {
            return false;
        }
        // The bytes left include the lead byte, so a sequence needs more than `extra` of them.
        // This check keeps the loop below inside the text when a file ends in the middle of a
        // character.
        if (text.size() - i <= static_cast<std::size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<std::uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// The file's text in Shift-JIS, as the engine holds all game text.
std::string toShiftJis(std::string_view text) {
    // The mark settles the encoding without a look at the rest. It has to be removed, or it would
    // become part of the first field, or hide the "#" of a comment on the first line.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        return sjis::fromUtf8(text.substr(kByteOrderMark.size()));
    if (isUtf8(text)) return sjis::fromUtf8(text);
    // Anything that is not valid UTF-8 is taken to be Shift-JIS already and passes unchanged.
    return std::string(text);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Takes the first field off `rest`. Shift-JIS trail bytes are never blanks,
// so a split at blanks never cuts a character.
std::string_view nextField(std::string_view& rest) {
    // Trimming before and after the cut leaves `rest` either empty or starting right at the next
    // field. Callers can therefore loop until it is empty, or take what remains as a title. With
    // nothing left the field returned is empty.
    rest = trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    const std::string_view field = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return field;
}

// Calls `row(line number, text)` for every line that is neither blank nor a
// comment.
template <class Row> void forEachRow(std::string_view file, Row row) {
    // Owns the converted text that every line handed to `row` points into. The views die with this
    // call, so a row must copy what it wants to keep.
    const std::string text = toShiftJis(file);
    std::string_view rest = text;
    int number = 0;
    while (!rest.empty()) {
        // Counted before blank lines and comments are left out, so that the numbers match the file
        // as an editor shows it.
        ++number;
        const std::size_t eol = rest.find('\n');
        // On a last line without a newline `eol` is npos, and substr() then takes all that is
        // left.
        const std::string_view line = trim(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (line.empty() || line.front() == '#') continue;
        row(number, line);
    }
}

// Calls `row(line number, route, rest of the line)` for every row that
// starts with a route; a row that does not is reported.
template <class Row>
void forEachRouteRow(std::string_view file, std::string_view name,
                     std::vector<ExtrasTables::Problem>& problems, Row row) {
    // `rest` is a copy of the view, so taking the route off it leaves the row callback with just
    // the remaining fields.
    forEachRow(file, [&](int line, std::string_view rest) {
        const std::string_view field = nextField(rest);
        if (const std::optional<int> route = ExtrasTables::routeOf(field)) {
            row(line, *route, rest);
            return;
        }
        problems.push_back({std::string(name), line,
                            "unknown route \"" + sjis::toUtf8(field) +
                                "\" (0 to 4, or oru, tolmae, sawenn, lirra, prologue): the row "
                                "is skipped"});
    });
}

// What a written file shows of a Shift-JIS string.
std::string written(std::string_view sjisText) {
    return sjis::toUtf8(sjisText);
}

} // namespace

std::optional<int> ExtrasTables::routeOf(std::string_view field) {
    // Only a single digit counts as a number: "4" is the prologue, while "5" and "04" fall through
    // to the names and match none. Names are compared in lower case.
    if (field.size() == 1 && field[0] >= '0' && field[0] < '0' + kRoutes) return field[0] - '0';
    const std::string lower = sjis::lowerName(field);
    for (std::size_t r = 0; r < kRouteNames.size(); ++r)
        if (lower == kRouteNames[r]) return static_cast<int>(r);
    return std::nullopt;
}

const ExtrasTables& ExtrasTables::builtIn() {
    // Built once, on the first call, and shared from then on. The line number 0 marks its rows as
    // coming from no file.
    static const ExtrasTables tables = [] {
        ExtrasTables t;
        for (int route = 0; route < kRoutes; ++route) {
            for (std::vector<std::string>& group : galleryGroupLists(route))
                t.gallery_[std::size_t(route)].push_back({std::move(group), 0});
            for (const EventEntry& e : eventTable(route))
                t.events_[std::size_t(route)].push_back(
                    {std::string(e.picture), std::string(e.unlockVariable), std::string(e.script),
                     sjis::fromUtf8(e.title), 0});
        }
        for (int track = 1; track <= kMaxTracks; ++track) {
            char name[16];
            // Gives BGM_01.ogg to BGM_25.ogg, with empty titles.
            std::snprintf(name, sizeof name, "BGM_%02d.ogg", track);
            t.tracks_.push_back({name, "", 0});
        }
        return t;
    }();
    return tables;
}

const ExtrasTables& ExtrasTables::of(const Engine& engine) {
    // Returns a reference, not a copy: tables taken from the engine are usable only as long as the
    // engine's own object lives.
    return engine.extras ? *engine.extras : builtIn();
}

ExtrasTables ExtrasTables::load(const Reader& read, std::vector<Problem>& problems) {
    // A missing file keeps the copied table, but a file that is present and has no usable row
    // leaves its table empty, since each parser clears first.
    ExtrasTables tables = builtIn();
    if (!read) return tables;
    if (std::optional<std::string> text = read(kGalleryFile)) tables.parseGallery(*text, problems);
    if (std::optional<std::string> text = read(kEventsFile)) tables.parseEvents(*text, problems);
    if (std::optional<std::string> text = read(kMusicFile)) tables.parseMusic(*text, problems);
    return tables;
}

void ExtrasTables::parseGallery(std::string_view text, std::vector<Problem>& problems) {
    for (auto& route : gallery_)
        route.clear();
    const std::string file(kGalleryFile);
    forEachRouteRow(text, file, problems, [&](int line, int route, std::string_view rest) {
        GalleryGroup group{{}, line};
        // `rest` arrives trimmed, so while it is not empty nextField() takes at least one
        // character and the loop ends.
        while (!rest.empty())
            group.pictures.emplace_back(nextField(rest));
        if (group.pictures.empty()) {
            problems.push_back(
                {file, line, "a group needs at least one picture: the row is skipped"});
            return;
        }
        gallery_[std::size_t(route)].push_back(std::move(group));
    });
}

void ExtrasTables::parseEvents(std::string_view text, std::vector<Problem>& problems) {
    for (auto& route : events_)
        route.clear();
    const std::string file(kEventsFile);
    forEachRouteRow(text, file, problems, [&](int line, int route, std::string_view rest) {
        Event event;
        event.line = line;
        // The order of these calls is the order of the columns, as each takes its field off
        // `rest`. The title is whatever remains, inner blanks included.
        event.picture = nextField(rest);
        event.unlockVariable = nextField(rest);
        event.script = nextField(rest);
        event.title = rest;
        // Missing fields come out empty, and a later field cannot be there without the earlier
        // ones, so testing the script covers all three.
        if (event.script.empty()) {
            problems.push_back(
                {file, line,
                 "an event needs a route, a title picture, an unlocking variable and "
                 "a script: the row is skipped"});
            return;
        }
        std::vector<Event>& list = events_[std::size_t(route)];
        // The limit holds for each route on its own and counts only accepted rows; skipped ones
        // take up no place.
        if (list.size() >= static_cast<std::size_t>(kMaxEvents)) {
            problems.push_back({file, line,
                                "route " + std::to_string(route) + " already has " +
                                    std::to_string(kMaxEvents) +
                                    " events, as many as the list has places: the row is skipped"});
            return;
        }
        list.push_back(std::move(event));
    });
}

void ExtrasTables::parseMusic(std::string_view text, std::vector<Problem>& problems) {
    tracks_.clear();
    const std::string file(kMusicFile);
    // Music rows have no route, so they are read by forEachRow() directly. Its lines are never
    // blank, which means the file name is never empty.
    forEachRow(text, [&](int line, std::string_view rest) {
        Track track;
        track.line = line;
        track.file = nextField(rest);
        track.title = rest;
        if (tracks_.size() >= static_cast<std::size_t>(kMaxTracks)) {
            problems.push_back({file, line,
                                "the music room has " + std::to_string(kMaxTracks) +
                                    " rows, all taken: the row is skipped"});
            return;
        }
        tracks_.push_back(std::move(track));
    });
}

std::string ExtrasTables::galleryText() const {
    std::string text(kByteOrderMark);
    text += "# route  pictures of one group: the first names it, the others are its variants\n";
    for (int route = 0; route < kRoutes; ++route)
        for (const GalleryGroup& group : gallery_[std::size_t(route)]) {
            text += kRouteNames[std::size_t(route)];
            for (const std::string& picture : group.pictures)
                text += " " + written(picture);
            text += "\n";
        }
    return text;
}

std::string ExtrasTables::eventsText() const {
    std::string text(kByteOrderMark);
    text += "# route  title picture  unlocking variable  script  title\n";
    for (int route = 0; route < kRoutes; ++route)
        for (const Event& e : events_[std::size_t(route)]) {
            text += std::string(kRouteNames[std::size_t(route)]) + " " + written(e.picture) + " " +
                    written(e.unlockVariable) + " " + written(e.script);
            // The title goes last because it may contain blanks, which in any other column would
            // split it into several fields.
            if (!e.title.empty()) text += " " + written(e.title);
            text += "\n";
        }
    return text;
}

std::string ExtrasTables::musicText() const {
    std::string text(kByteOrderMark);
    text += "# one track a line, in the order of the list: its file in the music archive\n";
    for (const Track& t : tracks_) {
        text += written(t.file);
        if (!t.title.empty()) text += " " + written(t.title);
        text += "\n";
    }
    return text;
}

const std::vector<ExtrasTables::GalleryGroup>& ExtrasTables::gallery(int route) const {
    // A lasting empty list, so that a reference can be returned for a route out of range as well.
    static const std::vector<GalleryGroup> none;
    return route >= 0 && route < kRoutes ? gallery_[std::size_t(route)] : none;
}

const std::vector<ExtrasTables::Event>& ExtrasTables::events(int route) const {
    static const std::vector<Event> none;
    return route >= 0 && route < kRoutes ? events_[std::size_t(route)] : none;
}

} // namespace quilla
