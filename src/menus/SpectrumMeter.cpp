/*
 * Turns a block of 16-bit samples into bar heights and slower peak marks, one pair per frequency
 * band. The constructor prepares the window table, band limits, buffers and FFTW plan once; each
 * Update windows the samples, runs the plan, packs the result and moves the bands. If a buffer
 * cannot be allocated, plan_ stays null and Update returns false.
 */
#include "menus/SpectrumMeter.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quilla {

namespace {
constexpr int kRatio = 5;
} // namespace

double SpectrumMeter::window(int i) {
    // Half a sine over the block, scaled so that a full-scale 16-bit tone
    // sits near the top of the range.
    return std::sin((i + 0.5) * std::numbers::pi / kSamples) * std::ldexp(1.0, -25);
}

// Edges are spaced evenly in the exponent, which rises from 1/5 to 1. Band 0 starts at 4096^0.2,
// about 5.28, and ends at about 7.25, so it covers positions 5 and 6.
void SpectrumMeter::bandLimits(int band, int& lo, int& hi) {
    const double r = kRatio;
    const auto edge = [&](int b) {
        return static_cast<int>(
            std::floor(std::pow(double(kSamples), 1.0 / r + ((r - 1.0) / r) * b / kBands)));
    };
    lo = edge(band);
    hi = std::min(kSamples, edge(band + 1));
    // Keeps at least one position in a band whose two edges round down to the same value.
    if (hi == lo) hi = lo + 1;
}

int SpectrumMeter::targetHeight(double m) {
    double level = kFloorDb;
    // A zero or non-finite magnitude stays at the floor, since its logarithm would be unusable.
    if (m > 0.0 && std::isfinite(m)) level = std::clamp(10.0 * std::log10(m * m), kFloorDb, 0.0);
    // Maps -50 dB to 0 rows, -25 dB to 37 and 0 dB to 74.
    return static_cast<int>(std::floor(kMaxHeight + (double(kMaxHeight) / 50.0) * level));
}

SpectrumMeter::SpectrumMeter() {
    for (int i = 0; i < kSamples / 2; ++i)
        window_[std::size_t(i)] = window(i);
    for (int b = 0; b < kBands; ++b)
        bandLimits(b, bands_[std::size_t(b)].lo, bands_[std::size_t(b)].hi);
    in_ = fftw_alloc_real(kSamples);
    out_ = fftw_alloc_complex(kSamples / 2 + 1);
    packed_ = fftw_alloc_real(kSamples);
    if (!in_ || !out_ || !packed_) return;
    std::fill(packed_, packed_ + kSamples, 0.0);
    plan_ = fftw_plan_dft_r2c_1d(kSamples, in_, static_cast<fftw_complex*>(out_), FFTW_ESTIMATE);
}

SpectrumMeter::~SpectrumMeter() {
    if (plan_) fftw_destroy_plan(static_cast<fftw_plan>(plan_));
    fftw_free(in_);
    fftw_free(out_);
    fftw_free(packed_);
}

std::span<const double> SpectrumMeter::transform() const {
    if (!packed_) return {};
    return {packed_, std::size_t(kSamples)};
}

bool SpectrumMeter::Update(std::span<const std::int16_t> samples, std::uint32_t elapsedTicks) {
    if (!plan_ || samples.size() < std::size_t(kSamples)) return false;
    constexpr int half = kSamples / 2;
    // The half sine is symmetric, so the second half reads the table backwards: sample 2048 takes
    // entry 2047, sample 4095 entry 0.
    for (int i = 0; i < half; ++i) {
        in_[i] = window_[std::size_t(i)] * samples[std::size_t(i)];
        in_[i + half] = samples[std::size_t(i + half)] * window_[std::size_t(half - 1 - i)];
    }
    fftw_execute(static_cast<fftw_plan>(plan_));
    // FFTW gives terms 0 .. n/2 as complex values; the meter reads them
    // packed as real values.
    const fftw_complex* out = static_cast<const fftw_complex*>(out_);
    // Terms 0 and n/2 of a real signal have no imaginary part, so they share the first two places.
    packed_[0] = out[0][0];
    packed_[1] = out[half][0];
    for (int k = 1; k < half; ++k) {
        packed_[2 * k] = out[k][0];
        packed_[2 * k + 1] = out[k][1];
    }
    // The lowest terms are the signal's offset, not its music.
    std::fill(packed_, packed_ + 4, 0.0);

    // The cap keeps the value positive as an int and the subtractions below within range.
    const int e = static_cast<int>(std::min<std::uint32_t>(elapsedTicks, 1u << 20));
    for (Band& band : bands_) {
        double m = 0.0;
        for (int i = band.lo; i < band.hi && i < kSamples; ++i)
            m = std::max(m, std::fabs(packed_[i]));
        const int t = targetHeight(m);
        band.bar -= e;
        band.hold -= e;
        // Once the hold runs out, the peak drops by the whole elapsed time, even if part of it was
        // still held.
        if (band.hold < 1) {
            band.hold = 0;
            band.peak -= e;
        }
        band.bar = std::max(band.bar, 0);
        band.bar = std::max(band.bar, t);
        band.bar = std::min(band.bar, kMaxHeight);
        // This also lifts a peak that fell below zero, as the bar is at least 0 here.
        if (band.peak < band.bar) {
            band.peak = band.bar;
            band.hold = kPeakHold;
        }
    }
    return true;
}

} // namespace quilla
