#pragma once

#include "app/PopupPainter.h"
#include "util/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quilla {

// A short word from the program over the game (a screenshot was saved): a
// small box in the top-right corner, drawn with the glyph font like the
// other popups, shown for two seconds and fading out over the last half.
// Unlike the popups it takes no input and does not stop the game.
class ProgramNotice {
  public:
    static constexpr std::uint32_t kShowTicks = 150; // fully shown
    static constexpr std::uint32_t kFadeTicks = 50;  // then fading out
    static constexpr int kMargin = 8;                // from the screen's edges
    static constexpr int kPadding = 8;               // around the text
    static constexpr int kLineHeight = 20;

    explicit ProgramNotice(PopupDrawing drawing);
    ~ProgramNotice();
    ProgramNotice(const ProgramNotice&) = delete;
    ProgramNotice& operator=(const ProgramNotice&) = delete;

    // Shows `lines` (UTF-8) from tick `now` on, replacing a notice shown.
    void show(const std::vector<std::string>& lines, std::uint32_t now);
    // Fades and at last removes the notice; called every pass.
    void advance(std::uint32_t now);
    // Takes the notice off the screen at once.
    void remove();

    bool shown() const { return layer_.surface() != nullptr; }
    // Where the box is on the screen (empty when none is shown).
    Rect rect() const { return rect_; }

  private:
    PopupPainter painter_;
    PopupLayer layer_;
    Rect rect_;
    std::uint32_t shownAt_ = 0;
};

} // namespace quilla
