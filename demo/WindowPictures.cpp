// The message window and everything the game scene shows around the text:
// panels of every mode, the mode-10 button strip, gaiji cells, page-wait
// marks, choice buttons, notices, the backlog gauge and the corner game menu.
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/Draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace quilla::demo {
namespace {

// The standard panel: 800 wide so that mode 1 covers the screen's width,
// 180 high so that mode 1's name line (h - 144) and mode 10's text area
// (down to 174) both fit.
constexpr int kPanelWidth = 800;
constexpr int kPanelHeight = 180;
// Mode 10's button strip is 75 x 140 with buttons 29 pixels apart.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 26;
// Gaiji cells are squares of the main font size.
constexpr int kGaijiCell = 22;
constexpr int kGaijiCount = 10;
// Page-wait marks: square frames.
constexpr int kMarkSide = 16;
constexpr int kMarkFrames = 8;
// Choice buttons: the column must fit four of them above y 410.
constexpr int kChoiceWidth = 520;
constexpr int kChoiceHeight = 48;
// The corner menu hangs from (794, 585); its items sit at these offsets.
constexpr int kMenuSide = 160;
struct MenuItem {
    const char* picture;
    const char* label;
};
constexpr std::array<MenuItem, 6> kMenuItems = {{
    {"gameMenuSkip.png", "SKIP"},
    {"gameMenuAuto.png", "AUTO"},
    {"gameMenuQSave.png", "Q.SAVE"},
    {"gameMenuSystem.png", "SYSTEM"},
    {"gameMenuLoad.png", "LOAD"},
    {"gameMenuSave.png", "SAVE"},
}};

Surface messagePanel() {
    Surface s = blank(kPanelWidth, kPanelHeight);
    roundedPanel(s, {4, 8, kPanelWidth - 4, kPanelHeight - 4}, 14, rgb(10, 16, 48), 170,
                 rgb(170, 190, 255), 220);
    fillRect(s, {30, 40, kPanelWidth - 30, 41}, rgb(170, 190, 255), 90);
    return s;
}

Surface fullPanel(int margin) {
    Surface s = blank(800, 600);
    fillRect(s, s.bounds(), rgb(0, 0, 16), 150);
    roundedPanel(s, {margin - 16, 4, 800 - margin + 16, 596}, 16, rgb(0, 0, 30), 60,
                 rgb(150, 160, 230), 140);
    return s;
}

Surface letterbox(int alpha) {
    Surface s = blank(800, 75);
    fillRect(s, s.bounds(), rgb(0, 0, 0), alpha);
    return s;
}

Surface stripButton(TextPainter& text, const char* label, bool focused) {
    Surface s = blank(kButtonWidth, kButtonHeight);
    roundedPanel(s, {1, 1, kButtonWidth - 1, kButtonHeight - 1}, 8,
                 focused ? rgb(90, 110, 230) : rgb(20, 28, 70), focused ? 230 : 170,
                 focused ? rgb(255, 240, 170) : rgb(160, 180, 255), 220);
    text.centred(s, s.bounds(), label, 12, focused ? rgb(255, 255, 220) : rgb(220, 228, 255));
    return s;
}

// Ten symbols whose alpha is the coverage the text box tints.
Surface gaiji() {
    Surface s = blank(kGaijiCell * kGaijiCount, kGaijiCell);
    const std::uint32_t w = rgb(255, 255, 255);
    for (int i = 0; i < kGaijiCount; ++i) {
        const double x = i * kGaijiCell, cx = x + 11, cy = 11;
        switch (i) {
        case 0: // heart
            disc(s, cx - 4, cy - 3, 5, w);
            disc(s, cx + 4, cy - 3, 5, w);
            triangle(s, cx - 9, cy - 1, cx + 9, cy - 1, cx, cy + 9, w);
            break;
        case 1: // star
            for (int k = 0; k < 5; ++k) {
                const double a = -M_PI / 2 + k * 2 * M_PI / 5;
                line(s, cx, cy, cx + 10 * std::cos(a), cy + 10 * std::sin(a), 4, w);
            }
            disc(s, cx, cy, 4, w);
            break;
        case 2: // note
            disc(s, cx - 3, cy + 5, 4, w);
            line(s, cx + 1, cy + 5, cx + 1, cy - 8, 2, w);
            line(s, cx + 1, cy - 8, cx + 7, cy - 4, 2, w);
            break;
        case 3: // drop
            disc(s, cx, cy + 3, 6, w);
            triangle(s, cx - 6, cy + 2, cx + 6, cy + 2, cx, cy - 9, w);
            break;
        case 4: // sun
            disc(s, cx, cy, 5, w);
            for (int k = 0; k < 8; ++k) {
                const double a = k * M_PI / 4;
                line(s, cx + 7 * std::cos(a), cy + 7 * std::sin(a), cx + 10 * std::cos(a),
                     cy + 10 * std::sin(a), 2, w);
            }
            break;
        case 5: // crescent moon: a disc with a smaller one cut away
            disc(s, cx, cy, 9, w);
            for (int y = 0; y < kGaijiCell; ++y)
                for (int xx = 0; xx < kGaijiCell; ++xx)
                    if (std::hypot(xx + 0.5 - 15, y + 0.5 - 8) < 8) s.row32(y)[int(x) + xx] = 0;
            break;
        case 6: // snowflake
            for (int k = 0; k < 3; ++k) {
                const double a = k * M_PI / 3;
                line(s, cx - 9 * std::cos(a), cy - 9 * std::sin(a), cx + 9 * std::cos(a),
                     cy + 9 * std::sin(a), 2, w);
            }
            break;
        case 7: // diamond
            triangle(s, cx, cy - 10, cx - 8, cy, cx + 8, cy, w);
            triangle(s, cx, cy + 10, cx - 8, cy, cx + 8, cy, w);
            break;
        case 8: // lighthouse
            triangle(s, cx - 6, cy + 10, cx + 6, cy + 10, cx, cy - 6, w);
            disc(s, cx, cy - 7, 3, w);
            break;
        default: // sparkle
            line(s, cx, cy - 10, cx, cy + 10, 2, w);
            line(s, cx - 10, cy, cx + 10, cy, 2, w);
            disc(s, cx, cy, 3, w);
            break;
        }
    }
    return s;
}

// A bouncing triangle (one message page) or a turning diamond (the next
// message starts a new page).
Surface pauseMark(bool nextPage) {
    Surface s = blank(kMarkSide * kMarkFrames, kMarkSide);
    for (int f = 0; f < kMarkFrames; ++f) {
        const double x = f * kMarkSide + 8;
        if (!nextPage) {
            const double dy = 2.5 * std::sin(f * 2 * M_PI / kMarkFrames);
            triangle(s, x - 6, 4 + dy, x + 6, 4 + dy, x, 13 + dy, rgb(255, 240, 160));
        } else {
            const double wdt = 7 * std::fabs(std::cos(f * M_PI / kMarkFrames)) + 1;
            triangle(s, x, 1, x - wdt, 8, x + wdt, 8, rgb(170, 220, 255));
            triangle(s, x, 15, x - wdt, 8, x + wdt, 8, rgb(170, 220, 255));
        }
    }
    return s;
}

Surface choice(std::uint32_t fill, int fillAlpha, std::uint32_t border) {
    Surface s = blank(kChoiceWidth, kChoiceHeight);
    roundedPanel(s, {2, 3, kChoiceWidth - 2, kChoiceHeight - 3}, 18, fill, fillAlpha, border, 230);
    return s;
}

Surface notice(TextPainter& text, const char* label, std::uint32_t colour) {
    Surface s = blank(200, 40);
    roundedPanel(s, {0, 0, 200, 48}, 10, colour, 220, rgb(255, 255, 255), 200);
    text.centred(s, {0, 0, 200, 40}, label, 16, rgb(255, 255, 255), Shadow::On);
    return s;
}

Surface backlogGauge() {
    Surface s = blank(18, 144);
    roundedPanel(s, s.bounds(), 8, rgb(20, 24, 60), 180, rgb(170, 190, 255), 220);
    fillRect(s, {8, 8, 10, 136}, rgb(170, 190, 255), 160);
    return s;
}

Surface ball() {
    Surface s = blank(14, 14);
    disc(s, 7, 7, 6.5, rgb(255, 220, 120));
    disc(s, 5, 5, 2.5, rgb(255, 255, 230));
    return s;
}

Surface menuBackground(bool autoMode) {
    Surface s = blank(kMenuSide, kMenuSide);
    // A quarter disc that grows out of the bottom-right corner.
    const std::uint32_t fill = autoMode ? rgb(30, 60, 40) : rgb(30, 30, 80);
    for (int y = 0; y < kMenuSide; ++y)
        for (int x = 0; x < kMenuSide; ++x) {
            const double d = std::hypot(kMenuSide - x - 0.5, kMenuSide - y - 0.5);
            const double cover = std::clamp(kMenuSide - 2 - d, 0.0, 1.0);
            if (cover > 0)
                blendPixel(s, x, y, d > kMenuSide - 5 ? rgb(200, 210, 255) : fill,
                           int(210 * cover));
        }
    return s;
}

Surface menuItem(TextPainter& text, const char* label) {
    Surface s = blank(44, 30);
    roundedPanel(s, s.bounds(), 12, rgb(70, 90, 200), 230, rgb(255, 255, 255), 230);
    text.centred(s, s.bounds(), label, 10, rgb(255, 255, 255));
    return s;
}

} // namespace

void addWindowPictures(DemoArchives& archives, TextPainter& text) {
    archives.add("sys", "msgPanel.png", pngBytes(messagePanel()));
    archives.add("sys", "fullPanel.png", pngBytes(fullPanel(114)));
    archives.add("sys", "fullPanel2.png", pngBytes(fullPanel(70)));
    archives.add("sys", "BLACK800x75.png", pngBytes(letterbox(255)));
    archives.add("sys", "TRANS800x75.png", pngBytes(letterbox(128)));

    // Mode 10's strip: load, save, backlog, skip (or auto: btn05), config.
    static constexpr std::array<const char*, 6> labels = {"LOAD", "SAVE",   "LOG",
                                                          "SKIP", "CONFIG", "AUTO"};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string stem = "btn0" + std::to_string(i);
        archives.add("sys", stem + ".png", pngBytes(stripButton(text, labels[i], false)));
        archives.add("sys", stem + "s.png", pngBytes(stripButton(text, labels[i], true)));
    }

    archives.add("sys", "gaiji.png", pngBytes(gaiji()));
    archives.add("sys", "pauseAnime.png", pngBytes(pauseMark(false)));
    archives.add("sys", "pauseAnimeNextPage.png", pngBytes(pauseMark(true)));

    archives.add("sys", "SelectBlur.png",
                 pngBytes(choice(rgb(16, 20, 60), 190, rgb(140, 150, 220))));
    archives.add("sys", "SelectFocus.png",
                 pngBytes(choice(rgb(60, 80, 200), 220, rgb(255, 240, 170))));
    archives.add("sys", "SelectActive.png",
                 pngBytes(choice(rgb(200, 120, 60), 230, rgb(255, 255, 255))));

    archives.add("sys", "nmQuickSave.png",
                 pngBytes(notice(text, "クイックセーブしました", rgb(40, 90, 200))));
    archives.add("sys", "nmSystemSave.png",
                 pngBytes(notice(text, "オートセーブしました", rgb(40, 140, 90))));

    archives.add("sys", "backlogGauge.png", pngBytes(backlogGauge()));
    archives.add("sys", "ball.png", pngBytes(ball()));

    archives.add("sys", "gameMenuBack.png", pngBytes(menuBackground(false)));
    archives.add("sys", "gameMenuBackAuto.png", pngBytes(menuBackground(true)));
    for (const MenuItem& item : kMenuItems)
        archives.add("sys", item.picture, pngBytes(menuItem(text, item.label)));
}

} // namespace quilla::demo
