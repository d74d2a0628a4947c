#pragma once

#include "core/RestTicks.h"
#include "media/font/GlyphFont.h"
#include "media/surface/Surface.h"
#include "util/Rect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

class Layer;
class LayerList;

// Where a TextBox sends the markup codes that need the game's cooperation
// (the waits), and whom it asks whether bracket indentation is off.
class TextNotifications {
  public:
    virtual ~TextNotifications() = default;
    virtual void noWait() = 0;    // "\a": no end wait after this text
    virtual void voiceWait() = 0; // "\v": wait for the voice to end
    virtual void shortWait() = 0; // "\w": a 100 ms pause
    virtual void pageWait() = 0;  // "\p": wait for a click, then go on
    virtual bool indentationOff() const = 0;
};

// How much one call of TextBox::step consumes.
enum class Reveal { OneUnit, Continuous };
// Whether ordinary characters keep out of the last column of a line.
enum class LineEnd { NoCheck, Check };
// Whether colour codes and the wait codes take effect.
enum class Notices { Off, On };

// Lays out and draws one Shift-JIS text with inline markup into a rectangle
// of a picture, one unit at a time (a visible character with its ruby, or one
// markup code), so that a message can be revealed at any pace. Glyphs come
// from two glyph fonts (main and ruby); every changed rectangle is reported to
// the layer list when the box is attached to a layer.
//
// Markup: a two-byte or one-byte character is drawn; "#" and a digit draws
// gaiji cell 0-9; "{...}" after a character is its ruby; control codes are a
// raw byte below 0x20 or "\" and a byte: "\n" (0x0A) new line, "\N" new line
// within the same unit, "\c" clear, "\#RRGGBB" colour, "\+" "\-" font size,
// "\a" (0x07), "\v" (0x0B), "\w", "\p" the wait notices.
class TextBox {
  public:
    static constexpr int kDefaultMainSize = 22;
    static constexpr int kDefaultRubySize = 10;
    static constexpr int kSizeStep = 8;
    static constexpr int kMinimumMainSize = 8;
    // Never taller than the screen: a run of "\+" in a damaged script must
    // not ask the font engine for absurd glyphs.
    static constexpr int kMaximumMainSize = 600;
    static constexpr int kShadowOffset = 2;
    // Frames of the page-wait mark change every this many ticks.
    static constexpr std::uint32_t kMarkFrameTicks = 10;
    // Drawn in place of a gaiji the picture does not have: "〓".
    static constexpr int kMissingGaiji = 0x81AC;
    static constexpr int kGaijiBase = 0x100;

    explicit TextBox(font::FontLibrary& fonts);
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    void setNotificationTarget(TextNotifications* target) { notify_ = target; }
    // Draws into the layer's drawn surface and reports changes to `layers`.
    // The rectangle defaults to the whole picture (empty without one). Homes
    // the cursor.
    void attachToLayer(LayerList* layers, Layer& layer, std::optional<Rect> rect = std::nullopt);
    // Draws into `picture` without reporting changes.
    void attachToPicture(Surface* picture, std::optional<Rect> rect = std::nullopt);
    // No target any more: drawing is off, widths are still measured.
    void detach();
    // The clean copy of the target used to erase, and the page-wait mark.
    void setPictures(const Surface* background, const Surface* pageWaitMark);
    void setPageWaitMark(const Surface* mark);
    void setGaiji(const Surface* gaiji) { gaiji_ = gaiji; }
    void setLineHeight(int height) { lineHeight_ = height; }
    void setSpacing(int spacing) { spacing_ = spacing; }
    void setFontSizes(int main, int ruby);
    void growFont();
    void shrinkFont();
    // 0x00BBGGRR.
    void setColour(std::uint32_t colour) { colour_ = colour; }
    std::uint32_t colour() const { return colour_; }
    void setText(std::string_view text);
    void setShadow(bool on) { shadow_ = on; }
    bool shadow() const { return shadow_; }
    void setCursor(int x, int y);
    void setFaces(const std::string& mainFace, const std::string& rubyFace);

    // Consumes one unit, or (Continuous) everything up to the end or a "\p"
    // that stops the run. True while text remains. `width` (set to 0 first)
    // receives the advance of every character drawn.
    bool step(Reveal reveal, LineEnd lineEnd, int* width, Notices notices);
    // Moves the read position past `n` "\p" codes without drawing.
    void skipPages(int n);
    // Draws on up to read position `end` at once, with the colour and size
    // codes but none of the waits: the text shown so far, drawn again after
    // the face or the shadow changed.
    void drawQuietlyTo(std::size_t end);
    std::size_t position() const { return pos_; }
    enum class Area { Rectangle, WholePicture };
    void clear(Area area = Area::Rectangle);
    void newLine();
    void home();
    // One frame of the page-wait mark after the last character, at most one
    // frame per 100 ms. True when a frame was drawn.
    bool drawPageWaitFrame(std::uint32_t tick);
    void erasePageWaitFrame();
    // Ticks from `tick` until drawPageWaitFrame draws the next frame.
    RestTicks pageWaitRest(std::uint32_t tick) const;

    int x() const { return x_; }
    int y() const { return y_; }
    int left() const { return rect_.left; }
    int top() const { return rect_.top; }
    int lineHeight() const { return lineHeight_; }
    const Rect& rectangle() const { return rect_; }
    int mainSize() const { return mainSize_; }
    int rubySize() const { return rubySize_; }
    bool pageWaitDrawn() const { return markDrawn_; }
    const Rect& pageWaitRect() const { return markRect_; }
    bool atEnd() const { return pos_ >= text_.size() || text_[pos_] == '\0'; }
    Surface* target() const { return target_; }

  private:
    struct Limits {
        int hard;
        int soft;
    };
    Limits limits() const;
    // The unit at the read position. Returns false at the end of the text.
    enum class UnitEnd { Text, Unit, Page, SameUnit };
    UnitEnd consumeUnit(LineEnd lineEnd, Notices notices, int& width);
    UnitEnd control(std::uint8_t code, Notices notices);
    void colourCode(Notices notices);
    void drawCharacter(int code, LineEnd lineEnd, int& width);
    // Draws at the cursor and returns the advance; `boxWidth` receives the
    // glyph's black-box width rounded up to 4 (for the ruby).
    int drawFontCharacter(font::GlyphFont& font, int code, int x, int y, int extraTop,
                          int* boxWidth);
    int drawGaiji(int number, int* boxWidth);
    // Frames in the page-wait mark's strip; 0 when there is none to draw.
    int pageWaitFrames() const;
    std::uint32_t ticksSinceMarkFrame(std::uint32_t tick) const;
    // The square of the mark's rectangle from the background picture (black
    // without one). False when the square lies off the target.
    bool restoreMarkSquare();
    void drawRuby(std::string_view ruby, int baseX, int baseY, int baseWidth);
    // Blends a coverage bitmap at (x, y) with the shadow rule; clips at the
    // rectangle's right and bottom edges.
    void blendGlyph(const std::uint8_t* coverage, int pitch, int width, int height, int x, int y);
    void blendCoverage(const std::uint8_t* coverage, int pitch, int width, int height, int x, int y,
                       std::uint32_t rgb, int numerator);
    void report(const Rect& rect);
    void applyFontSizes();

    font::GlyphFont mainFont_;
    font::GlyphFont rubyFont_;
    std::string text_;
    std::size_t pos_ = 0;
    LayerList* layers_ = nullptr;
    Layer* layer_ = nullptr;
    Surface* target_ = nullptr;
    Rect rect_;
    const Surface* background_ = nullptr;
    const Surface* mark_ = nullptr;
    const Surface* gaiji_ = nullptr;
    Surface scratch_;
    std::uint32_t colour_ = 0xFFFFFF;
    int mainSize_ = kDefaultMainSize;
    int rubySize_ = kDefaultRubySize;
    int lineHeight_ = kDefaultMainSize + kDefaultRubySize;
    int x_ = 0;
    int y_ = 0;
    int spacing_ = 0;
    bool shadow_ = true;
    int depth_ = 0;
    int indent_ = kDefaultMainSize;
    bool markDrawn_ = false;
    int markFrame_ = 0;
    std::uint32_t markTick_ = 0;
    Rect markRect_;
    TextNotifications* notify_ = nullptr;
    int lastCharacter_ = 0;
};

} // namespace quilla
