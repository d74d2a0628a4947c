/*
 * Draws a small box with a title, one line of text and an OK button on a layer of its own, and
 * turns input events into its closing. The constructor fixes the box's place and paints it; from
 * then on handle() drives the box, tracking the press on OK, repainting when that state flips and
 * calling close(). The box does not destroy itself, so its owner has to look at open() after
 * handing it an event.
 */
#include "app/VersionDialog.h"

#include "media/surface/Surface.h"
#include "util/ShiftJis.h"

namespace quilla {

using platform::InputEvent;
namespace vk = platform::vk;

namespace {
// With the bytes in this order, 0xD77800 is blue 0xD7, green 0x78 and red 0, a strong blue.
constexpr std::uint32_t kFill = 0xF0F0F0; // colours as 0x00BBGGRR
constexpr std::uint32_t kBorder = 0x7A7A7A;
constexpr std::uint32_t kTitleBar = 0xD77800;
constexpr std::uint32_t kTitleText = 0xFFFFFF;
constexpr std::uint32_t kText = 0x000000;
constexpr std::uint32_t kButtonFill = 0xE1E1E1;
constexpr std::uint32_t kButtonPressedFill = 0xC4C4C4;
constexpr std::uint32_t kButtonBorder = 0xD77800;
constexpr int kTitleHeight = 24;
} // namespace

VersionDialog::VersionDialog(const std::string& title, const std::string& versionLine,
                             PopupDrawing drawing)
    : painter_(drawing.fonts), layer_(drawing.layers), title_(sjis::fromUtf8(title)),
      version_(sjis::fromUtf8(versionLine)) {
    // Centres the box on the 800 by 600 picture: left is (800 - 340) / 2 = 230 and top (600 - 150)
    // / 2 = 225, so box_ is {230, 225, 570, 375}.
    const int left = (800 - kWidth) / 2;
    const int top = (600 - kHeight) / 2;
    box_ = Rect{left, top, left + kWidth, top + kHeight};
    if (layer_.create(left, top, kWidth, kHeight)) draw();
}

VersionDialog::~VersionDialog() {
    close();
}

// Runs a second time from the destructor when the box was closed by input, so removing the layer
// has to stand being repeated.
void VersionDialog::close() {
    open_ = false;
    layer_.remove();
}

// Sits 14 pixels above the lower edge of the box: with box_ at {230, 225, 570, 375} this gives
// {356, 335, 444, 361}. It is in picture coordinates because handle() compares it with event
// positions.
Rect VersionDialog::buttonRect() const {
    const int left = box_.left + (kWidth - kButtonWidth) / 2;
    const int top = box_.bottom - kButtonHeight - 14;
    return Rect{left, top, left + kButtonWidth, top + kButtonHeight};
}

const Surface* VersionDialog::surface() const {
    return layer_.surface();
}

bool VersionDialog::handle(const InputEvent& event) {
    if (!open_) return false;
    const bool onButton = buttonRect().contains(event.x, event.y);
    switch (event.type) {
    case InputEvent::Type::ButtonDown:
    case InputEvent::Type::DoubleClick:
        // The press is remembered until the release, wherever the pointer goes meanwhile; a second
        // press while it is held changes nothing and needs no repaint.
        if (event.button == platform::MouseButton::Left && onButton && !buttonPressed_) {
            buttonPressed_ = true;
            draw();
        }
        return true;
    case InputEvent::Type::ButtonUp:
        if (event.button == platform::MouseButton::Left && buttonPressed_) {
            buttonPressed_ = false;
            // Like a platform button: releasing away from it takes the press back.
            if (onButton)
                close();
            else
                draw();
        }
        return true;
    case InputEvent::Type::KeyUp:
        if (event.key == vk::Return || event.key == vk::Escape || event.key == vk::Space) close();
        return true;
    case InputEvent::Type::MouseMove:
    case InputEvent::Type::Wheel:
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::TextInput:
        return true;
    default:
        return false;
    }
}

void VersionDialog::draw() {
    Surface* surface = layer_.surface();
    // There is nothing to paint on when the layer could not be created.
    if (!surface) return;
    PopupPainter::frame(*surface, Rect{0, 0, kWidth, kHeight}, kFill, kBorder);
    surface->FillClipped(Rect{1, 1, kWidth - 1, kTitleHeight}, kTitleBar, 255);
    painter_.drawText(*surface, 8, (kTitleHeight - PopupPainter::kFontHeight) / 2 + 1, title_,
                      kTitleText);
    const int versionWidth = painter_.textWidth(version_);
    painter_.drawText(*surface, (kWidth - versionWidth) / 2, kTitleHeight + 28, version_, kText);

    const Rect button = buttonRect();
    // The layer's surface starts at the box's own corner, so the button's picture coordinates are
    // shifted by it: {356, 335, 444, 361} becomes {126, 110, 214, 136}.
    const Rect local{button.left - box_.left, button.top - box_.top, button.right - box_.left,
                     button.bottom - box_.top};
    PopupPainter::frame(*surface, local, buttonPressed_ ? kButtonPressedFill : kButtonFill,
                        kButtonBorder);
    const std::string ok = "OK";
    painter_.drawText(*surface, local.left + (local.width() - painter_.textWidth(ok)) / 2,
                      local.top + (local.height() - PopupPainter::kFontHeight) / 2, ok, kText);
    layer_.changed();
}

} // namespace quilla
