/*
 * Converts volume percentages and pan positions to hundredths of a decibel through a table built
 * on first use, and those to linear gains for the mixing loops. Inputs beyond the range saturate.
 */
#include "media/sound/VolumeTable.h"

#include <array>
#include <cmath>

namespace quilla::volume {

namespace {

// The 101 values are computed once; truncation towards zero is part of the
// table's definition.
const std::array<int, 101>& table() {
    static const std::array<int, 101> values = [] {
        std::array<int, 101> v{};
        v[0] = kSilence;
        // Starts at 1 because the logarithm of 0 is not finite. For p = 50 the result -602.06
        // becomes -602.
        for (int p = 1; p <= 100; ++p)
            v[static_cast<std::size_t>(p)] =
                static_cast<int>(std::trunc(2000.0 * std::log10(p / 100.0)));
        return v;
    }();
    return values;
}

} // namespace

int centibels(int percent) {
    if (percent <= 0) return kSilence;
    if (percent >= 100) return 0;
    return table()[static_cast<std::size_t>(percent)];
}

int panUnits(int q) {
    if (q < -100) q = -100;
    if (q > 100) q = 100;
    if (q == 0) return 0;
    // q = 50 gives -602 and q = -50 gives 602.
    return q > 0 ? centibels(100 - q) : -centibels(100 + q);
}

std::int32_t gainQ16(int cb) {
    if (cb <= kSilence) return 0;
    if (cb >= 0) return 65536;
    // -602 gives 32770, about half of unity.
    return static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, cb / 2000.0)));
}

} // namespace quilla::volume
