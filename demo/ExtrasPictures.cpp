// The extras: the selection grid, the five route menus, the gallery pages
// and their buttons, the event replay's title pictures (one per entry of the
// event tables) and the music room with its 25 track names, its sheet of
// pieces and its level-meter colours.
#include "demo/Characters.h"
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/Scenery.h"
#include "menus/ExtrasTables.h"

#include <array>
#include <cstdio>
#include <string>

namespace quilla::demo {
namespace {

// Route index 0-3 are the four heroines, 4 the prologue.
struct Route {
    const char* stem; // exmOru.png, cgvOru.png
    // Serves as the menu page's heading, the tile's label and the first part of the gallery
    // caption.
    const char* title;
    std::uint32_t colour;
};
// The first four rows must keep the order of kCast, because selectionButtons looks up both tables
// with the same route number; row 4 has a lighthouse in place of a figure.
constexpr std::array<Route, 5> kRoutes = {{
    {"Oru", "オル", rgb(230, 120, 50)},
    {"Tolmae", "トルマエ", rgb(70, 70, 140)},
    {"Sawenn", "サウェン", rgb(60, 150, 90)},
    {"Lirra", "リラ", rgb(150, 170, 230)},
    {"Prologue", "プロローグ", rgb(120, 100, 90)},
}};

// The selection grid: tile k shows the music room (0) or a route.
struct Tile {
    // In 800x600 screen coordinates; the frame in memBackground.png and the button in
    // memButtons.png both use it, so the two pictures line up.
    Rect r;
    int route; // -1: music room
};
// Tiles run left to right, top row first, but the route numbers do not follow that order: the
// third tile is route 3 and the fourth is route 4.
constexpr std::array<Tile, 6> kTiles = {{
    {{25, 28, 260, 263}, -1},
    {{284, 28, 520, 263}, 0},
    {{541, 28, 777, 263}, 3},
    {{25, 302, 260, 537}, 4},
    {{284, 302, 520, 537}, 1},
    {{541, 302, 777, 537}, 2},
}};
constexpr Rect kExit = {724, 554, 800, 600};

// The event tables: title picture stem, title text.
struct Event {
    const char* stem;
    const char* title;
};
// Each stem plus ".png" becomes a file name in the archive, and the row's position decides its
// colour. Change the array size together with the rows: a missing row would leave null pointers,
// which std::string cannot take.
constexpr std::array<Event, 19> kEvents = {{
    {"evB_004", "オルイベント1　倉庫の灯り"},
    {"evB_008", "オルイベント2　嵐のあと"},
    {"evB_011", "オルイベント3　朝の桟橋"},
    {"evB_015", "オルイベント4　鍵"},
    {"evC_007", "トルマエイベント1　カンテラ"},
    {"evC_012", "トルマエイベント2　記録簿"},
    {"evC_015", "トルマエイベント3　レンズ台"},
    {"evC_017", "トルマエイベント4　前夜"},
    {"evD_004", "サウェンイベント1　待合室"},
    {"evD_005", "サウェンイベント2　雪蛍"},
    {"evD_006", "サウェンイベント3　雨宿り"},
    {"evD_007", "サウェンイベント4　広場の歌"},
    {"evD_009", "サウェンイベント5　海を見ながら"},
    {"evD_013", "サウェンイベント6　列車"},
    {"evD_015", "サウェンイベント7　灯台の歌"},
    {"evE_007", "リライベント1　凍った湖"},
    {"evE_008", "リライベント2　帰り道"},
    {"evA_001", "オープニングムービー"},
    {"evMov", "ムービー連続再生"},
}};

// The 25 tracks of the music room, in track order.
constexpr std::array<const char*, 25> kTracks = {{
    "港の灯り",
    "雪の車窓",
    "海沿いの町",
    "灯台の影",
    "四つの灯り",
    "祭りの夜",
    "嵐",
    "プロローグ",
    "灯りの歌",
    "雪蛍",
    "旅人のギター（前奏）",
    "旅人のギター",
    "凍った湖",
    "古い鐘",
    "朝の桟橋",
    "記録簿",
    "レンズ台",
    "トルマエ",
    "ふたりの灯台守",
    "雪の丘",
    "足跡",
    "クイラ・ベレトン",
    "ミーナ",
    "フェルドラ",
    "エンディング",
}};

// Pieces of "musicParts.png" and where the program cuts them.
constexpr Rect kPlayingMark = {60, 51, 72, 67};
constexpr Rect kDisplayPanel = {580, 60, 786, 130};
// The left edges are 20 to 22 pixels apart, so they are listed rather than computed. musicParts
// draws each digit in a cell 18 wide, which leaves at least 2 pixels between neighbours.
constexpr std::array<int, 10> kSmallDigitLeft = {369, 390, 410, 432, 453, 474, 496, 516, 538, 558};
constexpr int kSmallDigitTop = 61;
// Also unevenly spaced, by 44 to 48 pixels. The drawn cell covers offsets 4 to 36 from each edge,
// so the last digit ends at 542 + 36 = 578, just short of the display panel at 580.
constexpr std::array<int, 10> kLargeDigitLeft = {128, 174, 220, 266, 312, 358, 406, 450, 496, 542};
constexpr int kLargeDigitTop = 88;
// A rectangle with its label; galleryButtons borrows the type for its BACK and NEXT buttons.
struct MusicButton {
    Rect r;
    const char* label;
};
constexpr std::array<MusicButton, 4> kMusicButtons = {{
    {{551, 142, 604, 195}, "≪"},
    {{608, 175, 661, 228}, "再生"},
    {{673, 178, 735, 232}, "≫"},
    {{735, 158, 786, 210}, "■"},
}};
// Position of the spectrum frame on the music page; its height of 75 equals the number of rows
// levelMeter draws.
constexpr Rect kMeter = {450, 250, 610, 325};

void exitButton(Surface& s, TextPainter& text) {
    // The panel is inset by 4 on each side while the label is centred in the full rectangle; as
    // the inset is even, both share the centre (762, 577).
    roundedPanel(s, {kExit.left + 4, kExit.top + 4, kExit.right - 4, kExit.bottom - 4}, 10,
                 rgb(160, 60, 60), 230, rgb(255, 255, 255), 230);
    text.centred(s, kExit, "EXIT", 14, rgb(255, 255, 255));
}

// Common ground of the extras pages: gradient, specks, heading and exit button. Callers paint over
// the returned surface, so whatever they add covers these layers.
Surface menuBackground(TextPainter& text, std::uint32_t colour, const char* title,
                       int titleY = 10) {
    Surface s = blank(800, 600);
    verticalGradient(s, s.bounds(), mix(colour, rgb(0, 0, 0), 150), rgb(8, 8, 20));
    // A new generator with the same constant for each page, so no random state carries over from
    // one picture to the next and the order of the pages does not matter.
    Random random(5);
    specks(s, s.bounds(), 300, rgb(255, 255, 255), random);
    text.draw(s, 20, titleY, title, 22, rgb(255, 240, 210), Shadow::On);
    exitButton(s, text);
    return s;
}

// Draws the six tiles on a transparent full-screen picture, so that only the tiles themselves
// cover what lies beneath.
Surface selectionButtons(TextPainter& text) {
    Surface s = blank(800, 600);
    for (const Tile& t : kTiles) {
        // Route -1 has no row in kRoutes, so it is tested before the lookup; the label below needs
        // the same test.
        const std::uint32_t colour =
            t.route < 0 ? rgb(200, 160, 60) : kRoutes[std::size_t(t.route)].colour;
        roundedPanel(s, t.r, 18, colour, 220, rgb(255, 255, 255), 240);
        if (t.route >= 0 && t.route < 4)
            silhouette(s, (t.r.left + t.r.right) / 2, t.r.bottom - 10, 200,
                       kCast[std::size_t(t.route)].hair, kCast[std::size_t(t.route)].dress);
        if (t.route == 4) lighthouse(s, (t.r.left + t.r.right) / 2, t.r.bottom - 20, 150, true);
        if (t.route < 0)
            for (int k = 0; k < 3; ++k) {
                // Three notes, each 40 pixels right of and 10 above the one before. On the tile at
                // (25, 28) the first head is centred at (105, 178); its stem stands at x 118, just
                // inside the head's radius of 14, and rises 70 pixels.
                disc(s, t.r.left + 80 + k * 40, t.r.top + 150 - k * 10, 14, rgb(255, 255, 255));
                line(s, t.r.left + 93 + k * 40, t.r.top + 150 - k * 10, t.r.left + 93 + k * 40,
                     t.r.top + 80 - k * 10, 4, rgb(255, 255, 255));
            }
        const char* label = t.route < 0 ? "ミュージック" : kRoutes[std::size_t(t.route)].title;
        text.centred(s, {t.r.left, t.r.top + 10, t.r.right, t.r.top + 50}, label, 24,
                     rgb(255, 255, 255), Shadow::On);
    }
    return s;
}

// Two buttons, one above the other; rows 0 to 64 and the gap from 134 to 155 stay transparent.
// Panel and label repeat the same rectangle and have to be changed together.
Surface menuSelect(TextPainter& text) {
    Surface s = blank(340, 228);
    roundedPanel(s, {0, 65, 340, 134}, 16, rgb(50, 90, 190), 230, rgb(255, 255, 255), 230);
    text.centred(s, {0, 65, 340, 134}, "CGギャラリー", 26, rgb(255, 255, 255), Shadow::On);
    roundedPanel(s, {0, 155, 340, 228}, 16, rgb(190, 90, 60), 230, rgb(255, 255, 255), 230);
    text.centred(s, {0, 155, 340, 228}, "イベント回想", 26, rgb(255, 255, 255), Shadow::On);
    return s;
}

// The page background serves the gallery and the event replay alike, so it
// has no thumbnail frames (the event titles run diagonally across the same
// area) and its caption sits at the bottom, clear of both.
Surface galleryPage(TextPainter& text, const Route& route) {
    // The joined caption is a temporary string that lives until the end of this statement, so the
    // pointer from c_str() stays valid for the whole call.
    Surface s = menuBackground(text, route.colour,
                               (std::string(route.title) + "　おもいで").c_str(), 556);
    silhouette(s, 640, 520, 360, route.colour, mix(route.colour, rgb(255, 255, 255), 100));
    return s;
}

Surface galleryButtons(TextPainter& text) {
    Surface s = blank(800, 600);
    const MusicButton buttons[] = {{{460, 545, 584, 600}, "≪ BACK"},
                                   {{599, 545, 716, 600}, "NEXT ≫"}};
    for (const auto& b : buttons) {
        // Insets of 4 and 6 pixels make the visible button smaller than its rectangle; BACK, for
        // instance, is painted from 464 to 580 within 460 to 584.
        roundedPanel(s, {b.r.left + 4, b.r.top + 6, b.r.right - 4, b.r.bottom - 6}, 12,
                     rgb(50, 90, 190), 230, rgb(255, 255, 255), 230);
        text.centred(s, b.r, b.label, 16, rgb(255, 255, 255));
    }
    return s;
}

Surface eventTitle(TextPainter& text, const char* title, int index) {
    Surface s = blank(400, 50);
    // The modulo keeps a non-negative index within the five routes: 4 takes the last colour and 5
    // would start again at the first.
    horizontalGradient(s, s.bounds(), mix(kRoutes[std::size_t(index % 5)].colour, rgb(0, 0, 0), 60),
                       rgb(20, 20, 40));
    outline(s, s.bounds(), 2, rgb(255, 240, 200));
    text.draw(s, 16, 13, title, 22, rgb(255, 255, 255), Shadow::On);
    return s;
}

Surface musicMode(TextPainter& text) {
    Surface s = menuBackground(text, rgb(60, 40, 120), "ミュージックルーム");
    for (std::size_t i = 0; i < kTracks.size(); ++i) {
        // Rows are 20 pixels high from y 50, so the 25th begins at 530 and ends at 550, just above
        // the exit button at 554. More tracks would run past it.
        const int y = 50 + 20 * int(i);
        // Shades every other row, starting with track 01, as a guide for the eye; the band is
        // painted before the text so that it lies behind it.
        if (i % 2 == 0) fillRect(s, {76, y, 408, y + 20}, rgb(255, 255, 255), 18);
        char number[16];
        std::snprintf(number, sizeof number, "%02d", int(i) + 1);
        text.draw(s, 80, y + 2, number, 16, rgb(255, 230, 160));
        text.draw(s, 110, y + 2, kTracks[i], 16, rgb(235, 238, 255));
    }
    // The frame extends 4 pixels beyond kDisplayPanel on each side, leaving a border around the
    // area whose size matches the panel drawn in musicParts.
    roundedPanel(s,
                 {kDisplayPanel.left - 4, kDisplayPanel.top - 4, kDisplayPanel.right + 4,
                  kDisplayPanel.bottom + 4},
                 8, rgb(0, 0, 0), 60, rgb(160, 170, 230), 160);
    roundedPanel(s, {kMeter.left - 6, kMeter.top - 6, kMeter.right + 6, kMeter.bottom + 6}, 6,
                 rgb(0, 0, 0), 120, rgb(160, 170, 230), 160);
    text.draw(s, kMeter.left, kMeter.bottom + 10, "SPECTRUM", 12, rgb(200, 205, 240));
    return s;
}

Surface musicParts(TextPainter& text) {
    // A sheet of separate pieces on a transparent ground. The lowest one, the third button, ends
    // at y 232, so 240 rows are enough; a piece placed lower needs a taller sheet.
    Surface s = blank(800, 240);
    triangle(s, kPlayingMark.left, kPlayingMark.top, kPlayingMark.left, kPlayingMark.bottom,
             kPlayingMark.right, (kPlayingMark.top + kPlayingMark.bottom) / 2.0,
             rgb(255, 220, 100));
    roundedPanel(
        s, {kDisplayPanel.left + 3, kDisplayPanel.top, kDisplayPanel.right, kDisplayPanel.bottom},
        8, rgb(10, 20, 40), 240, rgb(120, 200, 255), 230);
    text.draw(s, kDisplayPanel.left + 12, kDisplayPanel.top + 4, "No.", 12, rgb(120, 200, 255));
    text.draw(s, kDisplayPanel.left + 81, kDisplayPanel.top + 46, ":", 20, rgb(120, 200, 255));
    for (int d = 0; d < 10; ++d) {
        const std::string digit(1, char('0' + d));
        text.centred(s,
                     {kSmallDigitLeft[std::size_t(d)], kSmallDigitTop,
                      kSmallDigitLeft[std::size_t(d)] + 18, kSmallDigitTop + 20},
                     digit, 18, rgb(120, 220, 255));
        text.centred(s,
                     {kLargeDigitLeft[std::size_t(d)] + 4, kLargeDigitTop,
                      kLargeDigitLeft[std::size_t(d)] + 36, kLargeDigitTop + 40},
                     digit, 36, rgb(160, 240, 255));
    }
    for (const MusicButton& b : kMusicButtons) {
        const double cx = (b.r.left + b.r.right) / 2.0, cy = (b.r.top + b.r.bottom) / 2.0;
        // The shorter side sets the radius, so the disc stays inside a rectangle that is not
        // square: 62 by 54 gives 54 / 2 - 1 = 26.
        disc(s, cx, cy, std::min(b.r.width(), b.r.height()) / 2.0 - 1, rgb(50, 70, 160));
        ring(s, cx, cy, std::min(b.r.width(), b.r.height()) / 2.0 - 2, 2, rgb(255, 255, 255));
        text.centred(s, b.r, b.label, 16, rgb(255, 255, 255));
    }
    return s;
}

// Row r of the meter colours is the colour of a bar segment r rows from the
// top of a full bar: red at the top, yellow, then green.
Surface levelMeter() {
    Surface s = blank(6, 75);
    // The top third fades from red to yellow and the remaining 50 rows from yellow-green to green.
    // The two gradients meet at row 25 without overlapping, and together they fill the picture.
    verticalGradient(s, {0, 0, 6, 25}, rgb(255, 60, 40), rgb(255, 220, 60));
    verticalGradient(s, {0, 25, 6, 75}, rgb(200, 230, 60), rgb(40, 200, 90));
    return s;
}

} // namespace

void addExtrasPictures(DemoArchives& archives, TextPainter& text) {
    Surface back = menuBackground(text, rgb(40, 40, 90), "おもいで");
    text.centred(back, {720, 530, 800, 552}, "タイトルへ", 12, rgb(200, 205, 240));
    // Faint frames at the same rectangles as the buttons, so the grid already shows on the
    // background picture by itself.
    for (const Tile& t : kTiles)
        roundedPanel(back, t.r, 18, rgb(255, 255, 255), 20, rgb(200, 200, 255), 120);
    archives.add("sys", "memBackground.png", pngBytes(back));
    archives.add("sys", "memButtons.png", pngBytes(selectionButtons(text)));
    // Each route yields two pictures, its menu and its gallery page, both named from the stem; a
    // new row in kRoutes therefore adds both.
    for (const Route& r : kRoutes) {
        Surface menu = menuBackground(text, r.colour, r.title);
        archives.add("sys", std::string("exm") + r.stem + ".png", pngBytes(menu));
        archives.add("sys", std::string("cgv") + r.stem + ".png", pngBytes(galleryPage(text, r)));
    }
    archives.add("sys", "exmSelect.png", pngBytes(menuSelect(text)));
    archives.add("sys", "cgvButtons.png", pngBytes(galleryButtons(text)));
    // Counts the rows of kEvents; the integer division below passes 0 for rows 0 to 3, 1 for rows
    // 4 to 7, and finally 4 for rows 16 to 18.
    int index = 0;
    for (const Event& e : kEvents)
        archives.add("sys", std::string(e.stem) + ".png",
                     pngBytes(eventTitle(text, e.title, index++ / 4)));
    archives.add("sys", "musicMode.png", pngBytes(musicMode(text)));
    archives.add("sys", "musicParts.png", pngBytes(musicParts(text)));
    archives.add("sys", "musicLevelMeter.png", pngBytes(levelMeter()));
    // The lists that tie the pictures, scripts and tracks to the extras, as
    // any game ships them; they hold the same rows as the program's own.
    const ExtrasTables& tables = ExtrasTables::builtIn();
    archives.add("sys", ExtrasTables::kGalleryFile, tables.galleryText());
    archives.add("sys", ExtrasTables::kEventsFile, tables.eventsText());
    archives.add("sys", ExtrasTables::kMusicFile, tables.musicText());
}

} // namespace quilla::demo
