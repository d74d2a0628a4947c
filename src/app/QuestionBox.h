#pragma once

#include "app/PopupPainter.h"
#include "platform/Events.h"
#include "platform/Platform.h"
#include "util/Rect.h"

#include <set>
#include <string>
#include <vector>

namespace quilla {

// A message box drawn by the program with the glyph fonts, centred on the
// picture, above everything (the platform's own boxes cannot show Japanese
// on many desktops). Like the context menu it is modal without blocking:
// while open the window hands it every pointer and key event and the scenes
// stand still; once answered it reports the button.
//
// Buttons: OK for the error and warning styles, Yes and No for questions,
// with the style's default button focused first.
// Keys: Enter or Space takes the focused button (the default until another
// is focused); Left, Right and Tab move the focus; Y and N answer Yes and
// No; Esc answers No (OK in an OK box). Keys act on their release, and only
// when they were pressed while the box was open, so the release of the key
// that opened the box answers nothing.
// Mouse: a press on a button holds it, the release on the same button takes
// it; releasing elsewhere takes the press back.
class QuestionBox {
  public:
    using Answer = platform::MessageBoxAnswer;

    static constexpr int kTitleHeight = 24;
    static constexpr int kButtonWidth = 96;
    static constexpr int kButtonHeight = 26;
    static constexpr int kButtonGap = 12;
    static constexpr int kIconSize = 32;
    static constexpr int kMargin = 16;
    static constexpr int kLineHeight = 20;
    static constexpr int kMaxTextWidth = 600;

    // `title` and `text` are UTF-8; "\n" in the text breaks the line, and
    // lines wider than the box allows are wrapped.
    QuestionBox(const std::string& title, const std::string& text, platform::MessageBoxStyle style,
                PopupDrawing drawing);
    ~QuestionBox();
    QuestionBox(const QuestionBox&) = delete;
    QuestionBox& operator=(const QuestionBox&) = delete;

    // True when consumed: every pointer, wheel, key and text event while open.
    bool handle(const platform::InputEvent& event);
    // Answers as if the button had been pressed (scripted answers). An answer
    // the box has no button for becomes its nearest one (OK for Yes/No boxes
    // is Yes, Yes/No for OK boxes is OK).
    void answer(Answer answer);

    bool open() const { return open_; }
    // The button taken; meaningful once closed.
    Answer result() const { return result_; }
    platform::MessageBoxStyle style() const { return style_; }

    // --- what is shown, for the window and for tests ---
    Rect boxRect() const { return box_; }
    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    Answer buttonAnswer(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
    Rect buttonRect(int index) const; // on the screen
    int focused() const { return focus_; }
    // The lines as laid out, Shift-JIS, and the point where each is drawn.
    const std::vector<std::string>& lines() const { return lines_; }
    int textLeft() const; // on the screen
    int textTop() const;
    const Surface* surface() const { return layer_.surface(); }

  private:
    void layout(const std::string& sjisText);
    void draw();
    void take(Answer answer);
    int buttonAt(int x, int y) const;
    void keyUp(int key);
    void moveFocus(int step);

    PopupPainter painter_;
    PopupLayer layer_;
    platform::MessageBoxStyle style_;
    std::string title_; // Shift-JIS
    std::vector<std::string> lines_;
    std::vector<Answer> buttons_;
    Rect box_;
    int textWidth_ = 0;
    int focus_ = 0;
    int pressed_ = -1;      // a button held by the left button
    std::set<int> keysDown_; // keys pressed while open
    bool open_ = true;
    Answer result_ = Answer::Ok;
};

} // namespace quilla
