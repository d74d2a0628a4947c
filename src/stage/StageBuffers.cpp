#include "stage/StageBuffers.h"

#include "media/layer/LayerList.h"

namespace quilla {

StageBuffers::StageBuffers(LayerList& layers) : layers_(layers) {
    const struct {
        Pair pair;
        int depth;
    } pairs[] = {{Pair::ForegroundA, kForegroundADepth},
                 {Pair::ForegroundB, kForegroundBDepth},
                 {Pair::Main, kMainDepth}};
    for (const auto& p : pairs) {
        const bool main = p.pair == Pair::Main;
        for (int buffer = 0; buffer < 2; ++buffer) {
            Buffer& b = entry(p.pair, buffer);
            (void)(main ? b.surface.Create(kWidth, kHeight, 32) : b.surface.Create(1, 1, 32));
            // A foreground layer draws only once a foreground was put on it.
            b.layer.setEnabled(main);
            (void)layers_.Add(b.layer);
            layers_.SetZ(b.layer, p.depth);
            layers_.SetSurface(b.layer, &b.surface);
            // The main layer covers the screen: a plain copy is enough.
            layers_.SetBlend(b.layer, !main);
            layers_.SetShown(b.layer, buffer == 0);
        }
    }
}

// Each layer leaves the list by itself when it goes (and a list that went
// first has already let go of it).
StageBuffers::~StageBuffers() = default;

void StageBuffers::flip() {
    for (auto& pair : buffers_) {
        layers_.SetShown(pair[static_cast<std::size_t>(index_)].layer, false);
        layers_.SetShown(pair[static_cast<std::size_t>(index_ ^ 1)].layer, true);
    }
    index_ ^= 1;
}

} // namespace quilla
