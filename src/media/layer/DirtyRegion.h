#pragma once

#include "util/Rect.h"

#include <array>

namespace quilla {

// The parts of the 800 x 600 screen that must be composed and presented again.
// At most kMaxRectangles rectangles are held; one more turns the region into
// "the whole screen". A new rectangle that overlaps held ones is split so that
// only its uncovered parts are recorded, and held rectangles it covers are
// dropped.
class DirtyRegion {
  public:
    static constexpr int kMaxRectangles = 100;
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;

    DirtyRegion() { Clear(); }

    // Records `rect` (clipped to the screen). True when it was recorded or is
    // already covered; false when the region is full, turns full, or the
    // rectangle is empty on the screen.
    bool Add(const Rect& rect);
    // Forgets everything.
    void Clear();
    // The whole screen is dirty: one rectangle (0, 0, 800, 600).
    void MarkAll();
    // Widens every rectangle to even left and right edges, for presenting in
    // pairs of pixels.
    void AlignEven();

    bool full() const { return full_; }
    int count() const { return count_; }
    const Rect& rect(int i) const { return rects_[std::size_t(i)]; }
    bool isValid(int i) const { return valid_[std::size_t(i)]; }
    // The box around everything added since the last Clear; empty is stored
    // as (800, 600, 0, 0).
    const Rect& bounds() const { return bounds_; }

  private:
    bool split(Rect piece);

    bool full_ = false;
    int count_ = 0;
    std::array<Rect, kMaxRectangles> rects_{};
    std::array<bool, kMaxRectangles> valid_{};
    Rect bounds_;
};

} // namespace quilla
