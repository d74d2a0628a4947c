// A full stage change from warm picture caches, beside a memcpy of the
// picture bytes it reads: the same stage again (the filtered background is
// reused) and a stage whose background changes (filtered every time).
#include "core/Engine.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "media/layer/DirtyRegion.h"
#include "media/layer/LayerList.h"
#include "save/SaveStateRecord.h"
#include "stage/PictureSource.h"
#include "stage/Stage.h"
#include "stage/StageHost.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace quilla;

namespace {

// Opaque backgrounds and foregrounds, stands with an alpha edge.
Surface picture(int width, int height, std::uint32_t seed, bool alphaEdge) {
    // A failed Create is not reported here. The loops below write through row32, so they rely on
    // the size being accepted.
    Surface s;
    (void)s.Create(width, height, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With alphaEdge, the outer 40 columns on both sides are fully transparent. Columns 40
            // to 79 ramp from 120 (40 * 3) to 237 (79 * 3), and the rest are 255, so stands and
            // foregrounds mix transparent, partial and opaque pixels.
            std::uint32_t alpha = 0xFF;
            if (alphaEdge)
                alpha = x < 40 || x >= width - 40 ? 0 : x < 80 ? std::uint32_t(x * 3) : 0xFF;
            // The seed product wraps modulo 2^32 to give each picture its own base colour. The
            // 24-bit mask keeps the sum from spilling into the alpha byte.
            s.row32(y)[x] = (alpha << 24) | ((seed * 2654435761u + x * 7 + y * 13) & 0xFFFFFFu);
        }
    return s;
}

class BenchSource final : public PictureSource {
  public:
    void add(PictureKind kind, const std::string& name, Surface s) {
        pictures_[{kind, name}] = std::move(s);
    }
    // Hands out a copy, so the stored picture survives repeated loads. An unknown kind and name
    // pair gives false.
    bool loadPicture(PictureKind kind, std::string_view name, AlphaMode, Surface& out) override {
        auto it = pictures_.find({kind, std::string(name)});
        return it != pictures_.end() && out.CopyFrom(it->second);
    }
    FileBytes readFile(PictureKind, std::string_view, std::size_t) override { return {}; }

  private:
    std::map<std::pair<PictureKind, std::string>, Surface> pictures_;
};

// Member order matters: layers takes the address of region, and stage is declared last so it is
// destroyed before the engine, source, record and host passed to its constructor.
struct FullStage {
    DirtyRegion region;
    LayerList layers{&region};
    Engine engine;
    BenchSource source;
    SaveStateRecord record;
    StageHost host;
    std::unique_ptr<Stage> stage;
    std::size_t pictureBytes = 0;

    FullStage() {
        // Set before the Stage is constructed from this engine.
        engine.layers = &layers;
        source.add(PictureKind::Background, "room.png", picture(800, 600, 1, false));
        source.add(PictureKind::Background, "hall.png", picture(800, 600, 4, false));
        source.add(PictureKind::Background, "front1.png", picture(800, 600, 2, true));
        source.add(PictureKind::Background, "front2.png", picture(800, 600, 3, true));
        for (int i = 0; i < 3; ++i)
            source.add(PictureKind::Standing, "girl" + std::to_string(i) + ".png",
                       picture(400, 600, 10 + i, true));
        source.add(PictureKind::System, "ov.png", picture(1, 600, 20, false));
        source.add(PictureKind::System, "sc.png", picture(1, 600, 21, false));
        // 5,760,000 bytes for one background and two foregrounds plus 2,880,000 for three stands
        // make 8,640,000. Only one background shows at a time, and the one-pixel-wide pictures are
        // left out.
        pictureBytes = 3 * 800 * 600 * 4 + 3 * 400 * 600 * 4;
        stage = std::make_unique<Stage>(engine, &source, record, host);
        stage->setOverlay("", "ov.png", "");
        stage->setScreen("", "sc.png", "");
        stage->setHsvFilter(0, 20, -10, 0, 0, 0);
        Stage::Stands stands{};
        for (int i = 0; i < 3; ++i)
            stands[static_cast<std::size_t>(i)] = {"girl" + std::to_string(i) + ".png",
                                                   200 + 200 * i, 0};
        // Runs in the constructor, outside the timed loop, so the first showing is not measured.
        stage->setStage("front1.png+front2.png", 0, 0, "room.png", 0, 0, stands);
    }
};

void BM_RebuildFullStage(benchmark::State& state) {
    FullStage s;
    for (auto _ : state) {
        s.stage->rebuildStage(StageShow::Immediate);
        // Empties the dirty region so that one rebuild's rectangles do not pile up into the next
        // iteration.
        s.region.Clear();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.pictureBytes));
}
BENCHMARK(BM_RebuildFullStage)->Unit(benchmark::kMillisecond);

// The background changes every time (both stay decoded in the cache), so
// its colour adjustment and filters run on every rebuild.
void BM_RebuildFullStageNewBackground(benchmark::State& state) {
    FullStage s;
    int i = 0;
    for (auto _ : state) {
        // The first pass has i = 1 and picks hall.png, which differs from the room.png set up by
        // FullStage, so even the first iteration changes the background.
        s.record.bgName = (++i & 1) ? "hall.png" : "room.png";
        s.stage->rebuildStage(StageShow::Immediate);
        s.region.Clear();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.pictureBytes));
}
BENCHMARK(BM_RebuildFullStageNewBackground)->Unit(benchmark::kMillisecond);

// Anchor: the same picture bytes moved by memcpy.
void BM_RebuildFullStageMemcpyAnchor(benchmark::State& state) {
    // Must stay equal to FullStage::pictureBytes, or the two throughput figures stop being
    // comparable.
    const std::size_t bytes = 3 * 800 * 600 * 4 + 3 * 400 * 600 * 4;
    // Both vectors are filled on construction, so their memory is already touched before timing
    // starts.
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RebuildFullStageMemcpyAnchor)->Unit(benchmark::kMillisecond);

} // namespace
