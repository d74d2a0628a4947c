#pragma once

#include "media/layer/DirtyRegion.h"
#include "media/layer/Layer.h"
#include "media/layer/LayerList.h"
#include "media/surface/Surface.h"
#include "media/widget/Widget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace quilla::test {

// A solid 32-bit picture of one colour (0x00BBGGRR) at alpha 255.
inline std::unique_ptr<Surface> solidPicture(int width, int height, std::uint32_t colour) {
    auto s = std::make_unique<Surface>();
    EXPECT_TRUE(s->Create(width, height, 32));
    s->FillRect(colour, 255);
    return s;
}

// One layer with its own 200 x 100 surface, placed away from the origin so
// that tests see whether positions are taken relative to it.
struct WidgetStage {
    static constexpr int kLayerX = 30;
    static constexpr int kLayerY = 40;

    DirtyRegion region;
    LayerList layers{&region};
    Layer layer;

    WidgetStage() {
        auto surface = std::make_unique<Surface>();
        EXPECT_TRUE(surface->Create(200, 100, 32));
        layer.setOwnedSurface(std::move(surface));
        EXPECT_TRUE(layers.Add(layer));
        layers.SetShown(layer, true);
        layers.SetSourceRect(layer);
        layers.SetPosition(layer, kLayerX, kLayerY);
        region.Clear();
    }
    Surface& target() { return *layer.drawnSurface(); }
    // The stored pixel of the layer's surface, 0xAARRGGBB.
    std::uint32_t pixel(int x, int y) { return target().GetPixelRaw(x, y); }
};

} // namespace quilla::test
