// Pictures of the screen effects and transitions, from the system archive:
// the crossing lamps, the snow and petal flakes with their colour overlay,
// fireflies ("hotaru" + S/M/L), the picture-named snow of Snow2 ("flake" +
// S/M/L), grey rule pictures for rule fades and wipes, and the colour ramps
// used as overlay and screen filters.
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/Draw.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quilla::demo {
namespace {

// The crossing signal's lamps light these screen rectangles in turn.
constexpr Rect kLamp0 = {620, 180, 800, 331};
constexpr Rect kLamp1 = {584, 331, 748, 471};

Surface lamp(const Rect& r) {
    Surface s = blank(r.width(), r.height());
    const double cx = r.width() / 2.0, cy = r.height() / 2.0;
    glow(s, cx, cy, std::min(cx, cy), rgb(255, 60, 40), 200);
    disc(s, cx, cy, std::min(cx, cy) * 0.45, rgb(255, 90, 70));
    disc(s, cx - 8, cy - 8, 8, rgb(255, 220, 200));
    return s;
}

Surface flake(int side, std::uint32_t colour, bool crystal) {
    Surface s = blank(side, side);
    const double c = side / 2.0;
    if (crystal) {
        for (int k = 0; k < 3; ++k) {
            const double a = k * M_PI / 3;
            line(s, c - (c - 1) * std::cos(a), c - (c - 1) * std::sin(a), c + (c - 1) * std::cos(a),
                 c + (c - 1) * std::sin(a), std::max(1.0, side / 10.0), colour);
        }
    } else {
        glow(s, c, c, c, colour, 255);
        disc(s, c, c, c * 0.45, colour);
    }
    return s;
}

// A grey rule: the darker a pixel, the earlier it changes.
enum class Rule { Circle, Wipe, Blinds };
Surface rule(Rule kind) {
    Surface s = blank(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            int v = 0;
            switch (kind) {
            case Rule::Circle:
                v = int(std::hypot(x - 400, y - 300) * 255 / 500);
                break;
            case Rule::Wipe:
                v = x * 255 / 799;
                break;
            case Rule::Blinds:
                v = (y % 40) * 255 / 39 * 3 / 4 + x * 64 / 800;
                break;
            }
            v = std::clamp(v, 0, 255);
            s.row32(y)[x] =
                0xFF000000u | std::uint32_t(v) << 16 | std::uint32_t(v) << 8 | std::uint32_t(v);
        }
    return s;
}

// A vertical colour ramp; the filters read column 0 row by row.
Surface ramp(std::uint32_t top, std::uint32_t bottom) {
    Surface s = blank(8, 600);
    verticalGradient(s, s.bounds(), top, bottom);
    return s;
}

Surface petalOverlay() {
    Surface s = blank(800, 600);
    horizontalGradient(s, s.bounds(), rgb(255, 150, 190), rgb(255, 220, 230));
    verticalGradient(s, s.bounds(), rgb(255, 255, 255), rgb(240, 120, 160), 90);
    return s;
}

} // namespace

void addEffectPictures(DemoArchives& archives) {
    archives.add("sys", "crossing1.png", pngBytes(lamp(kLamp0)));
    archives.add("sys", "crossing2.png", pngBytes(lamp(kLamp1)));
    archives.add("sys", "snowS.png", pngBytes(flake(6, rgb(255, 255, 255), false)));
    archives.add("sys", "snowM.png", pngBytes(flake(10, rgb(255, 255, 255), false)));
    archives.add("sys", "snowL.png", pngBytes(flake(16, rgb(255, 255, 255), false)));
    archives.add("sys", "snowOverlay.png", pngBytes(petalOverlay()));
    archives.add("sys", "hotaruS.png", pngBytes(flake(12, rgb(200, 255, 120), false)));
    archives.add("sys", "hotaruM.png", pngBytes(flake(20, rgb(220, 255, 140), false)));
    archives.add("sys", "hotaruL.png", pngBytes(flake(32, rgb(240, 255, 170), false)));
    archives.add("sys", "flakeS.png", pngBytes(flake(9, rgb(230, 240, 255), true)));
    archives.add("sys", "flakeM.png", pngBytes(flake(15, rgb(230, 240, 255), true)));
    archives.add("sys", "flakeL.png", pngBytes(flake(24, rgb(230, 240, 255), true)));
    archives.add("sys", "rule_circle.png", pngBytes(rule(Rule::Circle)));
    archives.add("sys", "rule_wipe.png", pngBytes(rule(Rule::Wipe)));
    archives.add("sys", "rule_blinds.png", pngBytes(rule(Rule::Blinds)));
    archives.add("sys", "ovl_sunset.png", pngBytes(ramp(rgb(255, 170, 120), rgb(160, 90, 140))));
    archives.add("sys", "scr_glow.png", pngBytes(ramp(rgb(60, 40, 20), rgb(0, 0, 0))));
}

} // namespace quilla::demo
