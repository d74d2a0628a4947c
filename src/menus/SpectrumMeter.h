#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quilla {

// The music room's spectrum: 4096 16-bit samples are windowed, transformed
// by a real Fourier transform (FFTW, unnormalised, rearranged into the
// packed layout x[0] = zero frequency, x[1] = half the sampling rate,
// x[2k], x[2k + 1] = real and imaginary part of term k), and cut into 21
// bands on a logarithmic scale. Each band's loudest term gives a level
// between -50 and 0 dB and a bar of 0 to 74 rows; bars fall one row a tick
// and peaks stay 30 ticks before they fall too.
class SpectrumMeter {
  public:
    static constexpr int kSamples = 4096;
    static constexpr int kBands = 21;
    static constexpr int kBarsDrawn = 20;
    static constexpr int kMaxHeight = 74;
    static constexpr int kPeakHold = 30;
    static constexpr double kFloorDb = -50.0;

    struct Band {
        int lo = 0; // first position in the packed transform output
        int hi = 0; // one past the last
        int bar = 0;
        int peak = 0;
        int hold = 0;
    };

    SpectrumMeter();
    ~SpectrumMeter();
    SpectrumMeter(const SpectrumMeter&) = delete;
    SpectrumMeter& operator=(const SpectrumMeter&) = delete;

    // Runs the meter on `samples` (kSamples values, in ring order) after
    // `elapsedTicks` ticks since the previous run. False (nothing changed)
    // when the transform could not be set up or too few samples were given.
    bool Update(std::span<const std::int16_t> samples, std::uint32_t elapsedTicks);

    const std::array<Band, kBands>& bands() const { return bands_; }
    // The packed transform of the last run (kSamples values, x[0..3] zeroed).
    std::span<const double> transform() const;

    // The window value of position i (0 to 2047), and the band limits, as
    // the meter computes them.
    static double window(int i);
    static void bandLimits(int band, int& lo, int& hi);
    // A band's target height for its largest magnitude `m`.
    static int targetHeight(double m);

  private:
    double* in_ = nullptr; // kSamples real values
    void* out_ = nullptr;  // kSamples / 2 + 1 complex values
    void* plan_ = nullptr;
    double* packed_ = nullptr;
    std::array<double, kSamples / 2> window_{};
    std::array<Band, kBands> bands_{};
};

} // namespace quilla
