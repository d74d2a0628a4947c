/*
 * Paints pieces of landscape straight onto a surface the caller owns, each function adding to what
 * is already there. Later calls cover earlier ones, so a scene is built from back to front: sky
 * and sea first, then hills and ground, then buildings, trees and figures. The sky and the sea
 * take their colours from one table and meet at the horizon row, so they should be given the same
 * horizon and time of day. Clouds, stars and houses vary through a generator started from the seed
 * passed in, local to each call.
 */
#include "demo/Scenery.h"

#include <cmath>

namespace quilla::demo {
namespace {

struct SkyColours {
    std::uint32_t top, bottom, seaTop, seaBottom, glint;
};

// Any value without a case of its own gets the night colours, but sky draws stars only for Night
// itself.
SkyColours coloursOf(TimeOfDay time) {
    switch (time) {
    case TimeOfDay::Day:
        return {rgb(90, 150, 230), rgb(200, 225, 250), rgb(60, 120, 190), rgb(20, 60, 120),
                rgb(255, 255, 255)};
    case TimeOfDay::Dusk:
        return {rgb(60, 50, 120), rgb(250, 150, 90), rgb(120, 80, 110), rgb(30, 30, 70),
                rgb(255, 200, 120)};
    case TimeOfDay::Dawn:
        return {rgb(120, 140, 200), rgb(255, 210, 180), rgb(110, 130, 180), rgb(40, 60, 110),
                rgb(255, 230, 200)};
    case TimeOfDay::Night:
    default:
        return {rgb(8, 10, 40), rgb(50, 50, 110), rgb(20, 28, 70), rgb(4, 8, 24),
                rgb(255, 240, 200)};
    }
}

} // namespace

void sky(Surface& s, int horizon, TimeOfDay time, std::uint32_t seed) {
    const SkyColours c = coloursOf(time);
    verticalGradient(s, {0, 0, s.width(), horizon}, c.top, c.bottom);
    if (time == TimeOfDay::Night) {
        Random random(seed);
        // Stars stop 20 rows above the horizon. Their number grows with the area of the sky: 800
        // pixels wide with the horizon at 400 gives 320000 / 900 = 355.
        specks(s, {0, 0, s.width(), horizon - 20}, s.width() * horizon / 900, rgb(255, 255, 240),
               random);
    } else if (time == TimeOfDay::Day) {
        // A few soft clouds.
        Random random(seed);
        // One cloud for each full 200 pixels of width: four at 800, none below 200.
        for (int i = 0; i < s.width() / 200; ++i) {
            // With the horizon at 400 the clouds lie between y = 40 and 239. The max keeps the
            // modulus from being zero when the horizon is less than 2.
            const int x = random.next() % s.width(),
                      y = 40 + random.next() % std::max(1, horizon / 2);
            // Five discs 22 pixels apart, from 44 left of x to 44 right, with radii 18, 23, 28, 18
            // and 23. They overlap, and being translucent they look denser where they do.
            for (int k = 0; k < 5; ++k)
                disc(s, x + k * 22 - 44, y + (k % 2) * 6, 18 + (k % 3) * 5, rgb(255, 255, 255),
                     150);
        }
    }
}

void sea(Surface& s, int horizon, TimeOfDay time, int lightX) {
    const SkyColours c = coloursOf(time);
    verticalGradient(s, {0, horizon, s.width(), s.height()}, c.seaTop, c.seaBottom);
    // One streak of light every third row, wider and fainter towards the viewer. For i = 10 it
    // lies 32 rows below the horizon, w is 8 + 10 + 5 = 23 and the opacity is 130, which never
    // falls below 20.
    for (int i = 0; i * 3 + horizon < s.height(); ++i) {
        const int y = horizon + 2 + i * 3;
        const int w = 8 + (i * 37) % 40 + i / 2;
        // Only the left end is shifted, by 0 to 16 pixels, which keeps the streaks from looking
        // symmetrical. The pattern is computed from i, so it is the same in each picture.
        fillRect(s, {lightX - w + (i * 13) % 17, y, lightX + w, y + 1}, c.glint,
                 std::max(20, 140 - i));
    }
}

void hills(Surface& s, int base, int amplitude, double period, double phase, std::uint32_t colour) {
    for (int x = 0; x < s.width(); ++x) {
        // The two waves weigh 0.35 and 0.15 around 0.5, so shape stays within 0 to 1 and the ridge
        // between base - amplitude and base. period must not be zero.
        const double shape = 0.5 + 0.35 * std::sin(x / period + phase) +
                             0.15 * std::sin(x / (period * 0.37) + 2 * phase);
        const int top = base - int(amplitude * shape);
        // Each column is filled down to the bottom edge, so a nearer ridge drawn later hides the
        // foot of a farther one.
        fillRect(s, {x, top, x + 1, s.height()}, colour);
    }
}

void lighthouse(Surface& s, int x, int base, int height, bool lit) {
    const int w = std::max(8, height / 6);
    const int top = base - height;
    // A tapering tower: half-width w at the base, w / 2 at the top, with red
    // bands that follow the taper.
    auto halfWidth = [&](int y) { return w / 2.0 + (w / 2.0) * (y - top) / double(height); };
    for (int y = top; y < base; ++y) {
        // Nine bands from top to base, the odd ones red, so the tower begins and ends in white.
        // Multiplying before dividing matters: (y - top) / height alone would be 0 in each row.
        const bool band = ((y - top) * 9 / height) % 2 == 1;
        const double hw = halfWidth(y);
        fillRect(s, {int(x - hw), y, int(x + hw), y + 1},
                 band ? rgb(190, 40, 50) : rgb(235, 235, 240));
    }
    // The lamp room, its gallery and the roof.
    fillRect(s, {x - w * 2 / 3, top - 2, x + w * 2 / 3, top + 2}, rgb(50, 50, 60));
    fillRect(s, {x - w / 3, top - w * 2 / 3, x + w / 3, top - 2},
             lit ? rgb(255, 240, 190) : rgb(60, 70, 90));
    triangle(s, x - w / 2.0, top - w * 2 / 3.0, x + w / 2.0, top - w * 2 / 3.0, x, top - w * 1.1,
             rgb(80, 40, 40));
    // The light comes last so that it spreads over the roof and the tower too. Its radius is 0.6
    // of the height, 72 pixels for a tower of 120.
    if (lit) {
        glow(s, x, top - w / 3.0, height * 0.6, rgb(255, 235, 160), 200);
        disc(s, x, top - w / 3.0, w / 4.0, rgb(255, 250, 220));
    }
}

void houses(Surface& s, int left, int right, int base, TimeOfDay time, std::uint32_t seed) {
    Random random(seed);
    const bool night = time == TimeOfDay::Night || time == TimeOfDay::Dusk;
    // A house that starts before right is drawn in full, so the row can end up to 88 pixels beyond
    // it.
    for (int x = left; x < right;) {
        const int w = 40 + random.next() % 50, h = 40 + random.next() % 60;
        // Both branches take exactly one random number. This keeps the later draws in step, so one
        // seed gives the same row of houses by day and by night.
        const std::uint32_t wall =
            night ? rgb(40 + random.next() % 30, 40, 70) : rgb(200 + random.next() % 40, 180, 160);
        fillRect(s, {x, base - h, x + w, base}, wall);
        triangle(s, x - 4, base - h, x + w + 4, base - h, x + w / 2, base - h - 22,
                 night ? rgb(30, 30, 50) : rgb(150, 60, 50));
        fillRect(s, {x - 4, base - h - 3, x + w + 4, base - h},
                 rgb(245, 245, 255)); // snow on the eaves
        // Windows are 18 pixels apart and must end inside the wall: a house 40 wide gets two, one
        // of 89 gets four.
        for (int wx = x + 8; wx + 10 < x + w; wx += 18)
            fillRect(s, {wx, base - h + 12, wx + 9, base - h + 24},
                     night ? rgb(255, 210, 120) : rgb(120, 150, 190));
        x += w + 6 + random.next() % 20;
    }
}

void snowGround(Surface& s, int top) {
    verticalGradient(s, {0, top, s.width(), s.height()}, rgb(235, 240, 255), rgb(190, 200, 230));
}

void pineTree(Surface& s, int x, int base, int height, std::uint32_t colour) {
    fillRect(s, {x - 3, base - height / 5, x + 3, base}, rgb(70, 50, 40));
    // Tiers run from the top down, each lower and wider. For a height of 120 their tips are 120,
    // 90 and 60 above base and their half-widths 24, 36 and 48; each is 40 high, so neighbours
    // overlap by 10 rows.
    for (int k = 0; k < 3; ++k) {
        const int top = base - height + k * height / 4;
        const int half = height / 5 + k * height / 10;
        triangle(s, x - half, top + height / 3, x + half, top + height / 3, x, top, colour);
        fillRect(s, {x - half / 2, top + height / 3 - 2, x + half / 2, top + height / 3},
                 rgb(240, 245, 255), 200);
    }
}

void silhouette(Surface& s, int x, int base, int height, std::uint32_t hair, std::uint32_t dress) {
    const double head = height * 0.13;
    triangle(s, x - height * 0.18, base, x + height * 0.18, base, x, base - height * 0.8, dress);
    disc(s, x, base - height * 0.82, head, rgb(250, 225, 205));
    // The hair is painted over the face, which is what turns the figure away from the viewer. Only
    // a thin line of skin below the hair remains, as a neck.
    disc(s, x, base - height * 0.86, head * 1.05, hair);
    fillRect(s,
             {int(x - head), int(base - height * 0.86), int(x + head), int(base - height * 0.72)},
             hair);
}

void caption(Surface& s, TextPainter& text, std::string_view utf8) {
    // The strip leaves 12 pixels on each side of the text, so measure needs the same size as the
    // draw call below.
    const int w = text.measure(utf8, 16) + 24;
    fillRect(s, {0, s.height() - 40, w, s.height() - 12}, rgb(0, 0, 0), 140);
    text.draw(s, 12, s.height() - 36, utf8, 16, rgb(255, 255, 255));
}

} // namespace quilla::demo
