/*
 * Draws a message box on a popup layer and turns mouse and key events into a single answer. The
 * constructor picks the buttons from the style, wraps the text, sizes the box and paints it;
 * handle() then moves the focus or the pressed button and repaints, until take() stores the answer
 * and removes the layer. Layout and hit tests work in screen coordinates, while draw() subtracts
 * the box's origin because the layer's surface starts at (0, 0). Text is converted from UTF-8 to
 * Shift-JIS on the way in, so string positions count Shift-JIS bytes.
 */
#include "app/QuestionBox.h"

#include "media/surface/Surface.h"
#include "util/ShiftJis.h"

#include <algorithm>

namespace quilla {

using platform::InputEvent;
using platform::MessageBoxStyle;
namespace vk = platform::vk;

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Colours as 0x00BBGGRR, matching the context menu and the version box.
constexpr std::uint32_t kFill = 0xF0F0F0;
constexpr std::uint32_t kBorder = 0x7A7A7A;
constexpr std::uint32_t kTitleBar = 0xD77800;
constexpr std::uint32_t kTitleText = 0xFFFFFF;
constexpr std::uint32_t kText = 0x000000;
constexpr std::uint32_t kButtonFill = 0xE1E1E1;
constexpr std::uint32_t kButtonPressedFill = 0xC4C4C4;
constexpr std::uint32_t kButtonBorder = 0xADADAD;
constexpr std::uint32_t kFocusBorder = 0xD77800;
// The low byte is red: 0x2B11E8 means red E8, green 11, blue 2B.
constexpr std::uint32_t kStopRed = 0x2B11E8;
constexpr std::uint32_t kWarnYellow = 0x00C8FF;
constexpr std::uint32_t kQuestionBlue = 0xC46A1E;
constexpr std::uint32_t kWhite = 0xFFFFFF;

bool isOkStyle(MessageBoxStyle style) {
    return style == MessageBoxStyle::Error || style == MessageBoxStyle::Warning;
}

// Characters that never start a line: a wrap keeps them on the line before.
bool noLineStart(std::string_view sjisChar) {
    // Converted once, on the first call; sjisChar must be one whole character to match an entry.
    static const std::string closers[] = {sjis::fromUtf8("。"), sjis::fromUtf8("、"),
                                          sjis::fromUtf8("」"), sjis::fromUtf8("）"),
                                          sjis::fromUtf8("？"), sjis::fromUtf8("！")};
    return std::find(std::begin(closers), std::end(closers), sjisChar) != std::end(closers);
}

// Bytes taken by the character at `at`. A lead byte that ends the text counts as one byte, so
// callers never step past the end.
std::size_t charLength(std::string_view text, std::size_t at) {
    return sjis::isLeadByte(static_cast<std::uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// Fills pixel by pixel every point within the radius, edge included, so the disc is 2 * radius + 1
// pixels across.
void disc(Surface& surface, int cx, int cy, int radius, std::uint32_t colour) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                surface.FillClipped(Rect{cx + dx, cy + dy, cx + dx + 1, cy + dy + 1}, colour, 255);
}

// The style's icon in a kIconSize square at (x, y): a red disc with a cross,
// a yellow triangle with "!", or a blue disc with "?".
void icon(Surface& surface, PopupPainter& painter, int x, int y, MessageBoxStyle style) {
    const int s = QuestionBox::kIconSize;
    const int cx = x + s / 2;
    const int cy = y + s / 2;
    switch (style) {
    case MessageBoxStyle::Error:
        disc(surface, cx, cy, s / 2 - 1, kStopRed);
        // Two diagonals of overlapping 3x3 blocks form the cross, reaching 8 pixels from the
        // centre each way.
        for (int i = -7; i <= 7; ++i) {
            surface.FillClipped(Rect{cx + i - 1, cy + i - 1, cx + i + 2, cy + i + 2}, kWhite, 255);
            surface.FillClipped(Rect{cx + i - 1, cy - i - 1, cx + i + 2, cy - i + 2}, kWhite, 255);
        }
        break;
    case MessageBoxStyle::Warning:
        for (int row = 0; row < s - 2; ++row) {
            // The triangle widens by two pixels every second row: rows 0 and 1 are 2 wide, rows 2
            // and 3 are 4 wide.
            const int half = row / 2 + 1;
            surface.FillClipped(Rect{cx - half, y + 1 + row, cx + half, y + 2 + row}, kWarnYellow, 255);
        }
        surface.FillClipped(Rect{cx - 1, y + 10, cx + 2, y + 22}, kText, 255);
        surface.FillClipped(Rect{cx - 1, y + 25, cx + 2, y + 28}, kText, 255);
        break;
    case MessageBoxStyle::YesNo:
    case MessageBoxStyle::YesNoDefaultNo:
        disc(surface, cx, cy, s / 2 - 1, kQuestionBlue);
        painter.drawText(surface, cx - painter.textWidth("?") / 2, cy - PopupPainter::kFontHeight / 2,
                         "?", kWhite);
        break;
    }
}

} // namespace

QuestionBox::QuestionBox(const std::string& title, const std::string& text, MessageBoxStyle style,
                         PopupDrawing drawing)
    : painter_(drawing.fonts), layer_(drawing.layers), style_(style), title_(sjis::fromUtf8(title)) {
    if (isOkStyle(style)) {
        buttons_ = {Answer::Ok};
    } else {
        buttons_ = {Answer::Yes, Answer::No};
        // An index into buttons_: 0 is Yes, 1 is No.
        focus_ = style == MessageBoxStyle::YesNoDefaultNo ? 1 : 0;
    }
    // Must come before create(), which needs box_, and before draw(), which needs the wrapped
    // lines.
    layout(sjis::fromUtf8(text));
    if (layer_.create(box_.left, box_.top, box_.width(), box_.height()))
        draw();
}

QuestionBox::~QuestionBox() = default;

void QuestionBox::layout(const std::string& sjisText) {
    // Break at "\n", then wrap each line where it would pass the widest text
    // the box allows.
    std::size_t start = 0;
    // The test is <= so that empty text, or text ending in "\n", still yields a last empty line;
    // "A\n" gives "A" and "". lines_ therefore always has at least one entry.
    while (start <= sjisText.size()) {
        std::size_t end = start;
        while (end < sjisText.size() && sjisText[end] != '\n')
            end += charLength(sjisText, end);
        std::string_view line(sjisText.data() + start, end - start);
        std::string current;
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t n = charLength(line, i);
            const std::string_view ch = line.substr(i, n);
            // A character too wide on its own still goes on an empty line, so no blank line is
            // made for it. Closing punctuation may run past the limit; the box is sized from the
            // widths measured after wrapping, so it grows to suit.
            if (!current.empty() && !noLineStart(ch) &&
                painter_.textWidth(current + std::string(ch)) > kMaxTextWidth) {
                lines_.push_back(std::move(current));
                // A moved-from string has no guaranteed content, so it is emptied before the next
                // line starts.
                current.clear();
            }
            current += ch;
            i += n;
        }
        lines_.push_back(std::move(current));
        start = end + 1;
    }
    for (const std::string& line : lines_)
        textWidth_ = std::max(textWidth_, painter_.textWidth(line));

    const int buttonsWidth = buttonCount() * kButtonWidth + (buttonCount() - 1) * kButtonGap;
    const int titleWidth = painter_.textWidth(title_) + 2 * kMargin;
    const int contentWidth = std::max(kIconSize + kMargin + textWidth_, buttonsWidth);
    // The widest of content, title and 260 wins, capped at the screen; a width of 400 then puts
    // the left edge at (800 - 400) / 2 = 200.
    const int width = std::min(kScreenWidth, std::max({contentWidth + 2 * kMargin, titleWidth, 260}));
    const int textHeight = std::max(kIconSize, static_cast<int>(lines_.size()) * kLineHeight);
    const int height =
        std::min(kScreenHeight, kTitleHeight + kMargin + textHeight + kMargin + kButtonHeight + kMargin);
    const int left = (kScreenWidth - width) / 2;
    const int top = (kScreenHeight - height) / 2;
    box_ = Rect{left, top, left + width, top + height};
}

// In screen coordinates, and valid only after layout() has set box_. The row of buttons is centred
// as a whole and measured up from the bottom edge, so its place does not depend on the number of
// text lines.
Rect QuestionBox::buttonRect(int index) const {
    const int buttonsWidth = buttonCount() * kButtonWidth + (buttonCount() - 1) * kButtonGap;
    const int left = box_.left + (box_.width() - buttonsWidth) / 2 + index * (kButtonWidth + kButtonGap);
    const int top = box_.bottom - kMargin - kButtonHeight;
    return Rect{left, top, left + kButtonWidth, top + kButtonHeight};
}

int QuestionBox::textLeft() const {
    return box_.left + kMargin + kIconSize + kMargin;
}

int QuestionBox::textTop() const {
    const int lineBlock = static_cast<int>(lines_.size()) * kLineHeight;
    // A single short line sits level with the middle of the icon.
    return box_.top + kTitleHeight + kMargin + std::max(0, (kIconSize - lineBlock) / 2) +
           (kLineHeight - PopupPainter::kFontHeight) / 2;
}

int QuestionBox::buttonAt(int x, int y) const {
    for (int i = 0; i < buttonCount(); ++i)
        if (buttonRect(i).contains(x, y))
            return i;
    return -1;
}

// Every way of answering ends here. The first answer stands, since later calls find open_ false
// and return.
void QuestionBox::take(Answer answer) {
    if (!open_)
        return;
    open_ = false;
    result_ = answer;
    layer_.remove();
}

// Takes an answer given from outside the box's own input and fits it to the style: a box with only
// OK always yields Ok, and Ok given to a Yes/No box becomes Yes.
void QuestionBox::answer(Answer answer) {
    if (isOkStyle(style_))
        answer = Answer::Ok;
    else if (answer == Answer::Ok)
        answer = Answer::Yes;
    take(answer);
}

void QuestionBox::moveFocus(int step) {
    const int count = buttonCount();
    // Adding count keeps the left operand of % from going negative: with two buttons, -1 from 0
    // gives (0 - 1 + 2) % 2 = 1. With one button the result is always 0, so nothing is redrawn.
    const int next = (focus_ + step + count) % count;
    if (next == focus_)
        return;
    focus_ = next;
    draw();
}

// Returns true for mouse, wheel, key and text events even when they hit nothing, so an open box
// claims them all; once answered it claims none.
bool QuestionBox::handle(const InputEvent& event) {
    if (!open_)
        return false;
    switch (event.type) {
    case InputEvent::Type::ButtonDown:
    // The second press of a quick pair can arrive as a double click, so it has to press the button
    // as well.
    case InputEvent::Type::DoubleClick:
        if (event.button == platform::MouseButton::Left) {
            const int at = buttonAt(event.x, event.y);
            if (at >= 0) {
                pressed_ = at;
                focus_ = at;
                draw();
            }
        }
        return true;
    case InputEvent::Type::ButtonUp:
        if (event.button == platform::MouseButton::Left && pressed_ >= 0) {
            // pressed_ is reset before anything else, so the redraw below shows the button
            // released. Letting go away from the held button cancels the press, though the focus
            // stays on it.
            const int held = std::exchange(pressed_, -1);
            if (buttonAt(event.x, event.y) == held)
                take(buttons_[static_cast<std::size_t>(held)]);
            else
                draw();
        }
        return true;
    case InputEvent::Type::KeyDown:
        keysDown_.insert(event.key);
        if (event.key == vk::Left)
            moveFocus(-1);
        else if (event.key == vk::Right || event.key == vk::Tab)
            moveFocus(+1);
        return true;
    case InputEvent::Type::KeyUp:
        // Keys answer on release, and only if their press was seen here. A key already held when
        // the box opened, such as the Enter that led to it, does not answer it by being let go.
        if (keysDown_.erase(event.key) != 0)
            keyUp(event.key);
        return true;
    case InputEvent::Type::MouseMove:
    case InputEvent::Type::Wheel:
    case InputEvent::Type::TextInput:
        return true;
    default:
        return false;
    }
}

void QuestionBox::keyUp(int key) {
    const bool ok = isOkStyle(style_);
    switch (key) {
    case vk::Return:
    case vk::Space:
        take(buttons_[static_cast<std::size_t>(focus_)]);
        break;
    case vk::Escape:
        // Escape means No in a Yes/No box whichever button has the focus.
        take(ok ? Answer::Ok : Answer::No);
        break;
    case 'Y':
        if (!ok)
            take(Answer::Yes);
        break;
    case 'N':
        if (!ok)
            take(Answer::No);
        break;
    case 'O':
        if (ok)
            take(Answer::Ok);
        break;
    default:
        break;
    }
}

// Repaints the whole box from the current state, so callers change focus_ or pressed_ first and
// then call it. Without a surface it does nothing, but handle() goes on working because it depends
// on open_ alone.
void QuestionBox::draw() {
    Surface* surface = layer_.surface();
    if (!surface)
        return;
    const int width = box_.width();
    const int height = box_.height();
    PopupPainter::frame(*surface, Rect{0, 0, width, height}, kFill, kBorder);
    // Starts one pixel in, leaving the frame's outer edge visible around the title bar.
    surface->FillClipped(Rect{1, 1, width - 1, kTitleHeight}, kTitleBar, 255);
    painter_.drawText(*surface, 8, (kTitleHeight - PopupPainter::kFontHeight) / 2 + 1, title_, kTitleText);

    icon(*surface, painter_, kMargin, kTitleHeight + kMargin, style_);
    int y = textTop() - box_.top;
    for (const std::string& line : lines_) {
        painter_.drawText(*surface, textLeft() - box_.left, y, line, kText);
        y += kLineHeight;
    }

    for (int i = 0; i < buttonCount(); ++i) {
        const Rect button = buttonRect(i);
        const Rect local{button.left - box_.left, button.top - box_.top, button.right - box_.left,
                         button.bottom - box_.top};
        const bool focused = i == focus_;
        const std::uint32_t fill = pressed_ == i ? kButtonPressedFill : kButtonFill;
        PopupPainter::frame(*surface, local, fill, focused ? kFocusBorder : kButtonBorder);
        if (focused) // a second ring marks the button Enter takes
            PopupPainter::frame(*surface,
                                Rect{local.left + 1, local.top + 1, local.right - 1, local.bottom - 1},
                                fill, kFocusBorder);
        const Answer a = buttons_[static_cast<std::size_t>(i)];
        const std::string label = sjis::fromUtf8(a == Answer::Ok    ? "OK"
                                                 : a == Answer::Yes ? "はい(Y)"
                                                                    : "いいえ(N)");
        // The mnemonic letter inside the brackets is underlined.
        const auto bracket = label.find('(');
        // A byte index into the Shift-JIS label: "はい" takes 4 bytes, so the bracket is at 4 and Y
        // at 5. The search cannot match half a kana, because Shift-JIS trail bytes start at 0x40,
        // above '('. "OK" has no bracket and gets -1.
        const int underline = bracket == std::string::npos ? -1 : static_cast<int>(bracket) + 1;
        painter_.drawText(*surface, local.left + (local.width() - painter_.textWidth(label)) / 2,
                          local.top + (local.height() - PopupPainter::kFontHeight) / 2, label, kText,
                          underline);
    }
    layer_.changed();
}

} // namespace quilla
