#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

struct Engine;

// The game's own lists for the extras: the gallery's picture groups and the
// event replay's entries route by route (0 Oru, 1 Tolmae, 2 Sawenn, 3 Lirra,
// 4 prologue), and the music room's tracks. A game supplies them as three
// text files in its system archive; a table whose file is missing is the one
// compiled in (the demo game's).
//
// The files hold one row a line; blank lines and lines starting with "#" are
// left out, and fields are separated by blanks or tabs:
//
//   gallery.txt   ROUTE PICTURE [PICTURE...]    one group: its first picture
//                                               names it, the others are its
//                                               variants (background archive)
//   events.txt    ROUTE PICTURE VARIABLE SCRIPT [TITLE]
//                                               title picture (system archive),
//                                               the system variable that lists
//                                               it, the script it plays, and
//                                               a title (the rest of the line;
//                                               kept, not drawn)
//   music.txt     FILE [TITLE]                  one track of the music archive
//
// ROUTE is 0 to 4 or the route's name (oru, tolmae, sawenn, lirra, prologue).
// A file is UTF-8 when it starts with the byte-order mark or is valid UTF-8
// throughout, and Shift-JIS otherwise. A bad row (an unknown route, missing
// fields, an eighth event of a route, a 26th track) is reported and skipped.
//
// Names and titles are held in Shift-JIS, as all game text is.
class ExtrasTables {
  public:
    static constexpr int kRoutes = 5;
    // The event list has seven slots and the music room 25 rows.
    static constexpr int kMaxEvents = 7;
    static constexpr int kMaxTracks = 25;
    static constexpr std::string_view kGalleryFile = "gallery.txt";
    static constexpr std::string_view kEventsFile = "events.txt";
    static constexpr std::string_view kMusicFile = "music.txt";

    // `line` is the row's line in its file, 0 for a built-in row.
    struct GalleryGroup {
        std::vector<std::string> pictures;
        int line = 0;
        bool operator==(const GalleryGroup&) const = default;
    };
    struct Event {
        std::string picture;
        std::string unlockVariable;
        std::string script;
        std::string title;
        int line = 0;
        bool operator==(const Event&) const = default;
    };
    struct Track {
        std::string file;
        std::string title;
        int line = 0;
        bool operator==(const Track&) const = default;
    };
    // A bad row: where it is and what is wrong (UTF-8).
    struct Problem {
        std::string file;
        int line = 0;
        std::string message;
    };

    // The tables compiled in.
    static const ExtrasTables& builtIn();
    // The tables of the engine's game, or the built-in ones when it has none.
    static const ExtrasTables& of(const Engine& engine);

    // Reads the three files through `read` (an entry of the system archive
    // by name, none when missing); each missing file leaves the built-in
    // table. Bad rows go to `problems`.
    using Reader = std::function<std::optional<std::string>(std::string_view name)>;
    static ExtrasTables load(const Reader& read, std::vector<Problem>& problems);

    // Each replaces its table by the rows of `text` (a whole file).
    void parseGallery(std::string_view text, std::vector<Problem>& problems);
    void parseEvents(std::string_view text, std::vector<Problem>& problems);
    void parseMusic(std::string_view text, std::vector<Problem>& problems);

    // The tables held, as files that read back as the same tables (UTF-8 with
    // its byte-order mark).
    std::string galleryText() const;
    std::string eventsText() const;
    std::string musicText() const;

    // Empty for a route outside 0 to 4.
    const std::vector<GalleryGroup>& gallery(int route) const;
    const std::vector<Event>& events(int route) const;
    const std::vector<Track>& tracks() const { return tracks_; }

    // The route named by a row's first field: 0 to 4, or none.
    static std::optional<int> routeOf(std::string_view field);

  private:
    std::array<std::vector<GalleryGroup>, kRoutes> gallery_;
    std::array<std::vector<Event>, kRoutes> events_;
    std::vector<Track> tracks_;
};

} // namespace quilla
