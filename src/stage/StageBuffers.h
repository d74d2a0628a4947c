#pragma once

#include "media/layer/Layer.h"
#include "media/surface/Surface.h"

#include <array>

namespace quilla {

class LayerList;

// The stage's three double-buffered display layer pairs: the main layer (the
// background window with the standing pictures painted onto it) and the two
// foreground layers. One buffer of each pair is on screen; a new stage is
// built into the other (the back buffers) and `flip` shows it.
class StageBuffers {
  public:
    enum class Pair { ForegroundA = 0, ForegroundB = 1, Main = 2 };

    static constexpr int kMainDepth = 10;
    static constexpr int kForegroundBDepth = 940000;
    static constexpr int kForegroundADepth = 940100;
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // Adds the six layers to `layers`: buffer 0 of each pair shown, buffer 1
    // hidden; the main surfaces 800 x 600, the foreground ones 1 x 1 and
    // without content until a foreground is drawn.
    explicit StageBuffers(LayerList& layers);
    ~StageBuffers();
    StageBuffers(const StageBuffers&) = delete;
    StageBuffers& operator=(const StageBuffers&) = delete;

    // The buffer on screen (0 or 1).
    int index() const { return index_; }
    Layer& layer(Pair pair, int buffer) { return entry(pair, buffer).layer; }
    Surface& surface(Pair pair, int buffer) { return entry(pair, buffer).surface; }
    Layer& frontLayer(Pair pair) { return layer(pair, index_); }
    Layer& backLayer(Pair pair) { return layer(pair, index_ ^ 1); }
    Surface& frontSurface(Pair pair) { return surface(pair, index_); }
    Surface& backSurface(Pair pair) { return surface(pair, index_ ^ 1); }

    // Hides the front buffer of every pair, shows the back one, and makes it
    // the front.
    void flip();

    LayerList& layers() { return layers_; }

  private:
    struct Buffer {
        Surface surface;
        Layer layer;
    };
    Buffer& entry(Pair pair, int buffer) {
        return buffers_[static_cast<std::size_t>(pair)][static_cast<std::size_t>(buffer & 1)];
    }

    LayerList& layers_;
    std::array<std::array<Buffer, 2>, 3> buffers_;
    int index_ = 0;
};

} // namespace quilla
