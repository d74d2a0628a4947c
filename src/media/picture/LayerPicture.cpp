/*
 * Loads a picture into a layer's surface and makes the list show it. Both loaders reject a layer
 * outside the list or without a surface before touching any pixels, and only a successful decode
 * reaches showLoaded(), so a failure does not touch the blend, source rectangle or alignment.
 */
#include "media/picture/LayerPicture.h"

#include "media/archive/ResourceSource.h"
#include "media/layer/LayerList.h"
#include "media/picture/PictureLoader.h"

namespace quilla {

namespace {

void showLoaded(LayerList& list, Layer& layer, AlphaMode alpha) {
    list.SetBlend(layer, alpha == AlphaMode::Keep);
    list.SetSourceRect(layer);
    list.Align(layer, 0, Force::Yes);
    list.Invalidate(layer);
}

} // namespace

bool LoadPicture(LayerList& list, Layer& layer, PictureLoader& loader, int slot,
                 std::string_view name, AlphaMode alpha) {
    Surface* surface = layer.drawnSurface();
    if (!list.Contains(layer) || !surface) return false;
    if (!loader.LoadFromSlot(*surface, slot, name, alpha)) return false;
    showLoaded(list, layer, alpha);
    return true;
}

bool LoadPictureFrom(LayerList& list, Layer& layer, PictureLoader& loader, ResourceSource& source,
                     std::string_view name, AlphaMode alpha) {
    Surface* surface = layer.drawnSurface();
    if (!list.Contains(layer) || !surface) return false;
    if (!source.OpenEntry(name)) {
        PictureLoader::MakeBlank(*surface);
        return false;
    }
    const bool ok = loader.LoadFromSource(*surface, source, alpha);
    // Closed before the result is tested, so a failed decode releases the entry too.
    source.CloseEntry();
    if (!ok) return false;
    showLoaded(list, layer, alpha);
    return true;
}

} // namespace quilla
