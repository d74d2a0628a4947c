#pragma once

#include "core/Scene.h"
#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "util/Rect.h"

#include <string>
#include <string_view>

namespace quilla {

namespace platform {
class Platform;
} // namespace platform
namespace font {
class FontLibrary;
} // namespace font
class LayerList;

// The save comment entry: a small framed box drawn by the engine on its own
// layer above the save screen, with the caption "SAVE", the label "コメント",
// one edit line with a caret and the buttons OK and キャンセル. Text arrives
// as UTF-8 text events and is kept in Shift-JIS; the input method is on while
// the box is open. Enter is OK, Esc cancels.
class CommentDialog {
  public:
    enum class Result { Open, Ok, Cancelled };

    static constexpr int kWidth = 340;
    static constexpr int kHeight = 140;
    static constexpr int kLeft = (800 - kWidth) / 2;
    static constexpr int kTop = (600 - kHeight) / 2;
    // Above the save screen's layer.
    static constexpr int kZ = 990100;
    // What may be typed; the same limit the stored comment has.
    static constexpr std::size_t kMaxTextBytes = 99;
    // Button hit areas in screen coordinates.
    static constexpr Rect kOkButton{kLeft + 150, kTop + 102, kLeft + 235, kTop + 128};
    static constexpr Rect kCancelButton{kLeft + 245, kTop + 102, kLeft + 330, kTop + 128};

    // `platform`, `layers` and `fonts` may be null (no input method, nothing
    // shown, no text drawn); `text` is the Shift-JIS comment to start with.
    CommentDialog(platform::Platform* platform, LayerList* layers, font::FontLibrary* fonts,
                  std::string text);
    ~CommentDialog();
    CommentDialog(const CommentDialog&) = delete;
    CommentDialog& operator=(const CommentDialog&) = delete;

    // Appends typed UTF-8 text; characters Shift-JIS cannot hold, control
    // characters and whatever would pass the byte limit are dropped.
    void onText(std::string_view utf8);
    // Backspace removes the last character, Enter confirms, Esc cancels.
    void onKeyUp(int key);
    // A press and release on the same button performs it.
    void onMouse(int x, int y, ButtonState state, MouseMotion motion);

    Result result() const { return result_; }
    // The raw text in the edit line (Shift-JIS).
    const std::string& text() const { return text_; }
    // The cleaned comment a save stores; meaningful once the result is Ok.
    std::string comment() const;

  private:
    enum class Button { None, Ok, Cancel };
    static Button buttonAt(int x, int y);
    void finish(Result result);
    void drawFrame();
    void drawEditLine();
    void drawLabel(const Rect& area, std::string_view sjis, int size, std::uint32_t colour);

    platform::Platform* platform_;
    LayerList* layers_;
    font::FontLibrary* fonts_;
    std::string text_;
    Result result_ = Result::Open;
    Button pressed_ = Button::None;
    Surface picture_;
    Layer layer_;
};

} // namespace quilla
