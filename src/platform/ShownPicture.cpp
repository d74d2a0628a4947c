/*
 * Compares an area of a picture row by row with the kept copy, copying each differing row as it
 * goes, so a band that take returns must be shown: the next call no longer reports it.
 */
#include "platform/ShownPicture.h"

#include <cstring>

namespace quilla::platform {

Rect ShownPicture::take(const std::uint32_t* pixels, int width, int height, int pitch, const Rect& area) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width)
        return {};
    const Rect r = area.intersect({0, 0, width, height});
    if (r.empty())
        return {};
    bool fresh = false;
    if (width != width_ || height != height_) {
        copy_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        width_ = width;
        height_ = height;
        fresh = true;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(r.width()) * sizeof(std::uint32_t);
    int first = -1;
    int last = -1;
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* from = pixels + static_cast<std::ptrdiff_t>(y) * pitch + r.left;
        std::uint32_t* kept = copy_.data() + static_cast<std::ptrdiff_t>(y) * width_ + r.left;
        if (!fresh && std::memcmp(kept, from, rowBytes) == 0)
            continue;
        std::memcpy(kept, from, rowBytes);
        if (first < 0)
            first = y;
        last = y;
    }
    if (first < 0)
        return {};
    // One band spans the first to the last changed row, unchanged ones between them included:
    // changes in rows 2 and 5 give top 2 and bottom 6, as bottom is exclusive.
    return {r.left, first, r.right, last + 1};
}

void ShownPicture::forget() {
    copy_.clear();
    width_ = 0;
    height_ = 0;
}

} // namespace quilla::platform
