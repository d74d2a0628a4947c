// One drawn transition step over the 800 x 600 screen per iteration, beside
// memcpy of the same bytes in the same run. A step must stay well inside one
// 10-ms clock tick.
#include "media/surface/Surface.h"
#include "stage/TransitionRunner.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using quilla::Surface;
using quilla::TransitionRunner;
using quilla::TransitionStep;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

Surface randomScreen(std::uint32_t seed) {
    Surface s;
    if (!s.Create(kWidth, kHeight, 32)) std::abort();
    std::mt19937 rng(seed);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            s.row32(y)[x] = rng();
    return s;
}

void setScreenCounters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_TransitionMemcpyAnchor(benchmark::State& state) {
    const Surface src = randomScreen(1);
    Surface dst = randomScreen(2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.sizeInBytes());
        benchmark::ClobberMemory();
    }
    setScreenCounters(state);
}
BENCHMARK(BM_TransitionMemcpyAnchor);

// Steps `method` with speed 10 (progress = clock) through progress 1 to
// `lastProgress`, starting over when it gets there, so every iteration draws.
void runSteps(benchmark::State& state, TransitionRunner& runner, int method,
              std::uint32_t lastProgress) {
    const Surface from = randomScreen(1);
    const Surface to = randomScreen(2);
    Surface out = randomScreen(3);
    std::uint32_t clock = lastProgress;
    for (auto _ : state) {
        if (clock == lastProgress) {
            clock = 0;
            if (!runner.start(method, 10, &from, &to, &out, 0, nullptr)) {
                state.SkipWithError("start refused");
                return;
            }
        }
        ++clock;
        if (runner.step(clock, clock, false) != TransitionStep::Drew) {
            state.SkipWithError("step did not draw");
            return;
        }
        benchmark::ClobberMemory();
    }
    runner.finish();
    setScreenCounters(state);
}

void BM_TransitionCrossFade(benchmark::State& state) {
    TransitionRunner runner;
    runSteps(state, runner, 0, 255);
}
BENCHMARK(BM_TransitionCrossFade);

void BM_TransitionRuleFade(benchmark::State& state) {
    TransitionRunner runner;
    // A diagonal gradient, so weights vary along every row.
    Surface rule;
    if (!rule.Create(kWidth, kHeight, 8)) std::abort();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            rule.row(y)[x] = std::uint8_t((x + y) / 6);
    if (!runner.setRule(rule)) std::abort();
    runSteps(state, runner, 1, 511);
}
BENCHMARK(BM_TransitionRuleFade);

} // namespace
