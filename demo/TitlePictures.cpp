// The title menu: "topmenu.png" carries the menu labels at the buttons' hit
// rectangles; each button picture is the highlighted label, drawn over the
// background when the pointer is on it.
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/Draw.h"

#include <array>
#include <cmath>

namespace quilla::demo {
namespace {

// The top-left corner of `hit` places the entry's label on the title picture, and its size becomes
// the size of the highlighted picture.
struct TitleButton {
    const char* picture;
    Rect hit;
    const char* label;
    const char* english;
};

// Hit rectangles of the title menu's five buttons.
constexpr std::array<TitleButton, 5> kButtons = {{
    {"mainmenuNewGame.png", {580, 44, 800, 86}, "はじめから", "NEW GAME"},
    {"mainmenuLoadGame.png", {580, 86, 800, 133}, "つづきから", "LOAD"},
    {"mainmenuSystem.png", {580, 133, 800, 174}, "システム", "SYSTEM"},
    {"mainmenuMemories.png", {580, 175, 800, 218}, "おもいで", "MEMORIES"},
    {"mainmenuExit.png", {580, 217, 800, 259}, "おわる", "EXIT"},
}};

// `x`, `y` is the top-left corner of the button's area, whichever surface it is on. Both texts are
// centred by height: for NEW GAME, 42 pixels high, they start at y + 9 and y + 15. Sharing these
// offsets keeps the plain and highlighted labels aligned.
void drawLabel(Surface& s, TextPainter& text, int x, int y, const TitleButton& b,
               std::uint32_t colour) {
    const int h = b.hit.height();
    text.draw(s, x + 24, y + (h - 22) / 2 - 1, b.label, 22, colour, Shadow::On);
    text.draw(s, x + 150, y + (h - 12) / 2, b.english, 12, mix(colour, rgb(120, 140, 200), 128));
}

// Paints from back to front, so the order of the calls decides what covers what.
Surface topMenu(TextPainter& text) {
    Surface s = blank(800, 600);
    verticalGradient(s, {0, 0, 800, 380}, rgb(10, 14, 48), rgb(70, 60, 120));
    verticalGradient(s, {0, 380, 800, 600}, rgb(20, 30, 70), rgb(4, 8, 24));
    Random random(7);
    specks(s, {0, 0, 800, 360}, 500, rgb(255, 255, 240), random);
    // Moon, sea glitter and the lighthouse of the story.
    glow(s, 150, 110, 110, rgb(255, 240, 200), 90);
    disc(s, 150, 110, 38, rgb(255, 250, 225));
    // Sixty one-pixel rows, three apart, fade from alpha 120 to 61. The remainders vary the ends
    // without random numbers: i = 1 gives w = 47 and runs from x 116 to 197.
    for (int i = 0; i < 60; ++i) {
        const int y = 390 + i * 3;
        const int w = 10 + (i * 37) % 50;
        fillRect(s, {150 - w + (i * 13) % 20, y, 150 + w, y + 1}, rgb(255, 240, 200), 120 - i);
    }
    fillRect(s, {0, 360, 800, 392}, rgb(12, 16, 40));
    triangle(s, 360, 392, 520, 392, 450, 340, rgb(16, 18, 44));
    fillRect(s, {420, 220, 450, 360}, rgb(220, 220, 235));
    for (int y = 236; y < 360; y += 32)
        fillRect(s, {420, y, 450, y + 14}, rgb(190, 40, 50));
    fillRect(s, {414, 204, 456, 222}, rgb(40, 40, 60));
    glow(s, 435, 212, 70, rgb(255, 230, 150), 160);
    // Title.
    text.setMincho(true);
    text.draw(s, 40, 470, "クイラ・ベレトン", 48, rgb(250, 245, 230), Shadow::On);
    text.draw(s, 46, 530, "― 灯台守の冬 ―", 22, rgb(210, 210, 240), Shadow::On);
    // The painter belongs to the caller, so the setting is undone before the menu labels and the
    // later button pictures use it.
    text.setMincho(false);
    text.draw(s, 640, 578, "Quilla demo game", 12, rgb(160, 170, 210));
    // The menu column with its labels.
    fillRect(s, {570, 34, 800, 269}, rgb(0, 0, 30), 110);
    fillRect(s, {570, 34, 572, 269}, rgb(200, 200, 255), 160);
    for (const TitleButton& b : kButtons)
        drawLabel(s, text, b.hit.left, b.hit.top, b, rgb(220, 225, 255));
    return s;
}

// The surface is exactly as large as the hit rectangle, so the label is drawn from (0, 0) here.
Surface highlighted(TextPainter& text, const TitleButton& b) {
    Surface s = blank(b.hit.width(), b.hit.height());
    horizontalGradient(s, s.bounds(), rgb(90, 120, 255), rgb(20, 20, 80), 200);
    fillRect(s, {0, 0, 4, s.height()}, rgb(255, 240, 160));
    drawLabel(s, text, 0, 0, b, rgb(255, 250, 200));
    return s;
}

} // namespace

void addTitlePictures(DemoArchives& archives, TextPainter& text) {
    archives.add("sys", "topmenu.png", pngBytes(topMenu(text)));
    for (const TitleButton& b : kButtons)
        archives.add("sys", b.picture, pngBytes(highlighted(text, b)));
}

} // namespace quilla::demo
