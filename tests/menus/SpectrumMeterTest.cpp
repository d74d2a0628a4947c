// The music room's spectrum against a direct Fourier sum of the same samples.
#include "menus/SpectrumMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using quilla::SpectrumMeter;

namespace {

// Checks SpectrumMeter by working out the same numbers in a slow, plain way. The helpers form a
// chain: tone makes 16-bit samples, directPacked windows them and sums the Fourier terms one by
// one, and expectedHeights turns that spectrum into rows, which the first test compares with the
// meter's bars. The other tests pin the band limits, the fall of bars and peaks over ticks, and
// the refusal of short input. A meter keeps its heights between Update calls, so its earlier input
// affects what it shows.
constexpr int N = 4096;

// The windowed block: a half sine over all 4096 positions, scaled by 2^-25.
std::vector<double> windowed(const std::vector<std::int16_t>& s) {
    std::vector<double> x(N);
    // Reads s[0] to s[4095] unchecked, so the caller must pass at least N samples. The half step
    // keeps the window symmetric: positions 0 and 4095 get the same small weight.
    for (int j = 0; j < N; ++j)
        x[j] = s[j] * std::sin((j + 0.5) * std::numbers::pi / N) / 33554432.0;
    return x;
}

// The packed spectrum by the direct sum: [0] zero frequency, [1] half the
// rate, [2k], [2k+1] term k; the first four values zeroed.
std::vector<double> directPacked(const std::vector<std::int16_t>& s) {
    const std::vector<double> x = windowed(s);
    std::vector<double> c(N), sn(N);
    for (int i = 0; i < N; ++i) {
        c[i] = std::cos(2 * std::numbers::pi * i / N);
        sn[i] = std::sin(2 * std::numbers::pi * i / N);
    }
    std::vector<double> packed(N);
    for (int k = 0; k <= N / 2; ++k) {
        double re = 0, im = 0;
        for (int j = 0; j < N; ++j) {
            // Whole turns drop out of the angle, so the remainder picks the table entry: j = 2000,
            // k = 3 gives 6000, entry 1904.
            const int t = int((std::int64_t(j) * k) % N);
            re += x[j] * c[t];
            im -= x[j] * sn[t];
        }
        // For real input, terms 0 and N / 2 have no imaginary part. Each fits one slot, and the
        // whole spectrum fits N values.
        if (k == 0)
            packed[0] = re;
        else if (k == N / 2)
            packed[1] = re;
        else {
            packed[2 * k] = re;
            packed[2 * k + 1] = im;
        }
    }
    std::fill(packed.begin(), packed.begin() + 4, 0.0);
    return packed;
}

// The heights the 21 bands aim at for a packed spectrum.
std::vector<int> expectedHeights(const std::vector<double>& packed) {
    std::vector<int> heights;
    for (int b = 0; b < 21; ++b) {
        // Limits are evenly spaced in the exponent, so each is about 1.37 times the one before.
        // Band 0 runs from floor(4096^0.2) = 5 up to, but not including, 7. They index packed
        // values, not terms: entry 201 is the imaginary part of term 100.
        const int lo = int(std::floor(std::pow(4096.0, 0.2 + 0.8 * b / 21.0)));
        int hi = std::min(4096, int(std::floor(std::pow(4096.0, 0.2 + 0.8 * (b + 1) / 21.0))));
        if (hi == lo) hi = lo + 1;
        double m = 0;
        for (int i = lo; i < hi; ++i)
            m = std::max(m, std::fabs(packed[i]));
        // Decibels relative to 1.0; silence goes straight to the floor, so log10 never sees zero.
        // m = 0.1 gives -20, and 74 - 1.48 * 20 = 44.4 becomes row 44.
        double level = m > 0 ? 10 * std::log10(m * m) : -50;
        level = std::clamp(level, -50.0, 0.0);
        heights.push_back(int(std::floor(74 + 74.0 / 50.0 * level)));
    }
    return heights;
}

// A whole number of cycles lands on a Fourier term; 250.5 falls between two. The amplitude must
// fit 16 bits, as the cast does not clamp.
std::vector<std::int16_t> tone(double cycles, double amplitude) {
    std::vector<std::int16_t> s(N);
    for (int j = 0; j < N; ++j)
        s[j] =
            std::int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * cycles * j / N)));
    return s;
}

std::vector<int> bars(const SpectrumMeter& meter) {
    std::vector<int> out;
    for (const auto& b : meter.bands())
        out.push_back(b.bar);
    return out;
}

TEST(SpectrumMeter, BarsMatchADirectFourierSum) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples;
    };
    std::vector<std::int16_t> mixture(N);
    const auto low = tone(37.3, 9000), high = tone(611.0, 300);
    for (int j = 0; j < N; ++j)
        mixture[j] = std::int16_t(low[j] + high[j]);
    const Case cases[] = {
        {"silence", std::vector<std::int16_t>(N, 0)},
        {"a loud tone", tone(100.0, 32000)},
        {"a quiet tone between bins", tone(250.5, 40)},
        {"two tones", mixture},
    };
    for (const Case& c : cases) {
        // Bars left from the case before would fall only a row a tick and miss the new target.
        SpectrumMeter meter;
        ASSERT_TRUE(meter.Update(c.samples, 1)) << c.name;
        const std::vector<double> packed = directPacked(c.samples);
        const auto got = meter.transform();
        ASSERT_EQ(got.size(), std::size_t(N));
        // Starting above zero keeps the tolerance below from vanishing for silence.
        double scale = 1e-9;
        for (double v : packed)
            scale = std::max(scale, std::fabs(v));
        for (int i = 0; i < N; ++i)
            ASSERT_NEAR(got[i], packed[i], scale * 1e-9) << c.name << " at " << i;
        EXPECT_EQ(bars(meter), expectedHeights(packed)) << c.name;
    }
    // The cases tell the bands apart: silence is flat, a loud tone fills its
    // band and not the others.
    SpectrumMeter meter;
    ASSERT_TRUE(meter.Update(tone(100.0, 32000), 1));
    const auto loud = bars(meter);
    // The tone reaches about 1.24 in the packed spectrum, so the clamp at 0 dB holds its bar at
    // 74.
    EXPECT_EQ(*std::max_element(loud.begin(), loud.end()), 74);
    EXPECT_LT(*std::min_element(loud.begin(), loud.end()), 40);
}

TEST(SpectrumMeter, BandsCoverTheSpectrumFromFiveToTheEnd) {
    int lo = 0, hi = 0;
    SpectrumMeter::bandLimits(0, lo, hi);
    EXPECT_EQ(lo, 5);
    SpectrumMeter::bandLimits(20, lo, hi);
    EXPECT_EQ(hi, 4096);
    for (int b = 0; b < 21; ++b) {
        SpectrumMeter::bandLimits(b, lo, hi);
        EXPECT_LT(lo, hi) << b;
    }
    // Both ends clamp: 1e9 would be +180 dB, and 1e-9 is -180 dB against a floor of -50.
    EXPECT_EQ(SpectrumMeter::targetHeight(0.0), 0);
    EXPECT_EQ(SpectrumMeter::targetHeight(1.0), 74);
    EXPECT_EQ(SpectrumMeter::targetHeight(1e9), 74);
    EXPECT_EQ(SpectrumMeter::targetHeight(1e-9), 0);
}

TEST(SpectrumMeter, PeaksHoldThirtyTicksThenFallARowATick) {
    SpectrumMeter meter;
    ASSERT_TRUE(meter.Update(tone(100.0, 32000), 1));
    // Taken once and read after every later Update, so bands() must give a live view and not a
    // copy.
    const auto& bands = meter.bands();
    const auto top = std::max_element(bands.begin(), bands.end(),
                                      [](const auto& a, const auto& b) { return a.bar < b.bar; });
    const std::size_t band = std::size_t(top - bands.begin());
    const int height = bands[band].bar;
    ASSERT_EQ(height, 74);
    EXPECT_EQ(bands[band].peak, height);
    const std::vector<std::int16_t> silence(N, 0);
    // The loud update starts the hold. Ticks 1 to 29 leave the peak at 74, tick 30 shows 73 and
    // tick 40 shows 63, while the bar is already down to 34.
    for (int tick = 1; tick <= 40; ++tick) {
        ASSERT_TRUE(meter.Update(silence, 1));
        // The bar falls one row a tick at once.
        EXPECT_EQ(bands[band].bar, height - tick) << tick;
        // The peak stays while its hold lasts, then falls one row a tick.
        EXPECT_EQ(bands[band].peak, tick < 30 ? height : height - (tick - 29)) << tick;
    }
    // Several ticks at once move as far.
    ASSERT_TRUE(meter.Update(silence, 10));
    // Now 50 silent ticks in all: the bar is at 74 - 50 = 24, the peak at 74 - (50 - 29) = 53.
    EXPECT_EQ(bands[band].bar, height - 50);
    EXPECT_EQ(bands[band].peak, height - 21);
}

// 100 samples fall short of the 4096 block, so Update returns false and the bars keep their
// initial zero.
TEST(SpectrumMeter, TooFewSamplesChangeNothing) {
    SpectrumMeter meter;
    const std::vector<std::int16_t> few(100, 1000);
    EXPECT_FALSE(meter.Update(few, 1));
    for (const auto& b : meter.bands())
        EXPECT_EQ(b.bar, 0);
}

} // namespace
