// The background archive: backgrounds (one 1600 x 600 panorama, one 800 x
// 1200 tower for vertical scrolls), event pictures, foregrounds (a two-part
// "a+b" window and a wide one for foreground scrolls), a frame, cut-in
// pictures, "BLACK.png" and a background with an animated lamp.
#include "demo/AniFile.h"
#include "demo/Characters.h"
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "menus/GalleryTable.h"
#include "demo/Scenery.h"

#include <cmath>
#include <string>

namespace quilla::demo {
namespace {

// Selects the branch of paintPlace. That switch has no default, so a new value without a case
// would leave the surface as blank() made it.
enum class Place {
    Train,
    Station,
    Coast,
    Tower,
    LighthouseIn,
    LighthouseTop,
    Sea,
    Harbor,
    Forest,
    Snowfield,
    Town,
    Snowhill,
    Lake
};

// One row of the picture table. The row's position matters as well as its fields, because
// addBackgrounds derives the scenery seed from it.
struct Recipe {
    const char* name;
    int width, height;
    Place place;
    TimeOfDay time;
    int cast[3];         // indices into kCast, -1 for none
    const char* caption; // UTF-8, empty for a plain background
};

// Backgrounds and event pictures, all drawn from the same places.
constexpr Recipe kRecipes[] = {
    {"bg_train.png", 800, 600, Place::Train, TimeOfDay::Day, {-1, -1, -1}, ""},
    {"bg_station.png", 800, 600, Place::Station, TimeOfDay::Dusk, {-1, -1, -1}, ""},
    {"bg_panorama.png", 1600, 600, Place::Coast, TimeOfDay::Day, {-1, -1, -1}, ""},
    {"bg_tower_tall.png", 800, 1200, Place::Tower, TimeOfDay::Dusk, {-1, -1, -1}, ""},
    {"bg_lighthouse_in.png", 800, 600, Place::LighthouseIn, TimeOfDay::Night, {-1, -1, -1}, ""},
    {"bg_lighthouse_top.png", 800, 600, Place::LighthouseTop, TimeOfDay::Night, {-1, -1, -1}, ""},
    {"bg_sea_night.png", 800, 600, Place::Sea, TimeOfDay::Night, {-1, -1, -1}, ""},
    {"bg_sea_day.png", 800, 600, Place::Sea, TimeOfDay::Day, {-1, -1, -1}, ""},
    {"bg_sea_dusk.png", 800, 600, Place::Sea, TimeOfDay::Dusk, {-1, -1, -1}, ""},
    {"bg_harbor.png", 800, 600, Place::Harbor, TimeOfDay::Night, {-1, -1, -1}, ""},
    {"bg_harbor_dawn.png", 800, 600, Place::Harbor, TimeOfDay::Dawn, {-1, -1, -1}, ""},
    {"bg_forest_night.png", 800, 600, Place::Forest, TimeOfDay::Night, {-1, -1, -1}, ""},
    {"bg_snowfield.png", 800, 600, Place::Snowfield, TimeOfDay::Dusk, {-1, -1, -1}, ""},
    {"bg_town_day.png", 800, 600, Place::Town, TimeOfDay::Day, {-1, -1, -1}, ""},
    {"bg_snowhill.png", 800, 600, Place::Snowhill, TimeOfDay::Night, {-1, -1, -1}, ""},

    {"ev_oru001.png", 800, 600, Place::Harbor, TimeOfDay::Night, {0, -1, -1}, "倉庫の灯り"},
    {"ev_oru002.png", 800, 600, Place::Harbor, TimeOfDay::Night, {0, 0, -1}, "嵐のあと"},
    {"ev_oru003.png", 800, 600, Place::Sea, TimeOfDay::Dawn, {0, -1, -1}, "朝の桟橋"},
    {"ev_oru004.png", 800, 600, Place::Coast, TimeOfDay::Night, {0, -1, -1}, "港の灯り"},
    {"ev_tolmae001.png", 800, 600, Place::LighthouseIn, TimeOfDay::Night, {1, -1, -1}, "カンテラ"},
    {"ev_tolmae002.png", 800, 600, Place::Sea, TimeOfDay::Dusk, {1, -1, -1}, "夕暮れの記録簿"},
    {"ev_tolmae003.png", 800, 600, Place::LighthouseTop, TimeOfDay::Night, {1, -1, -1}, "レンズ台"},
    {"ev_tolmae004.png", 800, 600, Place::Sea, TimeOfDay::Night, {1, -1, -1}, "前夜"},
    {"ev_sawenn001.png", 800, 600, Place::Station, TimeOfDay::Night, {2, -1, -1}, "待合室"},
    {"ev_sawenn002.png", 800, 600, Place::Forest, TimeOfDay::Night, {2, -1, -1}, "雪蛍"},
    {"ev_sawenn003.png", 800, 600, Place::Snowfield, TimeOfDay::Dusk, {2, -1, -1}, "雨宿り"},
    {"ev_sawenn004.png", 800, 600, Place::Town, TimeOfDay::Dusk, {2, 5, 4}, "広場の歌"},
    {"ev_sawenn005.png", 800, 600, Place::Train, TimeOfDay::Dusk, {2, -1, -1}, "列車"},
    {"ev_lirra001.png", 800, 600, Place::Snowhill, TimeOfDay::Night, {3, -1, -1}, "雪の丘"},
    {"ev_lirra002.png", 800, 600, Place::Snowhill, TimeOfDay::Night, {3, -1, -1}, "迷子の夜"},
    {"ev_lirra003.png", 800, 600, Place::Snowhill, TimeOfDay::Dusk, {3, -1, -1}, "昔話"},
    {"ev_lirra004.png", 800, 600, Place::Snowhill, TimeOfDay::Night, {3, -1, -1}, "古い鐘"},
    {"ev_lirra005a.png", 800, 600, Place::Lake, TimeOfDay::Night, {3, -1, -1}, "凍った湖"},
    {"ev_lirra005b.png", 800, 600, Place::Lake, TimeOfDay::Dawn, {3, -1, -1}, "湖の星"},
    {"ev_lirra006.png", 800, 600, Place::Snowfield, TimeOfDay::Night, {3, -1, -1}, "告白"},
    {"ev_lirra007.png", 800, 600, Place::Snowhill, TimeOfDay::Night, {-1, -1, -1}, "風"},
    {"ev_lirra008.png", 800, 600, Place::Town, TimeOfDay::Night, {-1, -1, -1}, "消えていく灯り"},
    {"ev_lirra009.png", 800, 600, Place::Snowhill, TimeOfDay::Night, {3, -1, -1}, "帰り道"},
    {"ev_lirra010a.png", 800, 600, Place::Tower, TimeOfDay::Night, {-1, -1, -1}, "祭りの夜"},
    {"ev_lirra010b.png", 800, 600, Place::LighthouseTop, TimeOfDay::Night, {3, -1, -1}, "鍵"},
    {"ev_lirra010c.png", 800, 600, Place::Coast, TimeOfDay::Night, {-1, -1, -1}, "十年ぶりの光"},
    {"ev_lirra011.png", 800, 600, Place::Snowhill, TimeOfDay::Dawn, {3, -1, -1}, "ありがとう"},
    {"ev_lirra012.png", 800, 600, Place::Snowhill, TimeOfDay::Dawn, {3, -1, -1}, "光の中で"},
    {"ev_lirra013.png", 800, 600, Place::Snowhill, TimeOfDay::Day, {-1, -1, -1}, "ひとり"},
    {"ev_lirra014.png", 800, 600, Place::Snowhill, TimeOfDay::Day, {-1, -1, -1}, "春の足跡"},
};

// Dusk counts as lit, dawn does not. The tower and the lighthouse top test for Night directly
// instead, so they stay dark at dusk.
bool lit(TimeOfDay t) {
    return t == TimeOfDay::Night || t == TimeOfDay::Dusk;
}

// Paints back to front: sky, then distant land or water, then ground and objects. Later calls
// cover earlier ones, so reordering them changes what is visible. Many coordinates are fixed
// pixels meant for an 800 x 600 picture; only those written with w or h follow the surface size.
void paintPlace(Surface& s, const Recipe& r, std::uint32_t seed) {
    const int w = s.width(), h = s.height();
    switch (r.place) {
    case Place::Train:
        sky(s, h, r.time, seed);
        hills(s, 420, 80, 90, seed, rgb(230, 235, 250));
        // The carriage: wall, two windows, seats.
        fillRect(s, {0, 0, w, 90}, rgb(110, 70, 50));
        // Together with the wall above and the three uprights, this leaves two openings, x 40 to
        // 380 and 420 to 760, both y 90 to 380, through which the sky and hills painted first
        // remain visible.
        fillRect(s, {0, 380, w, h}, rgb(110, 70, 50));
        fillRect(s, {0, 90, 40, 380}, rgb(110, 70, 50));
        fillRect(s, {380, 90, 420, 380}, rgb(110, 70, 50));
        fillRect(s, {760, 90, w, 380}, rgb(110, 70, 50));
        fillRect(s, {0, 470, w, h}, rgb(60, 90, 70));
        break;
    case Place::Station: {
        sky(s, 380, r.time, seed);
        houses(s, 0, w, 380, r.time, seed);
        fillRect(s, {0, 380, w, h}, rgb(90, 90, 100));
        fillRect(s, {0, 440, w, 452}, rgb(60, 50, 50));
        fillRect(s, {0, 500, w, 512}, rgb(60, 50, 50));
        snowGround(s, 540);
        // The crossing signal whose lamps the crossing effect lights.
        fillRect(s, {690, 170, 700, 540}, rgb(40, 40, 40));
        disc(s, 710, 255, 40, rgb(30, 30, 30));
        disc(s, 666, 400, 40, rgb(30, 30, 30));
        // Eight bars, 12 pixels wide and 24 apart, from x = 600 to 780, alternating dark and
        // light.
        for (int i = 0; i < 8; ++i)
            fillRect(s, {600 + i * 24, 150, 612 + i * 24, 160},
                     i % 2 ? rgb(240, 240, 240) : rgb(20, 20, 20));
        break;
    }
    case Place::Coast:
        sky(s, 330, r.time, seed);
        sea(s, 330, r.time, 1200);
        hills(s, 380, 60, 120, seed, rgb(50, 70, 60));
        houses(s, 60, 900, 400, r.time, seed);
        lighthouse(s, 1380, 380, 190, lit(r.time));
        snowGround(s, 480);
        break;
    case Place::Tower:
        sky(s, h, r.time, seed);
        sea(s, h - 160, r.time, 600);
        hills(s, h - 100, 80, 150, seed, rgb(40, 50, 50));
        // Base and size follow the picture height: 1080 and 900 for the 1200-pixel tower
        // background, 480 and 300 for a 600-pixel event picture.
        lighthouse(s, 400, h - 120, h - 300, r.time == TimeOfDay::Night);
        break;
    case Place::LighthouseIn:
        verticalGradient(s, s.bounds(), rgb(70, 60, 60), rgb(30, 25, 25));
        // Brick courses 40 pixels high. Odd courses start at x = 40 instead of 0, which shifts
        // their joints by half of an 80-pixel brick.
        for (int y = 0; y < h; y += 40)
            for (int x = (y / 40 % 2) * 40; x < w; x += 80)
                outline(s, {x, y, x + 80, y + 40}, 1, rgb(20, 15, 15), 120);
        fillRect(s, {500, 80, 700, 300}, rgb(20, 30, 70));
        sky(s, 0, r.time, seed);
        outline(s, {500, 80, 700, 300}, 8, rgb(90, 70, 50));
        // Eight stair treads, each 40 pixels right of and 50 above the last: the first spans x 60
        // to 200 at y = 560, the last x 340 to 480 at y = 210, ending just left of the window at x
        // = 500.
        for (int i = 0; i < 8; ++i)
            fillRect(s, {60 + i * 40, 560 - i * 50, 200 + i * 40, 575 - i * 50}, rgb(110, 90, 70));
        glow(s, 300, 200, 140, rgb(255, 200, 120), 90);
        break;
    case Place::LighthouseTop:
        sky(s, h, r.time, seed);
        fillRect(s, {0, 420, w, h}, rgb(50, 50, 60));
        // Posts come before the lens disc and ring, so the lens lies in front of them.
        for (int x = 0; x < w; x += 100)
            fillRect(s, {x, 0, x + 8, 420}, rgb(40, 40, 50));
        disc(s, 400, 300, 130, rgb(180, 210, 230), 120);
        ring(s, 400, 300, 130, 10, rgb(200, 170, 90));
        if (r.time == TimeOfDay::Night) glow(s, 400, 300, 260, rgb(255, 240, 180), 120);
        break;
    case Place::Sea:
        sky(s, 300, r.time, seed);
        sea(s, 300, r.time, 560);
        // Night gets a moon high in the sky, dusk and dawn get a glow centred on the horizon at y
        // = 300, and day gets neither.
        if (r.time == TimeOfDay::Night)
            disc(s, 560, 110, 30, rgb(255, 250, 225));
        else if (r.time != TimeOfDay::Day)
            glow(s, 560, 300, 120, rgb(255, 180, 100), 200);
        // seaNightAnimation places its beam on this lamp at (140, 195). Moving the lighthouse
        // means moving the frame position there too.
        lighthouse(s, 140, 320, 120, lit(r.time));
        break;
    case Place::Harbor:
        sky(s, 340, r.time, seed);
        sea(s, 340, r.time, 400);
        fillRect(s, {0, 430, w, h}, rgb(70, 65, 70));
        fillRect(s, {0, 430, w, 440}, rgb(230, 235, 250));
        fillRect(s, {480, 190, 790, 430}, rgb(90, 60, 50));
        // The roof runs from x = 470 to 800 over walls from 480 to 790, so it overhangs by 10
        // pixels on each side.
        triangle(s, 470, 190, 800, 190, 635, 120, rgb(60, 40, 40));
        fillRect(s, {540, 260, 600, 320}, lit(r.time) ? rgb(255, 210, 120) : rgb(60, 80, 110));
        // Same condition as the window pane: at dawn or by day the pane is blue-grey and the glow
        // strength is 0.
        glow(s, 570, 290, 90, rgb(255, 210, 120), lit(r.time) ? 140 : 0);
        for (int i = 0; i < 3; ++i)
            triangle(s, 80 + i * 120, 400, 160 + i * 120, 400, 120 + i * 120, 300,
                     rgb(230, 230, 230));
        break;
    case Place::Forest: {
        verticalGradient(s, s.bounds(), rgb(10, 16, 30), rgb(20, 40, 40));
        snowGround(s, 470);
        // Starting from the picture's own seed ties the tree layout to the recipe's row in the
        // table.
        Random random(seed);
        for (int i = 0; i < 16; ++i)
            pineTree(s, random.next() % w, 480 + random.next() % 60, 200 + random.next() % 200,
                     rgb(20, 50, 40));
        break;
    }
    case Place::Snowfield:
        sky(s, 320, r.time, seed);
        hills(s, 360, 70, 140, seed, rgb(200, 205, 230));
        snowGround(s, 360);
        // Five trees, 150 pixels apart from x = 100 to 700, their base alternating between y = 380
        // and 410 so that they do not stand in one line.
        for (int i = 0; i < 5; ++i)
            pineTree(s, 100 + i * 150, 380 + (i % 2) * 30, 140, rgb(40, 70, 60));
        break;
    case Place::Town:
        sky(s, 360, r.time, seed);
        houses(s, 0, w, 420, r.time, seed);
        snowGround(s, 420);
        // The church is painted after the houses and stands in front of them. Its cross runs from
        // y = 150 to 185, five pixels past the roof's tip at 180, so no gap shows between them.
        fillRect(s, {360, 250, 440, 420}, rgb(180, 170, 160));
        triangle(s, 350, 250, 450, 250, 400, 180, rgb(120, 60, 50));
        line(s, 400, 150, 400, 185, 4, rgb(220, 200, 120));
        line(s, 388, 162, 412, 162, 4, rgb(220, 200, 120));
        break;
    case Place::Snowhill:
        sky(s, 400, r.time, seed);
        hills(s, 470, 160, 200, seed, rgb(225, 230, 250));
        snowGround(s, 470);
        lighthouse(s, 680, 380, 110,
                   r.place == Place::Snowhill &&
                       std::string(r.name).find("010") != std::string::npos);
        break;
    case Place::Lake:
        sky(s, 300, r.time, seed);
        hills(s, 320, 50, 100, seed, rgb(60, 70, 90));
        verticalGradient(s, {0, 320, w, h}, rgb(170, 190, 230), rgb(110, 130, 180));
        if (r.time == TimeOfDay::Night) {
            // Offset by one from the seed that the sky and hills received. The specks start 10
            // pixels below the edge of the ice and appear only at night; the dawn lake has none.
            Random random(seed + 1);
            specks(s, {0, 330, w, h}, 200, rgb(255, 255, 255), random);
        }
        break;
    }
}

// Scenery first, then figures, then the caption, so that the caption is never covered.
Surface picture(const Recipe& r, TextPainter& text, std::uint32_t seed) {
    Surface s = blank(r.width, r.height);
    paintPlace(s, r, seed);
    // Counted before drawing because each figure's x depends on how many there are.
    int figures = 0;
    for (int c : r.cast)
        if (c >= 0) ++figures;
    int k = 0;
    for (int c : r.cast) {
        if (c < 0) continue;
        // Spreads the figures 160 pixels apart around a point 60 right of centre. At width 800,
        // one stands at 460, two at 380 and 540, three at 300, 460 and 620. Dividing by 2.0
        // matters: integer division would put a pair at 460 and 620.
        const int x = r.width / 2 + (k - (figures - 1) / 2.0) * 160 + 60;
        silhouette(s, x, r.height - 40, 300 - k * 20, kCast[std::size_t(c)].hair,
                   kCast[std::size_t(c)].dress);
        // Advances only for real cast entries, so -1 slots leave no gap. It also shrinks each
        // following figure by 20: 300, 280, 260.
        ++k;
    }
    // Reads the first character, so a recipe without a caption needs an empty string, not a null
    // pointer.
    if (*r.caption) caption(s, text, r.caption);
    return s;
}

// The gallery shows "th_" + the first picture of each group, 108 x 81.
bool isGroupStart(const std::string& name) {
    // Searches every route's groups for an exact match, extension included. A recipe whose name is
    // spelled differently from the gallery table gets no thumbnail.
    for (int route = 0; route < kGalleryRoutes; ++route)
        for (const std::string& first : galleryGroups(route))
            if (first == name) return true;
    return false;
}

// The night sea's lighthouse sweeps its beam: a sequence animation of two
// frames on the lamp.
std::string seaNightAnimation() {
    // Both frames have the same size and position, so switching between them swings the beam about
    // a fixed lamp. The lamp sits at the frame's centre, (120, 40); placing the frame at (20, 155)
    // puts it at (140, 195) in the picture.
    AniFile ani;
    for (int f = 0; f < 2; ++f) {
        Surface beam = blank(240, 80);
        // Mirrors the triangle: -1 sends its wide end to x = 0, 1 sends it to x = 240.
        const double dir = f == 0 ? -1 : 1;
        triangle(beam, 120, 40, 120 + dir * 120, 10, 120 + dir * 120, 70, rgb(255, 240, 180), 110);
        glow(beam, 120, 40, 30, rgb(255, 250, 220), 220);
        ani.addFrame("灯台", f == 0 ? "beamL" : "beamR", beam, 20,
                     155); // centred on the lamp at (140, 195)
    }
    // The script refers to frames by their kind, so beamL and beamR, and the part name, must match
    // the strings given to addFrame.
    ani.addScript("灯台", "@;beamL:60;beamR:60;*:20;~");
    return ani.bytes();
}

Surface windowForeground(bool front) {
    // Part A: the window frame, wider than the screen so that it can scroll;
    // part B: a curtain behind it.
    Surface s = blank(front ? 1000 : 800, 600);
    if (front) {
        fillRect(s, {0, 0, 1000, 60}, rgb(90, 60, 40));
        fillRect(s, {0, 540, 1000, 600}, rgb(90, 60, 40));
        // Uprights at x = 0, 250, 500 and 750, each 30 wide, leave openings of 220 pixels. None
        // closes the right edge at 1000.
        for (int x = 0; x < 1000; x += 250)
            fillRect(s, {x, 0, x + 30, 600}, rgb(90, 60, 40));
        fillRect(s, {0, 290, 1000, 306}, rgb(90, 60, 40));
    } else {
        // Draws the curtain one column at a time. The blend weight climbs from 0 to 243 (27 * 9)
        // and drops back every 28 columns, which gives five folds across 140 pixels. Columns 140
        // to 659 are left blank between the two curtains.
        for (int x = 0; x < 140; ++x)
            fillRect(s, {x, 0, x + 1, 600}, mix(rgb(200, 80, 90), rgb(120, 40, 50), (x % 28) * 9),
                     230);
        for (int x = 660; x < 800; ++x)
            fillRect(s, {x, 0, x + 1, 600}, mix(rgb(200, 80, 90), rgb(120, 40, 50), (x % 28) * 9),
                     230);
    }
    return s;
}

Surface lensForeground() {
    Surface s = blank(800, 600);
    // Six blades start 60 degrees apart, but each spans only 0.5 radian, about 29 degrees, so gaps
    // of about 31 degrees stay between them. Their tips reach 220 pixels, the same radius as the
    // ring, which is drawn afterwards and covers them.
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        triangle(s, 400, 300, 400 + 220 * std::cos(a), 300 + 220 * std::sin(a),
                 400 + 220 * std::cos(a + 0.5), 300 + 220 * std::sin(a + 0.5), rgb(200, 230, 255),
                 90);
    }
    ring(s, 400, 300, 220, 6, rgb(220, 190, 100));
    return s;
}

Surface snowFront() {
    // 200 pixels wider and 100 taller than the 800 x 600 screen, which leaves room to scroll both
    // ways.
    Surface s = blank(1000, 700);
    // A constant seed, independent of the recipe table, so adding backgrounds does not change this
    // picture.
    Random random(99);
    for (int i = 0; i < 40; ++i)
        disc(s, random.next() % 1000, 560 + random.next() % 140, 30 + random.next() % 40,
             rgb(245, 248, 255));
    for (int i = 0; i < 300; ++i)
        disc(s, random.next() % 1000, random.next() % 700, 1 + random.next() % 3,
             rgb(255, 255, 255), 200);
    return s;
}

Surface filmFrame(TextPainter& text) {
    Surface s = blank(800, 600);
    fillRect(s, {0, 0, 800, 40}, rgb(10, 10, 10));
    fillRect(s, {0, 560, 800, 600}, rgb(10, 10, 10));
    // Twenty holes per strip, 20 wide and 40 apart, from x = 10 to 790, leaving equal margins at
    // both ends. The y ranges leave 12 pixels above and below inside each 40-pixel bar. The area
    // between the bars stays blank apart from the label.
    for (int x = 10; x < 800; x += 40) {
        fillRect(s, {x, 12, x + 20, 28}, rgb(230, 230, 220));
        fillRect(s, {x, 572, x + 20, 588}, rgb(230, 230, 220));
    }
    text.draw(s, 690, 44, "MEMORY", 14, rgb(255, 240, 200), Shadow::On);
    return s;
}

Surface cutinBand(TextPainter& text) {
    Surface s = blank(800, 220);
    horizontalGradient(s, s.bounds(), rgb(240, 140, 60), rgb(60, 90, 180), 230);
    // Uses entry 0 of kCast, the same index that the ev_oru recipes use, so hair and dress colours
    // agree with those pictures.
    silhouette(s, 620, 220, 260, kCast[0].hair, kCast[0].dress);
    text.draw(s, 40, 80, "オル", 48, rgb(255, 255, 255), Shadow::On);
    return s;
}

Surface cutinFull() {
    Surface s = blank(800, 600);
    // Twenty-four rays, 15 degrees apart. Their length of 700 exceeds the 500 pixels from the
    // centre to a corner, so each one runs past the picture's edge. The glow comes last, over the
    // point where they all cross.
    for (int k = 0; k < 24; ++k) {
        const double a = k * M_PI / 12;
        line(s, 400, 300, 400 + 700 * std::cos(a), 300 + 700 * std::sin(a), 10, rgb(255, 250, 210),
             150);
    }
    glow(s, 400, 300, 300, rgb(255, 255, 230), 220);
    return s;
}

} // namespace

void addBackgrounds(DemoArchives& archives, TextPainter& text) {
    // Rows are numbered from 11: bg_train.png gets 11 and ev_oru001.png, fifteen rows later, gets
    // 26. Inserting or moving a row changes the seed, and so the scenery, of the rows after it;
    // new recipes disturb least at the end.
    std::uint32_t seed = 11;
    for (const Recipe& r : kRecipes) {
        const Surface s = picture(r, text, seed++);
        archives.add("bg", r.name, pngBytes(s));
        if (isGroupStart(r.name)) {
            // Thumbnails show the picture's first screen.
            Surface screen = blank(800, 600);
            (void)screen.Copy(s, {0, 0, 800, 600}, 0, 0);
            // Thumbnails go into the "sys" archive, not "bg", under names such as
            // th_ev_oru001.png. The 800 x 600 crop and the 108 x 81 result are both 4:3, so
            // nothing is stretched.
            archives.add("sys", std::string("th_") + r.name, pngBytes(shrink(screen, 108, 81)));
        }
    }
    // Shares its base name with bg_sea_night.png, the picture its frames are positioned for;
    // rename the two together.
    archives.add("bg", "bg_sea_night.ani", seaNightAnimation());
    archives.add("bg", "BLACK.png", pngBytes(solid(800, 600, rgb(0, 0, 0))));
    // Part A is 1000 pixels wide while part B, added next, is 800, so only the frame has extra
    // width to scroll.
    archives.add("bg", "fg_window_a.png", pngBytes(windowForeground(true)));
    archives.add("bg", "fg_window_b.png", pngBytes(windowForeground(false)));
    archives.add("bg", "fg_lens.png", pngBytes(lensForeground()));
    archives.add("bg", "fg_snow_front.png", pngBytes(snowFront()));
    archives.add("bg", "frame_film.png", pngBytes(filmFrame(text)));
    archives.add("bg", "cutin_oru.png", pngBytes(cutinBand(text)));
    archives.add("bg", "cutin_full.png", pngBytes(cutinFull()));
}

} // namespace quilla::demo
