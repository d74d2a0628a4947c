// The configuration page: "configBase.png" carries every label, frame,
// slider track, check box and button at the rectangles of the screen's
// control table; the program draws only knobs, check marks and the hover
// ring on top.
#include "demo/Characters.h"
#include "demo/DemoArchives.h"
#include "demo/DemoGame.h"
#include "demo/Draw.h"

#include <array>

namespace quilla::demo {
namespace {

struct Group {
    Rect r;
    const char* title;
};
constexpr std::array<Group, 9> kGroups = {{
    {{14, 33, 265, 302}, "メッセージ速度"},
    {{14, 327, 265, 489}, "フォント"},
    {{14, 513, 265, 582}, "プレイモード"},
    {{277, 33, 527, 134}, "画面モード"},
    {{277, 161, 527, 358}, "表示"},
    {{277, 385, 527, 489}, "ボイス設定"},
    {{277, 513, 527, 582}, "バックグラウンド"},
    {{539, 33, 789, 273}, "音量"},
    {{539, 303, 789, 489}, "キャラクターボイス"},
}};

// A check box whose check mark the program draws at `mark` (top-left).
struct Box {
    int markX, markY;
    const char* label;
};
constexpr int kMark = 28;      // checkmark.png
constexpr int kSmallMark = 18; // checkmark_small.png
constexpr std::array<Box, 16> kBoxes = {{
    {47, 536, "オート"},
    {158, 536, "スキップ"},
    {304, 46, "フルスクリーン"},
    {304, 88, "ウィンドウ"},
    {304, 180, "画面効果"},
    {304, 220, "アニメーション"},
    {304, 265, "文字の影"},
    {304, 313, "スキップ中も立ち絵"},
    {304, 405, "バックログでボイス"},
    {304, 447, "次へで音声を止める"},
    {304, 536, "非アクティブでも進む"},
    {562, 313, nullptr}, // voice switches: labelled with the cast below
    {562, 359, nullptr},
    {562, 402, nullptr},
    {562, 443, nullptr},
    {676, 314, nullptr},
}};
constexpr std::array<Box, 2> kMoreBoxes = {{{676, 359, nullptr}, {676, 401, "その他"}}};
constexpr std::array<Box, 3> kMuteBoxes = {{{715, 64, "M"}, {715, 123, "M"}, {715, 187, "M"}}};

struct Slider {
    int left;  // the control's origin x
    int knobY; // the knob's top
    int top;   // the label's top
    const char* label;
};
// Knob x = origin + 8 + 214 x value / 100 for the speeds (origin 18),
// origin + 6 + ... for the volumes (origin 544); the knob is 16 wide.
constexpr std::array<Slider, 6> kSliders = {{
    {18, 94, 72, "未読の文章"},
    {18, 164, 142, "既読の文章"},
    {18, 238, 216, "オートプレイの待ち時間"},
    {544, 99, 66, "音楽"},
    {544, 160, 127, "ボイス"},
    {544, 222, 190, "効果音"},
}};
constexpr int kKnobWidth = 16;
constexpr int kKnobHeight = 20;

void checkBox(Surface& s, TextPainter& text, int markX, int markY, int side, const char* label) {
    const int inset = side / 7;
    roundedPanel(s,
                 {markX + inset, markY + inset + 2, markX + side - inset, markY + side - inset + 2},
                 3, rgb(255, 255, 255), 40, rgb(200, 210, 255), 230);
    if (label)
        text.draw(s, markX + side + 6, markY + (side - 16) / 2 + 2, label, 16, rgb(235, 238, 255));
}

void button(Surface& s, TextPainter& text, const Rect& r, const char* label, std::uint32_t colour) {
    roundedPanel(s, r, 12, colour, 230, rgb(255, 255, 255), 230);
    text.centred(s, r, label, 18, rgb(255, 255, 255), Shadow::On);
}

Surface base(TextPainter& text) {
    Surface s = blank(800, 600);
    verticalGradient(s, s.bounds(), rgb(30, 36, 80), rgb(10, 12, 30));
    // Group titles sit just above their frames: the controls fill the frames.
    for (const Group& g : kGroups) {
        roundedPanel(s, g.r, 10, rgb(255, 255, 255), 25, rgb(130, 140, 220), 200);
        text.draw(s, g.r.left + 8, g.r.top - 18, g.title, 15, rgb(255, 230, 160));
    }
    for (const Slider& sl : kSliders) {
        const int first = sl.left + (sl.left == 18 ? 8 : 6);
        text.draw(s, sl.left + 4, sl.top, sl.label, 14, rgb(220, 225, 255));
        roundedPanel(s,
                     {first, sl.knobY + kKnobHeight / 2 - 3, first + 214 + kKnobWidth,
                      sl.knobY + kKnobHeight / 2 + 3},
                     3, rgb(20, 20, 40), 220, rgb(150, 160, 230), 220);
    }
    // A larger value is a longer delay: the text comes slower, auto play
    // waits longer. Likewise the volumes grow to the right.
    const std::uint32_t hint = rgb(170, 175, 220);
    text.draw(s, 26, 274, "速い", 12, hint);
    text.draw(s, 256 - text.measure("遅い", 12), 274, "遅い", 12, hint);
    text.draw(s, 550, 252, "小", 12, hint);
    text.draw(s, 780 - text.measure("大", 12), 252, "大", 12, hint);
    // Font: the name box and the sample box (the program writes in them, in
    // white with a shadow, from (24, 350) and (32, 410)), previous and next.
    roundedPanel(s, {18, 343, 262, 384}, 6, rgb(0, 0, 0), 110, rgb(150, 160, 230), 160);
    roundedPanel(s, {22, 404, 211, 482}, 6, rgb(0, 0, 0), 110, rgb(150, 160, 230), 160);
    button(s, text, {215, 409, 242, 437}, "▲", rgb(60, 80, 170));
    button(s, text, {215, 445, 242, 471}, "▼", rgb(60, 80, 170));
    for (const Box& b : kBoxes)
        checkBox(s, text, b.markX, b.markY, kMark, b.label);
    for (const Box& b : kMoreBoxes)
        checkBox(s, text, b.markX, b.markY, kMark, b.label);
    // Voice switches in the order of the voice-owner codes.
    for (int i = 0; i < 6; ++i) {
        const Box& b = i < 5 ? kBoxes[std::size_t(11 + i)] : kMoreBoxes[0];
        text.draw(s, b.markX + kMark + 6, b.markY + 8, kCast[std::size_t(i)].name, 16,
                  rgb(235, 238, 255));
    }
    for (const Box& b : kMuteBoxes)
        checkBox(s, text, b.markX, b.markY, kSmallMark, nullptr);
    text.draw(s, 736, 44, "MUTE", 11, rgb(200, 205, 240));
    for (int y : {66, 128, 194})
        button(s, text, {667, y, 705, y + 21}, "♪", rgb(40, 130, 90));
    text.draw(s, 660, 44, "TEST", 11, rgb(200, 205, 240));
    button(s, text, {558, 513, 661, 555}, "OK", rgb(50, 110, 210));
    button(s, text, {672, 513, 781, 555}, "キャンセル", rgb(170, 70, 70));
    return s;
}

Surface knob() {
    Surface s = blank(kKnobWidth, kKnobHeight);
    roundedPanel(s, s.bounds(), 5, rgb(255, 220, 120), 255, rgb(255, 255, 255), 255);
    return s;
}

Surface checkmark(int side) {
    Surface s = blank(side, side);
    line(s, side * 0.2, side * 0.55, side * 0.42, side * 0.8, side / 7.0, rgb(255, 90, 90));
    line(s, side * 0.42, side * 0.8, side * 0.9, side * 0.15, side / 7.0, rgb(255, 90, 90));
    return s;
}

Surface circle() {
    Surface s = blank(112, 54);
    roundedPanel(s, {0, 0, 112, 54}, 20, rgb(255, 255, 255), 0, rgb(255, 230, 120), 255);
    return s;
}

} // namespace

void addConfigPictures(DemoArchives& archives, TextPainter& text) {
    archives.add("sys", "configBase.png", pngBytes(base(text)));
    archives.add("sys", "knob.png", pngBytes(knob()));
    archives.add("sys", "checkmark.png", pngBytes(checkmark(kMark)));
    archives.add("sys", "checkmark_small.png", pngBytes(checkmark(kSmallMark)));
    archives.add("sys", "circle.png", pngBytes(circle()));
}

} // namespace quilla::demo
