// The save/load screen: page backgrounds with the ten slot frames at the
// slot rectangles, the mode strips, the selection frame, the page buttons,
// the route icons, the page numbers, the quick-save numbers and the picture
// of an empty slot.
#include "demo/Characters.h"
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/Draw.h"
#include "menus/SaveLoadScreen.h"

#include <array>
#include <string>

namespace quilla::demo {
namespace {

// The ten slot rectangles, as the save/load screen places them.
constexpr const auto& kSlots = SaveLoadScreen::kSlotRects;
// The page buttons picture is drawn at (431, 562): previous at x 0-119,
// next at 130-249, back at 269-338 (the screen's hit areas 431-543,
// 562-693, 700-769), 28 rows.
constexpr int kButtonsX = 431;
// Comes to 338, which is also the right edge of the last button in pageButtons, so the three
// buttons fill the picture from end to end.
constexpr int kButtonsWidth = 769 - kButtonsX;
constexpr int kButtonsHeight = 28;
// Slot contents: the thumbnail at (x + 12, y + 12), 100 x 75; the
// quick-save number cells are 18 rows, 20 apart.
constexpr int kThumbWidth = 100;
constexpr int kThumbHeight = 75;
constexpr int kIconCell = 40;

// Paints the whole 800 x 600 page for one of two kinds. quickPage changes only the upper gradient
// colour and the title; the slot frames come out the same on both.
Surface pageBackground(TextPainter& text, bool quickPage) {
    Surface s = blank(800, 600);
    verticalGradient(s, s.bounds(), quickPage ? rgb(30, 40, 80) : rgb(40, 30, 70), rgb(10, 10, 30));
    for (const Rect& r : kSlots) {
        roundedPanel(s, r, 10, rgb(255, 255, 255), 40, rgb(170, 180, 240), 200);
        // The dark well is drawn after the panel so that it lies on top of it. It has the size of
        // a thumbnail and of the notSaved picture, so either one covers it exactly.
        fillRect(s, {r.left + 12, r.top + 12, r.left + 12 + kThumbWidth, r.top + 12 + kThumbHeight},
                 rgb(0, 0, 0), 90);
    }
    text.draw(s, 560, 4, quickPage ? "クイックセーブ" : "セーブデータ", 16, rgb(220, 225, 255));
    return s;
}

Surface modeStrip(TextPainter& text, const char* label, std::uint32_t colour) {
    Surface s = blank(230, 45);
    // The panel reaches past the 230 x 45 strip on the left and at the bottom. With a radius of 14
    // its corners there fall outside, so only the top right corner looks rounded and the strip
    // seems to come in from the screen's edge.
    roundedPanel(s, {-20, 0, 230, 60}, 14, colour, 230, rgb(255, 255, 255), 220);
    // Centred in the visible strip, not in the larger panel, which would push the label left and
    // down.
    text.centred(s, {0, 0, 230, 45}, label, 22, rgb(255, 255, 255), Shadow::On);
    return s;
}

Surface selectFrame() {
    // The size comes from slot 0 alone, so the frame fits the other slots only while all the
    // rectangles in kSlots are equally large.
    Surface s = blank(kSlots[0].width(), kSlots[0].height());
    roundedPanel(s, s.bounds(), 10, rgb(255, 230, 120), 40, rgb(255, 220, 90), 255);
    outline(s, {3, 3, s.width() - 3, s.height() - 3}, 2, rgb(255, 245, 200), 220);
    return s;
}

Surface pageButtons(TextPainter& text) {
    Surface s = blank(kButtonsWidth, kButtonsHeight);
    // Rectangles are relative to the picture, with exclusive right edges: the second button covers
    // x 130 to 249. They have to stay in step with the screen's hit areas.
    const struct {
        Rect r;
        const char* label;
    } buttons[] = {{{0, 0, 120, 28}, "≪ 前のページ"},
                   {{130, 0, 250, 28}, "次のページ ≫"},
                   {{269, 0, 338, 28}, "戻る"}};
    for (const auto& b : buttons) {
        roundedPanel(s, b.r, 10, rgb(40, 60, 150), 220, rgb(200, 210, 255), 230);
        text.centred(s, b.r, b.label, 14, rgb(255, 255, 255));
    }
    return s;
}

Surface routeIcons(TextPainter& text) {
    Surface s = blank(4 * kIconCell, kIconCell);
    static constexpr const char* initials[4] = {"オ", "ト", "サ", "リ"};
    for (int i = 0; i < 4; ++i) {
        // Icon i is centred in its 40 pixel cell, so icon 2 has its centre at x = 100 in the cell
        // 80 to 120, and radius 18 leaves 2 pixels free on each side. The initials and the hair
        // colours are paired by index, so the first four entries of kCast must keep their order.
        disc(s, i * kIconCell + 20, 20, 18, kCast[std::size_t(i)].hair);
        ring(s, i * kIconCell + 20, 20, 18, 2, rgb(255, 255, 255));
        text.centred(s, {i * kIconCell, 0, (i + 1) * kIconCell, kIconCell}, initials[i], 20,
                     i == 3 ? rgb(40, 60, 120) : rgb(255, 255, 255));
    }
    return s;
}

Surface pageNumber(TextPainter& text, int page) {
    const std::string label = page == 0 ? "QUICK" : "PAGE " + std::to_string(page);
    // The width follows the text, with 4 pixels on each side, so the pictures differ in width from
    // page to page. Measuring and drawing must use the same size, 22.
    Surface s = blank(text.measure(label, 22) + 8, 30);
    text.draw(s, 4, 2, label, 22, rgb(255, 240, 200), Shadow::On);
    return s;
}

Surface quickSaveNumbers(TextPainter& text) {
    Surface s = blank(160, 200);
    // Row i starts at y = 20 * i, so the ten rows fill the 200 pixel height exactly. Row 0 is the
    // automatic save and the numbered quick saves follow from row 1.
    for (int i = 0; i < 10; ++i) {
        const std::string label = i == 0 ? "AUTO SAVE" : "QUICK SAVE " + std::to_string(i);
        text.draw(s, 0, 20 * i + 1, label, 15, rgb(255, 255, 255), Shadow::On);
    }
    return s;
}

Surface notSaved(TextPainter& text) {
    Surface s = blank(kThumbWidth, kThumbHeight);
    fillRect(s, s.bounds(), rgb(30, 30, 50), 200);
    outline(s, s.bounds(), 1, rgb(150, 150, 200));
    text.centred(s, s.bounds(), "NO DATA", 14, rgb(170, 170, 210));
    return s;
}

} // namespace

void addSaveLoadPictures(DemoArchives& archives, TextPainter& text) {
    archives.add("sys", "saveloadBase0.png", pngBytes(pageBackground(text, true)));
    archives.add("sys", "saveloadBase.png", pngBytes(pageBackground(text, false)));
    archives.add("sys", "saveloadSave.png", pngBytes(modeStrip(text, "SAVE", rgb(200, 80, 60))));
    archives.add("sys", "saveloadLoad.png", pngBytes(modeStrip(text, "LOAD", rgb(50, 110, 200))));
    archives.add("sys", "saveloadSelect.png", pngBytes(selectFrame()));
    archives.add("sys", "saveloadButtons.png", pngBytes(pageButtons(text)));
    archives.add("sys", "saveloadIcons.png", pngBytes(routeIcons(text)));
    // Page 0 is the quick-save page, labelled QUICK by pageNumber; pages 1 to 9 show their number.
    // The digit in the file name is the same page index.
    for (int page = 0; page < 10; ++page)
        archives.add("sys", "saveload_Page" + std::to_string(page) + ".png",
                     pngBytes(pageNumber(text, page)));
    archives.add("sys", "quicksaveNumbers.png", pngBytes(quickSaveNumbers(text)));
    archives.add("sys", "notsaved.png", pngBytes(notSaved(text)));
}

} // namespace quilla::demo
