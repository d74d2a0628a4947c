#include "media/layer/DirtyRegion.h"

#include <algorithm>

namespace quilla {

namespace {

constexpr Rect kScreen{0, 0, DirtyRegion::kScreenWidth, DirtyRegion::kScreenHeight};
constexpr Rect kEmptyBounds{DirtyRegion::kScreenWidth, DirtyRegion::kScreenHeight, 0, 0};

bool overlaps(const Rect& a, const Rect& b) {
    return !a.intersect(b).empty();
}

bool within(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

void DirtyRegion::Clear() {
    full_ = false;
    count_ = 0;
    rects_.fill(Rect{});
    valid_.fill(false);
    bounds_ = kEmptyBounds;
}

void DirtyRegion::MarkAll() {
    full_ = true;
    count_ = 1;
    rects_[0] = kScreen;
    valid_[0] = true;
    bounds_ = kScreen;
}

void DirtyRegion::AlignEven() {
    for (int i = 0; i < count_; ++i) {
        Rect& r = rects_[std::size_t(i)];
        r.left &= ~1;
        r.right = (r.right + 1) & ~1;
    }
}

bool DirtyRegion::Add(const Rect& rect) {
    if (full_) return false;
    if (count_ >= kMaxRectangles) {
        MarkAll();
        return false;
    }
    const Rect r = rect.intersect(kScreen);
    if (r.empty()) return false;
    if (r == kScreen) {
        MarkAll();
        return true;
    }
    bounds_ = bounds_.unite(r);
    if (count_ > 0) {
        // Held rectangles the new one covers are dropped; the box around the
        // rest tells whether the new one can overlap any of them.
        Rect heldBox = kEmptyBounds;
        for (int i = 0; i < count_; ++i) {
            if (!valid_[std::size_t(i)]) continue;
            heldBox = heldBox.unite(rects_[std::size_t(i)]);
            if (within(rects_[std::size_t(i)], r)) valid_[std::size_t(i)] = false;
        }
        if (overlaps(r, heldBox)) return split(r);
    }
    rects_[std::size_t(count_)] = r;
    valid_[std::size_t(count_)] = true;
    ++count_;
    return true;
}

// Records the parts of `piece` that no held rectangle covers: against the
// first held rectangle it overlaps, slabs above, below, left and right of it
// are cut off and added one by one until what is left lies inside it.
bool DirtyRegion::split(Rect piece) {
    int held = -1;
    for (int i = 0; i < count_; ++i) {
        if (valid_[std::size_t(i)] && overlaps(rects_[std::size_t(i)], piece)) {
            held = i;
            break;
        }
    }
    if (held < 0) {
        if (count_ >= kMaxRectangles) {
            MarkAll();
            return false;
        }
        rects_[std::size_t(count_)] = piece;
        valid_[std::size_t(count_)] = true;
        ++count_;
        return true;
    }
    const Rect h = rects_[std::size_t(held)];
    while (!within(piece, h)) {
        Rect slab = piece;
        if (piece.top < h.top) {
            slab.bottom = h.top;
            piece.top = h.top;
        } else if (piece.bottom > h.bottom) {
            slab.top = h.bottom;
            piece.bottom = h.bottom;
        } else if (piece.left < h.left) {
            slab.right = h.left;
            piece.left = h.left;
        } else {
            slab.left = h.right;
            piece.right = h.right;
        }
        if (!Add(slab)) return false;
    }
    return true;
}

} // namespace quilla
