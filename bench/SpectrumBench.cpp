// The music room's meter: one update (window, transform, 21 bands) beside a
// plain copy of the same 4096 samples (the anchor). One update runs once a
// tick, so it must stay far under 10 ms.
#include "menus/SpectrumMeter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using quilla::SpectrumMeter;

std::vector<std::int16_t> samples() {
    std::vector<std::int16_t> s(SpectrumMeter::kSamples);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(9000 * std::sin(0.031 * double(i)) +
                                         3000 * std::sin(0.47 * double(i)));
    return s;
}

void BM_SpectrumUpdate(benchmark::State& state) {
    const auto input = samples();
    SpectrumMeter meter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(meter.Update(input, 1));
        benchmark::DoNotOptimize(meter.bands().data());
    }
}
BENCHMARK(BM_SpectrumUpdate);

void BM_SpectrumAnchorCopy(benchmark::State& state) {
    const auto input = samples();
    std::vector<std::int16_t> copy(input.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), input.data(), input.size() * sizeof(std::int16_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpectrumAnchorCopy);

} // namespace
