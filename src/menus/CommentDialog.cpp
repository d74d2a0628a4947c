/*
 * Lets the user type a one-line comment and accept or cancel it, in a box painted into picture_
 * and shown through layer_. The constructor paints the frame and the edit line and then adds the
 * layer; from there the input handlers drive the dialog. onText and Backspace change text_, which
 * is kept in code page 932, and repaint the edit line. Return, Escape or a click on a button goes
 * to finish, which records result_ and takes the layer down. Once result_ is no longer Open, the
 * handlers ignore their input.
 */
#include "menus/CommentDialog.h"

#include "media/layer/LayerList.h"
#include "platform/Events.h"
#include "platform/Platform.h"
#include "save/SaveFile.h"
#include "text/TextBox.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <utility>

namespace quilla {

namespace {

// Colours are 0x00BBGGRR.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kFace = 0xD8D8D8;
constexpr std::uint32_t kShade = 0x808080;
// Blue is the high byte here: 0x80 blue, 0x30 green and 0x10 red make a dark blue.
constexpr std::uint32_t kCaptionColour = 0x803010;

// Layout inside the box.
constexpr int kCaptionHeight = 22;
constexpr Rect kLabelArea{12, 30, 200, 48};
constexpr Rect kEditBox{10, 54, CommentDialog::kWidth - 10, 80};
constexpr int kEditPadding = 4;
constexpr int kTextSize = 12;
constexpr int kEditTextSize = 16;
// Wide enough for the longest comment a save file may carry.
constexpr int kStripWidth = 4096;

// The button rectangles are in the coordinates onMouse receives, while picture_ starts at (0, 0).
// Subtracting the layer's position lets one set of rectangles serve both hit testing and painting.
constexpr Rect toLocal(const Rect& r) {
    return {r.left - CommentDialog::kLeft, r.top - CommentDialog::kTop,
            r.right - CommentDialog::kLeft, r.bottom - CommentDialog::kTop};
}

// Converted once, on the first call; the returned reference stays valid because the string is
// static.
const std::string& dialogFace() {
    static const std::string face = sjis::fromUtf8("ＭＳ Ｐゴシック");
    return face;
}

// Draws `sjis` into `target` within `area` with a throw-away TextBox.
// Returns the advance of the text.
int drawText(font::FontLibrary* fonts, Surface& target, const Rect& area, std::string_view sjis,
             int size, std::uint32_t colour) {
    // An advance of 0 also tells drawEditLine to put the caret at the left edge.
    if (!fonts || sjis.empty()) return 0;
    TextBox box(*fonts);
    box.attachToPicture(&target, area);
    box.setFaces(dialogFace(), dialogFace());
    box.setFontSizes(size, 0);
    box.setColour(colour);
    box.setShadow(false);
    box.setText(sjis);
    int total = 0;
    // A page code stops a continuous run; keep going to the end (each call
    // consumes at least one unit, so the text length bounds the loop).
    for (std::size_t guard = 0; guard <= sjis.size(); ++guard) {
        int width = 0;
        const bool more = box.step(Reveal::Continuous, LineEnd::NoCheck, &width, Notices::Off);
        total += width;
        if (!more) break;
    }
    return total;
}

// The edit line shows the text literally: the bytes the text layout treats as
// markup are shown as their full-width forms ("\" is stored as "￥" anyway).
std::string displayForm(std::string_view sjis) {
    std::string out;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(sjis[i]);
        // A pair is copied whole, so a trail byte equal to a markup byte is not replaced: 0x95
        // 0x5C is one character, although 0x5C alone is "\". A lead byte with nothing after it is
        // copied as a single byte.
        if (sjis::isLeadByte(b) && i + 1 < sjis.size()) {
            out += sjis.substr(i, 2);
            ++i;
        } else if (b == '\\') {
            out += "\x81\x8F";
        } else if (b == '#') {
            out += "\x81\x94";
        } else if (b == '{') {
            out += "\x81\x6F";
        } else if (b >= 0x20) {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// Length of the UTF-8 sequence that starts with `b` (1 for a stray byte).
std::size_t utf8Length(std::uint8_t b) {
    if (b >= 0xF0 && b <= 0xF4) return 4;
    // 0xF5 to 0xFF fail the test above but reach this one, and get 1 like other bytes that cannot
    // start a sequence.
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    if (b >= 0xC2) return 2;
    return 1;
}

// Right and bottom are exclusive, so the one-pixel border lies wholly inside `r`.
void frameRect(Surface& s, const Rect& r, std::uint32_t colour) {
    s.FillRect({r.left, r.top, r.right, r.top + 1}, colour, 255);
    s.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, colour, 255);
    s.FillRect({r.left, r.top, r.left + 1, r.bottom}, colour, 255);
    s.FillRect({r.right - 1, r.top, r.right, r.bottom}, colour, 255);
}

} // namespace

CommentDialog::CommentDialog(platform::Platform* platform, LayerList* layers,
                             font::FontLibrary* fonts, std::string text)
    : platform_(platform), layers_(layers), fonts_(fonts), text_(std::move(text)) {
    if (platform_) platform_->setTextInput(true);
    // Without a picture no layer is added, yet text and keys still work on text_ and result_.
    if (!picture_.Create(kWidth, kHeight, 32)) return;
    drawFrame();
    drawEditLine();
    if (!layers_) return;
    layer_.setMainSurface(&picture_);
    (void)layers_->Add(layer_);
    layers_->SetZ(layer_, kZ);
    layers_->SetSurface(layer_, &picture_);
    layers_->SetPosition(layer_, kLeft, kTop);
    layers_->SetShown(layer_, true);
    layers_->SetOpacity(layer_, 255);
}

// finish has already switched text input off for a closed dialog, so only one still open does it
// here. The layer must leave the list in this body, before the members layer_ and picture_ are
// destroyed.
CommentDialog::~CommentDialog() {
    if (result_ == Result::Open && platform_) platform_->setTextInput(false);
    if (layers_ && layers_->Contains(layer_)) layers_->Remove(layer_);
}

std::string CommentDialog::comment() const {
    return cleanSaveComment(text_);
}

// The first result stands; later calls change nothing.
void CommentDialog::finish(Result result) {
    if (result_ != Result::Open) return;
    result_ = result;
    if (platform_) platform_->setTextInput(false);
    if (layers_ && layers_->Contains(layer_)) layers_->Remove(layer_);
}

void CommentDialog::onText(std::string_view utf8) {
    if (result_ != Result::Open) return;
    bool changed = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length =
            std::min(utf8Length(static_cast<std::uint8_t>(utf8[i])), utf8.size() - i);
        const std::string_view piece = utf8.substr(i, length);
        i += length;
        if (piece.size() == 1 && static_cast<std::uint8_t>(piece[0]) < 0x20) continue;
        const std::string converted = sjis::fromUtf8(piece);
        // The conversion marks what code page 932 cannot hold with "?".
        if (converted.empty() || (converted == "?" && piece != "?")) continue;
        // The limit counts code page 932 bytes, not characters. Stopping before the append keeps a
        // two-byte character from being split, and the rest of the input is dropped.
        if (text_.size() + converted.size() > kMaxTextBytes) break;
        text_ += converted;
        changed = true;
    }
    if (changed) drawEditLine();
}

void CommentDialog::onKeyUp(int key) {
    if (result_ != Result::Open) return;
    switch (key) {
    case platform::vk::Back: {
        if (text_.empty()) return;
        // Walk from the start: only that way is a trail byte told from a
        // one-byte character.
        std::size_t last = 0;
        for (std::size_t i = 0; i < text_.size();) {
            last = i;
            const bool pair =
                sjis::isLeadByte(static_cast<std::uint8_t>(text_[i])) && i + 1 < text_.size();
            i += pair ? 2 : 1;
        }
        // `last` is the start of the final character. For the bytes 0x41 0x83 0x5C it goes 0, then
        // 1, so both bytes of the pair are erased and 0x41 stays.
        text_.erase(last);
        drawEditLine();
        return;
    }
    case platform::vk::Return:
        finish(Result::Ok);
        return;
    case platform::vk::Escape:
        finish(Result::Cancelled);
        return;
    default:
        return;
    }
}

CommentDialog::Button CommentDialog::buttonAt(int x, int y) {
    if (kOkButton.contains(x, y)) return Button::Ok;
    if (kCancelButton.contains(x, y)) return Button::Cancel;
    return Button::None;
}

// A click needs the press and the release on the same button. Plain movement is ignored, so the
// pointer may leave the button and return before the release.
void CommentDialog::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    if (result_ != Result::Open || motion != MouseMotion::Button) return;
    if (state != ButtonState::None) {
        pressed_ = buttonAt(x, y);
        return;
    }
    const Button released = buttonAt(x, y);
    // Cleared even when the release misses, so that an old press cannot pair with a later release.
    const Button pressed = std::exchange(pressed_, Button::None);
    if (released != pressed) return;
    if (released == Button::Ok)
        finish(Result::Ok);
    else if (released == Button::Cancel)
        finish(Result::Cancelled);
}

void CommentDialog::drawLabel(const Rect& area, std::string_view sjis, int size,
                              std::uint32_t colour) {
    (void)drawText(fonts_, picture_, area, sjis, size, colour);
}

void CommentDialog::drawFrame() {
    picture_.FillRect(kFace, 255);
    frameRect(picture_, picture_.bounds(), kBlack);
    picture_.FillRect({1, 1, kWidth - 1, kCaptionHeight}, kCaptionColour, 255);
    drawLabel({8, 4, kWidth - 8, kCaptionHeight}, "SAVE", kTextSize, kWhite);
    drawLabel(kLabelArea, sjis::fromUtf8("コメント"), kTextSize, kBlack);
    struct Face {
        Rect area;
        const char* utf8;
    };
    for (const Face& b :
         {Face{toLocal(kOkButton), "OK"}, Face{toLocal(kCancelButton), "キャンセル"}}) {
        picture_.FillRect(b.area, kFace, 255);
        frameRect(picture_, b.area, kShade);
        const std::string label = sjis::fromUtf8(b.utf8);
        // Centred by measuring on a scratch strip first.
        Surface scratch;
        int width = 0;
        if (scratch.Create(b.area.width(), kTextSize * 2, 32))
            width = drawText(fonts_, scratch, scratch.bounds(), label, kTextSize, kBlack);
        // A 24-pixel label on an 80-pixel button starts 28 pixels in; one wider than the button
        // starts at its left edge.
        const int x = b.area.left + std::max(0, (b.area.width() - width) / 2);
        const int y = b.area.top + (b.area.height() - kTextSize) / 2;
        drawLabel({x, y, b.area.right, b.area.bottom}, label, kTextSize, kBlack);
    }
}

// Repaints box, text and caret from text_ as a whole, so it can be called after any change.
void CommentDialog::drawEditLine() {
    if (!picture_.valid()) return;
    picture_.FillRect(kEditBox, kWhite, 255);
    frameRect(picture_, kEditBox, kShade);
    const int left = kEditBox.left + kEditPadding;
    // The box is 26 pixels high and the text 16, so `top` is 54 + 5 = 59. The 20-pixel strip is
    // placed at 57 and ends at 77, inside the box.
    const int top = kEditBox.top + (kEditBox.height() - kEditTextSize) / 2;
    const int room = kEditBox.width() - 2 * kEditPadding - 1; // keep a column for the caret
    int shown = 0;
    Surface strip;
    if (fonts_ && strip.Create(kStripWidth, kEditTextSize + 4, 32)) {
        strip.Clear();
        const int width = std::clamp(
            drawText(fonts_, strip, strip.bounds(), displayForm(text_), kEditTextSize, kBlack), 0,
            kStripWidth);
        // The end of a long text stays in view, as the caret is there.
        shown = std::min(width, room);
        // Takes the last `shown` columns of the text: with a width of 300 and room for 250,
        // columns 50 to 299 are copied and the first 50 are cut off.
        if (shown > 0)
            picture_.AlphaBlit(strip, {width - shown, 0, width, strip.height()}, left, top - 2);
    }
    // The caret follows the last visible column, in the pixel that `room` left free.
    picture_.FillRect({left + shown, top, left + shown + 1, top + kEditTextSize}, kBlack, 255);
    // The constructor's first call comes before the layer is in the list, so there is nothing to
    // invalidate yet.
    if (layers_ && layers_->Contains(layer_)) layers_->Invalidate(layer_);
}

} // namespace quilla
