// Drawing primitives on one 800 x 600 frame per iteration, beside two anchors
// measured in the same run: memcpy of the same bytes (the memory bandwidth
// limit) and pixman's OVER on the same surfaces.
#include "media/layer/LayerList.h"
#include "media/surface/Surface.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

using quilla::Surface;

// At four bytes a pixel a frame is 800 x 600 x 4 = 1,920,000 bytes.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Random pixels, alpha included, so that no path can skip work by spotting
// fully opaque or fully transparent runs.
Surface randomFrame(int width, int height, std::uint32_t seed) {
    // The helper has no benchmark state to report a failure through, so a surface that cannot be
    // created ends the process.
    Surface s;
    if (!s.Create(width, height, 32)) std::abort();
    // The generator's sequence is fixed by the C++ standard, so a given seed yields the same
    // picture in every run and for every benchmark that uses it.
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = rng();
    return s;
}

// Counts destination pixels only, 480,000 per iteration, whatever the number of sources read. That
// puts all the benchmarks on one scale with the memcpy anchor.
void setFrameCounters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_Memcpy(benchmark::State& state) {
    const Surface src = randomFrame(kWidth, kHeight, 1);
    Surface dst = randomFrame(kWidth, kHeight, 2);
    for (auto _ : state) {
        // One copy of the whole buffer is valid because both surfaces were created with the same
        // size and depth.
        std::memcpy(dst.data(), src.data(), src.sizeInBytes());
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_Memcpy);

void BM_PixmanOver(benchmark::State& state) {
    Surface src = randomFrame(kWidth, kHeight, 1);
    Surface dst = randomFrame(kWidth, kHeight, 2);
    // The pixman images wrap the surfaces' own memory without copying it, so the surfaces must
    // outlive them. The stride is given in bytes.
    pixman_image_t* s = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kWidth, kHeight, reinterpret_cast<uint32_t*>(src.data()), src.pitch());
    pixman_image_t* d = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kWidth, kHeight, reinterpret_cast<uint32_t*>(dst.data()), dst.pitch());
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    setFrameCounters(state);
}
BENCHMARK(BM_PixmanOver);

void BM_AlphaBlit(benchmark::State& state) {
    const Surface src = randomFrame(kWidth, kHeight, 1);
    Surface dst = randomFrame(kWidth, kHeight, 2);
    for (auto _ : state) {
        // The destination is not restored between iterations, so each blend lands on the previous
        // result; restoring it would add a full copy to the timed work.
        dst.AlphaBlit(src, 0, 0);
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_AlphaBlit);

void BM_BlendWithOpacity(benchmark::State& state) {
    const Surface src = randomFrame(kWidth, kHeight, 1);
    // The seeds match those of BM_AlphaBlit, so a difference between the two figures comes from
    // the operation, not from the pixels.
    Surface dst = randomFrame(kWidth, kHeight, 2);
    for (auto _ : state) {
        dst.BlendWithOpacity(src, src.bounds(), 0, 0, 128);
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_BlendWithOpacity);

void BM_KeyedCopy(benchmark::State& state) {
    const Surface src = randomFrame(kWidth, kHeight, 1);
    Surface dst = randomFrame(kWidth, kHeight, 2);
    for (auto _ : state) {
        dst.KeyedCopy(src, src.bounds(), 0, 0, 255);
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_KeyedCopy);

// A full-screen redraw of six full-screen layers: two opaque copies and four
// alpha blends (two of them at partial opacity).
void BM_ComposeDirty(benchmark::State& state) {
    // Declared before the list, which is given its address, so that it is destroyed after the
    // list.
    quilla::DirtyRegion region;
    quilla::LayerList list(&region);
    Surface screen = randomFrame(kWidth, kHeight, 0);
    // All six pictures are in place before the next loop takes their addresses. Taking them while
    // the vector still grew would leave pointers into storage it had given up.
    std::vector<Surface> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(randomFrame(kWidth, kHeight, 10u + unsigned(i)));
    // Held by pointer so that a layer keeps its address while the vector grows; the list is handed
    // references to them.
    std::vector<std::unique_ptr<quilla::Layer>> layers;
    for (int i = 0; i < 6; ++i) {
        layers.push_back(std::make_unique<quilla::Layer>());
        quilla::Layer& layer = *layers.back();
        if (!list.Add(layer)) std::abort();
        list.SetSurface(layer, &pictures[std::size_t(i)]);
        // Layers 0 and 1 (z 10 and 11) are copied, 2 and 3 blended, and 4 and 5 (z 14 and 15)
        // blended at opacity 160.
        list.SetZ(layer, 10 + i);
        list.SetBlend(layer, i >= 2);
        if (i >= 4) list.SetOpacity(layer, 160);
    }
    for (auto _ : state) {
        // Needed in every iteration, because the region is cleared below; without it later rounds
        // would have nothing marked to redraw.
        list.MarkAllDirty();
        benchmark::DoNotOptimize(list.ComposeDirty(screen, quilla::AnimationLayers::Include,
                                                   quilla::SnapshotLayers::Skip));
        region.Clear();
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_ComposeDirty);

void BM_Stretch(benchmark::State& state) {
    // The source is 400 x 300, so each of its pixels covers four on the screen. The counters still
    // count the 800 x 600 destination.
    const Surface src = randomFrame(kWidth / 2, kHeight / 2, 1);
    Surface dst = randomFrame(kWidth, kHeight, 2);
    for (auto _ : state) {
        dst.Stretch(src, src.bounds(), dst.bounds());
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_Stretch);

void BM_AdjustHsv(benchmark::State& state) {
    Surface dst = randomFrame(kWidth, kHeight, 2);
    for (auto _ : state) {
        // The adjustment works in place, so only the first iteration starts from the raw random
        // frame.
        benchmark::DoNotOptimize(dst.AdjustHsv(0, -30, 5));
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_AdjustHsv);

// The stage's colour ramps: a one-pixel-wide, screen-high filter over a
// full-screen picture.
template <bool kOverlay> void rampFilterBench(benchmark::State& state) {
    const Surface filter = randomFrame(1, kHeight, 3);
    Surface dst = randomFrame(kWidth, kHeight, 2);
    for (auto _ : state) {
        // kOverlay is a compile-time constant, so choosing the filter adds no branch to the timed
        // loop.
        benchmark::DoNotOptimize(kOverlay ? dst.OverlayFilter(filter, -1)
                                          : dst.ScreenFilter(filter, -1));
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}

// A plain function gives the registration, and so the report, a readable name in place of a
// template instance.
void BM_OverlayFilter(benchmark::State& state) {
    rampFilterBench<true>(state);
}
BENCHMARK(BM_OverlayFilter);

void BM_ScreenFilter(benchmark::State& state) {
    rampFilterBench<false>(state);
}
BENCHMARK(BM_ScreenFilter);

} // namespace
