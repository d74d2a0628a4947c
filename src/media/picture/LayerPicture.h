#pragma once

#include "media/picture/PngCodec.h"

#include <string_view>

namespace quilla {

class Layer;
class LayerList;
class PictureLoader;
class ResourceSource;

// Loads a PNG into the layer's drawn surface, from archive slot `slot`. On
// success the layer blends when the alpha is kept, shows the whole surface
// centred on the screen and its area is invalidated. False when the layer is
// not in the list, has no surface, or the picture cannot be loaded (the
// surface is then blank where the entry is missing).
[[nodiscard]] bool LoadPicture(LayerList& list, Layer& layer, PictureLoader& loader, int slot,
                               std::string_view name, AlphaMode alpha);
// The same from an open source; a missing entry leaves a blank 800 x 600
// surface.
[[nodiscard]] bool LoadPictureFrom(LayerList& list, Layer& layer, PictureLoader& loader,
                                   ResourceSource& source, std::string_view name, AlphaMode alpha);

} // namespace quilla
