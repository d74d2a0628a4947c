/*
 * Feeds key and mouse events to a QuestionBox and checks when it closes and with which answer,
 * then checks its line breaks and its place in the picture. Each table row lists steps, which
 * play() turns into press and release events; mouse positions come from the box's own button
 * rectangles, so no row depends on pixel values. A box takes events while it is open, and its
 * result is read only once it has closed. The layout test needs a font library, which the answer
 * tests do without.
 */
#include "app/QuestionBox.h"
#include "core/StringTable.h"
#include "media/font/FontLibrary.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <optional>

namespace quilla {
namespace {

using platform::InputEvent;
using platform::MessageBoxAnswer;
using platform::MessageBoxStyle;
namespace vk = platform::vk;

// One step a player takes: a key tapped (down and up), a key only released,
// or a left click pressed at one button and released at another (-1: outside
// every button).
struct Step {
    // Tap and ReleaseOnly use the key alone, Click the two button numbers alone. Button 0 is Yes
    // or the single OK, button 1 is No.
    enum Kind { Tap, ReleaseOnly, Click } kind;
    int key = 0;
    int pressAt = 0;
    int releaseAt = 0;
};
Step tap(int key) { return {Step::Tap, key}; }
Step releaseOnly(int key) { return {Step::ReleaseOnly, key}; }
Step click(int pressAt, int releaseAt) { return {Step::Click, 0, pressAt, releaseAt}; }

InputEvent keyEvent(InputEvent::Type type, int key) {
    InputEvent e;
    e.type = type;
    e.key = key;
    return e;
}

InputEvent mouseEvent(InputEvent::Type type, const QuestionBox& box, int button) {
    InputEvent e;
    e.type = type;
    // The point aimed at is the middle of the button. For a negative number the small rectangle
    // gives (5 + 6) / 2 = 5, a point near the top left corner of the picture and away from the
    // centred box.
    const Rect r = button >= 0 ? box.buttonRect(button) : Rect{5, 5, 6, 6};
    e.x = (r.left + r.right) / 2;
    e.y = (r.top + r.bottom) / 2;
    return e;
}

// Each event must be taken, even one that changes nothing, so that nothing gets through to the
// scene below. As a closed box takes nothing, the expectation on the release also shows that the
// press alone has not answered yet.
void play(QuestionBox& box, const Step& step) {
    switch (step.kind) {
    case Step::Tap:
        EXPECT_TRUE(box.handle(keyEvent(InputEvent::Type::KeyDown, step.key)));
        EXPECT_TRUE(box.handle(keyEvent(InputEvent::Type::KeyUp, step.key)));
        break;
    case Step::ReleaseOnly:
        EXPECT_TRUE(box.handle(keyEvent(InputEvent::Type::KeyUp, step.key)));
        break;
    case Step::Click:
        EXPECT_TRUE(box.handle(mouseEvent(InputEvent::Type::ButtonDown, box, step.pressAt)));
        EXPECT_TRUE(box.handle(mouseEvent(InputEvent::Type::ButtonUp, box, step.releaseAt)));
        break;
    }
}

TEST(QuestionBox, KeysAndClicksAnswerAsAPlatformBoxWould) {
    const auto YesNo = MessageBoxStyle::YesNo;
    const auto NoFirst = MessageBoxStyle::YesNoDefaultNo;
    const auto Error = MessageBoxStyle::Error;
    const auto Warning = MessageBoxStyle::Warning;
    // An empty optional under a readable name, for the rows in which the box has to stay open.
    const std::optional<MessageBoxAnswer> open;
    struct Case {
        const char* name;
        MessageBoxStyle style;
        std::vector<Step> steps;
        std::optional<MessageBoxAnswer> answer; // none: still open
    } cases[] = {
        {"Enter takes the default Yes", YesNo, {tap(vk::Return)}, MessageBoxAnswer::Yes},
        {"Enter takes the default No", NoFirst, {tap(vk::Return)}, MessageBoxAnswer::No},
        {"Left focuses Yes", NoFirst, {tap(vk::Left), tap(vk::Return)}, MessageBoxAnswer::Yes},
        {"Left then Right is back on No", NoFirst, {tap(vk::Left), tap(vk::Right), tap(vk::Return)},
         MessageBoxAnswer::No},
        {"Tab moves on, Space takes", YesNo, {tap(vk::Tab), tap(vk::Space)}, MessageBoxAnswer::No},
        {"Esc is No", YesNo, {tap(vk::Escape)}, MessageBoxAnswer::No},
        {"Y over the default No", NoFirst, {tap('Y')}, MessageBoxAnswer::Yes},
        {"N over the default Yes", YesNo, {tap('N')}, MessageBoxAnswer::No},
        {"other letters do nothing", NoFirst, {tap('X'), tap(vk::Down)}, open},
        {"Esc closes an error box", Error, {tap(vk::Escape)}, MessageBoxAnswer::Ok},
        {"Enter closes a warning", Warning, {tap(vk::Return)}, MessageBoxAnswer::Ok},
        {"Y means nothing to an OK box", Warning, {tap('Y'), tap('N')}, open},
        // The release of the key that opened the box must not answer it.
        {"a release without its press", NoFirst, {releaseOnly(vk::Return), releaseOnly(vk::Escape)}, open},
        {"click on Yes", NoFirst, {click(0, 0)}, MessageBoxAnswer::Yes},
        {"click on No", YesNo, {click(1, 1)}, MessageBoxAnswer::No},
        {"click on OK", Error, {click(0, 0)}, MessageBoxAnswer::Ok},
        {"press on Yes, release on No", NoFirst, {click(0, 1)}, open},
        {"press on Yes, release outside", NoFirst, {click(0, -1)}, open},
        {"a click outside the box", YesNo, {click(-1, -1)}, open},
        // A press held on a button focuses it, even when taken back.
        {"taken-back press moves the focus", NoFirst, {click(0, -1), tap(vk::Return)}, MessageBoxAnswer::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither layers nor fonts are given: keys, focus and button rectangles have to work
        // without them.
        QuestionBox box("title", "question?", c.style, PopupDrawing{});
        for (const Step& step : c.steps)
            play(box, step);
        // Open and answered exclude each other, so a row that expects an answer also fails when
        // the box is still waiting. The result is compared only in the answered rows.
        EXPECT_EQ(box.open(), !c.answer.has_value());
        if (c.answer) {
            EXPECT_EQ(box.result(), *c.answer);
        }
    }
}

TEST(QuestionBox, ScriptedAnswersFitTheButtons) {
    QuestionBox ok("t", "x", MessageBoxStyle::Error, PopupDrawing{});
    // An answer the box has no button for is mapped to one it has: Yes becomes Ok here, and
    // further down Ok becomes Yes even though No is the default.
    ok.answer(MessageBoxAnswer::Yes);
    EXPECT_EQ(ok.result(), MessageBoxAnswer::Ok);
    QuestionBox yesNo("t", "x", MessageBoxStyle::YesNoDefaultNo, PopupDrawing{});
    yesNo.answer(MessageBoxAnswer::Ok);
    EXPECT_EQ(yesNo.result(), MessageBoxAnswer::Yes);
    EXPECT_FALSE(yesNo.handle(keyEvent(InputEvent::Type::KeyDown, vk::Return))) << "closed boxes take nothing";
}

TEST(QuestionBox, CentredWithLinesBrokenAndWrappedInsideThePicture) {
    // Declared before the boxes, which are given its address, so that it outlives them.
    font::FontLibrary fonts;
    // String 113 has three lines; string 118 is one line too long for the box.
    QuestionBox three("t", std::string(stringText(StringId::DisplayFailed)), MessageBoxStyle::Error,
                      PopupDrawing{nullptr, &fonts});
    EXPECT_EQ(three.lines().size(), 3u);
    EXPECT_EQ(three.lines()[0], sjis::fromUtf8("DirectDrawが初期化できませんでした。"));

    // A line wider than the box allows is wrapped, never before a closing
    // mark; the glyphs of the two lines are the whole line.
    std::string text;
    // Measures the text with one more glyph than it has, so the loop stops at the longest line
    // that still fits; 200 is only an upper bound. The closing mark added afterwards no longer
    // fits, yet has to stay on the first line, which leaves just the three last glyphs for the
    // second.
    for (int i = 0; i < 200; ++i) {
        text += "あ";
        PopupPainter painter(&fonts);
        if (painter.textWidth(sjis::fromUtf8(text + "あ")) > QuestionBox::kMaxTextWidth)
            break;
    }
    text += "。いいい";
    QuestionBox longLine("t", text, MessageBoxStyle::Error, PopupDrawing{nullptr, &fonts});
    // Must stop the test on failure, because both lines are indexed below.
    ASSERT_EQ(longLine.lines().size(), 2u);
    EXPECT_EQ(longLine.lines()[0] + longLine.lines()[1], sjis::fromUtf8(text));
    EXPECT_EQ(longLine.lines()[1], sjis::fromUtf8("いいい"));

    for (const QuestionBox* box : {&three, &longLine}) {
        const Rect r = box->boxRect();
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, 800);
        // The left edge is half of the spare width, rounded down, so an odd remainder shifts the
        // sum by one. A width of 301 gives left 249 and right 550, whose sum 799 equals 800 - 499
        // % 2. The height follows the same rule within 600.
        EXPECT_EQ(r.left + r.right, 800 - (800 - r.width()) % 2);
        EXPECT_EQ(r.top + r.bottom, 600 - (600 - r.height()) % 2);
        // The right and bottom edges of a rectangle lie just outside it, so the lowest row of a
        // button is bottom - 1.
        for (int i = 0; i < box->buttonCount(); ++i)
            EXPECT_TRUE(r.contains(box->buttonRect(i).left, box->buttonRect(i).bottom - 1));
    }
    ASSERT_NE(three.surface(), nullptr) << "the box is drawn even with no layer list";
    EXPECT_EQ(three.surface()->width(), three.boxRect().width());
}

} // namespace
} // namespace quilla
