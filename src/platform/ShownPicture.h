#pragma once

#include "util/Rect.h"

#include <cstdint>
#include <vector>

namespace quilla::platform {

// A copy of the picture as last sent to the window, so that an area sent
// again unchanged (the periodic full repaint, an exposed window, a dirty
// rectangle whose pixels came out the same) is neither uploaded nor shown a
// second time.
class ShownPicture {
  public:
    // Takes the rows of `area` (clipped to the picture) that differ from the
    // copy, updates the copy, and returns the band of rows that changed, as
    // wide as `area`; empty when nothing changed. A picture of another size
    // starts the copy afresh (everything counts as changed). `pitch` counts
    // pixels per row.
    Rect take(const std::uint32_t* pixels, int width, int height, int pitch, const Rect& area);
    // Forgets the copy: the next area counts as changed whatever it holds
    // (the window lost its picture).
    void forget();

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> copy_;
};

} // namespace quilla::platform
