/*
 * Scales and rotates by picking one source pixel for each destination pixel, without mixing
 * neighbours. Stretch and StretchInto first work out a list of source columns and a list of source
 * rows, by midpoint stepping or by a quotient, and hand both to sampleInto, which picks the copy
 * loop for the depth. ZoomCentre only chooses a centred rectangle and leaves the rest to Stretch.
 * Rotate stands apart: it walks the destination and steps a fixed-point source position along with
 * it. The sampling loops do no bounds checks, so the lists must already lie inside the source.
 */
#include "media/surface/Surface.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace quilla {

namespace {

bool inside(const Rect& r, const Surface& s) {
    return !r.empty() && r.left >= 0 && r.top >= 0 && r.right <= s.width() &&
           r.bottom <= s.height();
}

// Source positions for `destCount` destination pixels taken from `sourceCount`
// source pixels starting at `start`, by the midpoint line from (0, 0) to
// (destCount - 1, sourceCount - 1): first and last pixels of both meet. A
// source at least as long as the destination is taken 1:1 from its start.
std::vector<int> midpointSteps(int start, int sourceCount, int destCount) {
    std::vector<int> steps(static_cast<std::size_t>(destCount));
    // A longer source is cropped, not shrunk: 10 source pixels for 4 destination pixels give start
    // to start + 3, and the other 6 are not used.
    if (sourceCount >= destCount) {
        for (int i = 0; i < destCount; ++i)
            steps[std::size_t(i)] = start + i;
        return steps;
    }
    int position = start;
    // For 3 source and 5 destination pixels error starts at -4, gains 4 per pixel and loses 8 on
    // each advance, which gives offsets 0, 1, 1, 2, 2. As the source is shorter here, the gain is
    // smaller than the loss, so one advance per pixel is enough. A single source pixel gains 0 and
    // is repeated throughout.
    int error = 1 - destCount;
    for (int i = 0; i < destCount; ++i) {
        steps[std::size_t(i)] = position;
        error += 2 * (sourceCount - 1);
        if (error >= 0) {
            ++position;
            error -= 2 * (destCount - 1);
        }
    }
    return steps;
}

// Fills `destRect` row by row from the source rows and columns given; a row
// that repeats the source row of the row above copies that row instead.
template <int kBytes>
void sampleRows(Surface& dest, const Surface& source, const Rect& destRect,
                const std::vector<int>& columns, const std::vector<int>& rows) {
    const std::size_t rowBytes = std::size_t(destRect.width()) * kBytes;
    for (int i = 0; i < destRect.height(); ++i) {
        std::uint8_t* out = dest.row(destRect.top + i) + std::size_t(destRect.left) * kBytes;
        if (i > 0 && rows[std::size_t(i)] == rows[std::size_t(i - 1)]) {
            // The row above was finished in the previous pass at the same left edge, so this holds
            // only while rows are filled from top to bottom.
            std::memcpy(out, out - dest.pitch(), rowBytes);
            continue;
        }
        const std::uint8_t* in = source.row(rows[std::size_t(i)]);
        if constexpr (kBytes == 4) {
            auto* o = reinterpret_cast<std::uint32_t*>(out);
            const auto* s = reinterpret_cast<const std::uint32_t*>(in);
            for (std::size_t j = 0; j < columns.size(); ++j)
                o[j] = s[columns[j]];
        } else {
            for (std::size_t j = 0; j < columns.size(); ++j)
                std::memcpy(out + j * kBytes, in + std::size_t(columns[j]) * kBytes, kBytes);
        }
    }
}

void sampleInto(Surface& dest, const Surface& source, const Rect& destRect,
                const std::vector<int>& columns, const std::vector<int>& rows) {
    // Turns the run-time depth into a template argument, so each pixel copy has a size fixed at
    // compile time. The callers have already made sure that both surfaces share this depth.
    switch (dest.bytesPerPixel()) {
    case 1:
        sampleRows<1>(dest, source, destRect, columns, rows);
        break;
    case 2:
        sampleRows<2>(dest, source, destRect, columns, rows);
        break;
    case 3:
        sampleRows<3>(dest, source, destRect, columns, rows);
        break;
    case 4:
        sampleRows<4>(dest, source, destRect, columns, rows);
        break;
    default:
        break;
    }
}

} // namespace

void Surface::Stretch(const Surface& source, const Rect& sourceRect, const Rect& destRect) {
    // A surface cannot be its own source, since rows still to be read could already be
    // overwritten.
    if (!valid_ || !source.valid() || source.bitsPerPixel() != bitsPerPixel_ || &source == this)
        return;
    // Nothing is clipped here: a rectangle reaching one pixel outside cancels the whole call.
    if (!inside(sourceRect, source) || !inside(destRect, *this)) return;
    const auto columns = midpointSteps(sourceRect.left, sourceRect.width(), destRect.width());
    const auto rows = midpointSteps(sourceRect.top, sourceRect.height(), destRect.height());
    sampleInto(*this, source, destRect, columns, rows);
}

void Surface::ZoomCentre(const Surface& source, double factor) {
    if (!is32() || !source.is32() || &source == this) return;
    // Written as a negation so that a NaN factor also ends in the plain copy. CopyFrom gives this
    // surface the source's size and name too, whereas the zoom below keeps its own.
    if (!(factor > 1.0)) {
        CopyFrom(source);
        return;
    }
    const int W = std::min(width_, source.width()), H = std::min(height_, source.height());
    // With W = 800 and factor 2, w is 400 and left is 200. A factor large enough to bring w or h
    // down to 0 makes the rectangle empty, and Stretch then draws nothing.
    const int w = int(double(W) * (1.0 / factor));
    const int h = int(double(H) * (1.0 / factor));
    const int left = (W - w) / 2, top = (H - h) / 2;
    Stretch(source, {left, top, left + w, top + h}, bounds());
}

void Surface::StretchInto(const Surface& source, const Rect& destRect) {
    if (!valid_ || !source.valid() || source.bitsPerPixel() != bitsPerPixel_ || &source == this)
        return;
    Rect r = destRect;
    // The cut comes before the ratios are taken, so the whole source is squeezed into what remains
    // instead of losing its right or bottom part.
    r.right = std::min(r.right, width_);
    r.bottom = std::min(r.bottom, height_);
    if (r.empty() || r.left < 0 || r.top < 0) return;
    const int W = r.width(), H = r.height();
    if (W == source.width() && H == source.height()) {
        (void)Copy(source, r.left, r.top);
        return;
    }
    // The quotient is computed once, so every column uses the same rounding.
    const double qx = double(source.width()) / double(W);
    // Truncating the product picks the pixel: 4 source columns over 8 give 0, 0, 1, 1, 2, 2, 3, 3.
    // The min below keeps a product that rounds up from passing the last column or row.
    const double qy = double(source.height()) / double(H);
    std::vector<int> columns(static_cast<std::size_t>(W)), rows(static_cast<std::size_t>(H));
    for (int j = 0; j < W; ++j)
        columns[std::size_t(j)] = std::min(int(qx * j), source.width() - 1);
    for (int i = 0; i < H; ++i)
        rows[std::size_t(i)] = std::min(int(qy * i), source.height() - 1);
    sampleInto(*this, source, r, columns, rows);
}

void Surface::Rotate(const Surface& source, int destX, int destY, int sourceX, int sourceY,
                     double angle, std::uint32_t fill) {
    if (!is32() || !source.is32() || &source == this) return;
    // 10-bit fixed point: the source point lands on the destination point and
    // every destination pixel looks up where it came from.
    const std::int64_t s = std::int64_t(std::sin(angle) * 1024.0);
    // Truncation leaves whole 1024ths: at 45 degrees both sine and cosine become 724.
    const std::int64_t c = std::int64_t(std::cos(angle) * 1024.0);
    const std::int64_t sw = source.width(), sh = source.height();
    for (int py = 0; py < height_; ++py) {
        std::uint32_t* out = row32(py);
        const std::int64_t dy = std::int64_t(py) - destY;
        // u and v are the source position, times 1024, for column 0 of this row. One pixel to the
        // right adds c to u and s to v, and these integer steps add no rounding error across the
        // row.
        std::int64_t u = std::int64_t(sourceX) * 1024 - s * dy + c * (0 - std::int64_t(destX));
        std::int64_t v = std::int64_t(sourceY) * 1024 + c * dy + s * (0 - std::int64_t(destX));
        for (int px = 0; px < width_; ++px, u += c, v += s) {
            // Tested before the shift, so only the upper limits remain to be checked below.
            if (u < 0 || v < 0) {
                out[px] = fill;
                continue;
            }
            const std::int64_t ux = u >> 10, vy = v >> 10;
            out[px] = (ux < sw && vy < sh) ? source.row32(int(vy))[ux] : fill;
        }
    }
}

} // namespace quilla
