// The program's icon: a quill over a night-sky disc in the title's colours,
// drawn once at 512 pixels and averaged down to each size the desktop asks
// for, so the small sizes keep the shape's soft edges.
#include "demo/DemoGame.h"
#include "demo/Draw.h"
#include "media/picture/PngCodec.h"

#include <system_error>

namespace quilla::demo {
namespace {

constexpr int kMaster = 512;

Surface masterIcon() {
    Surface s = blank(kMaster, kMaster);
    const double c = kMaster / 2.0;
    disc(s, c, c, 240, rgb(16, 20, 58));
    glow(s, c - 40, c - 70, 230, rgb(86, 72, 150), 200);
    Random random(7);
    specks(s, {150, 110, 330, 260}, 40, rgb(230, 230, 255), random);
    ring(s, c, c, 236, 12, rgb(222, 196, 120));

    // The vane: two long triangles meeting along the shaft.
    const std::uint32_t vane = rgb(244, 240, 226);
    triangle(s, 392, 96, 196, 352, 236, 170, vane);
    triangle(s, 392, 96, 196, 352, 352, 300, vane);
    triangle(s, 392, 96, 236, 170, 300, 120, vane);
    triangle(s, 392, 96, 352, 300, 392, 200, vane);
    // Barbs: darker strokes from the shaft out into the vane.
    for (int i = 1; i <= 6; ++i) {
        const double t = i / 7.0;
        const double x = 392 - t * 196, y = 96 + t * 256;
        line(s, x, y, x - 30 + t * 8, y - 40 + t * 14, 3, rgb(196, 188, 170));
        line(s, x, y, x + 34 - t * 8, y + 22 - t * 4, 3, rgb(196, 188, 170));
    }
    // The shaft and the nib.
    line(s, 404, 82, 150, 410, 7, rgb(170, 150, 110));
    triangle(s, 166, 388, 136, 412, 128, 440, rgb(40, 36, 40));
    triangle(s, 166, 388, 150, 420, 128, 440, rgb(60, 52, 56));
    return s;
}

} // namespace

bool writeIcons(const std::filesystem::path& directory, std::vector<std::string>& errors) {
    const Surface master = masterIcon();
    bool ok = true;
    for (int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = directory / folder / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const Surface icon = shrink(master, size, size);
        if (ec || !SaveAsPng(icon, dir / "quilla.png")) {
            errors.push_back("cannot write the " + folder + " icon in " + dir.string());
            ok = false;
        }
    }
    return ok;
}

} // namespace quilla::demo
