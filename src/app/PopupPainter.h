#pragma once

#include "media/layer/Layer.h"
#include "util/Rect.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace quilla {

class LayerList;
class Surface;
namespace font {
class FontLibrary;
class GlyphFont;
} // namespace font

// What the engine-drawn popups (the context menu, the version dialog) draw
// with. Either may be null: the popup then still works, unseen (headless runs
// without a screen, tests of the interaction).
struct PopupDrawing {
    LayerList* layers = nullptr;
    font::FontLibrary* fonts = nullptr;
};

// Depth of the popups' layers: above every game and overlay layer.
constexpr int kPopupZ = 999000;

// Plain-looking drawing for the popups: Shift-JIS text through a GlyphFont,
// frames, a check mark and a submenu arrow. Colours are 0x00BBGGRR.
class PopupPainter {
  public:
    static constexpr int kFontHeight = 16;

    explicit PopupPainter(font::FontLibrary* fonts);
    ~PopupPainter();
    PopupPainter(const PopupPainter&) = delete;
    PopupPainter& operator=(const PopupPainter&) = delete;

    // Width of the text as drawn. Without a usable font every one-byte
    // character counts half the font height and every two-byte one the whole,
    // so that layouts stay sensible (and testable) without fonts.
    int textWidth(std::string_view sjis);
    // Draws the text with its cell's top at `top`. `underlineOffset` is the
    // byte offset of a character to underline (the mnemonic), -1 for none.
    void drawText(Surface& surface, int x, int top, std::string_view sjis, std::uint32_t colour,
                  int underlineOffset = -1);

    // Fills `rect` with `fill` inside a one-pixel `border`.
    static void frame(Surface& surface, const Rect& rect, std::uint32_t fill, std::uint32_t border);
    // A tick about 10 pixels wide centred on (cx, cy).
    static void checkMark(Surface& surface, int cx, int cy, std::uint32_t colour);
    // A small triangle pointing right, centred on (cx, cy).
    static void rightArrow(Surface& surface, int cx, int cy, std::uint32_t colour);

  private:
    bool fontUsable();

    std::unique_ptr<font::GlyphFont> font_;
    bool fontChecked_ = false;
    bool fontOk_ = false;
};

// One opaque picture of a popup on the layer list at kPopupZ: its own surface,
// moved, redrawn and removed with the screen kept in step. Without a layer
// list the surface is still kept (and can be inspected), just never shown.
class PopupLayer {
  public:
    explicit PopupLayer(LayerList* layers) : layers_(layers) {}
    ~PopupLayer();
    PopupLayer(const PopupLayer&) = delete;
    PopupLayer& operator=(const PopupLayer&) = delete;

    // Makes a width x height 32-bit surface placed at (x, y) and shows it.
    // False when the surface cannot be made.
    [[nodiscard]] bool create(int x, int y, int width, int height);
    // The surface to draw into; call changed() afterwards.
    Surface* surface();
    const Surface* surface() const;
    // The whole picture must be presented again.
    void changed();
    // Draws the picture over what lies below with `opacity` (0 to 255; 255
    // draws it as it is).
    void setOpacity(int opacity);
    // Takes the picture off the screen.
    void remove();

  private:
    LayerList* layers_;
    std::unique_ptr<Layer> layer_;
};

} // namespace quilla
