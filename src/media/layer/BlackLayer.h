#pragma once

#include "media/layer/Layer.h"
#include "media/surface/Surface.h"

namespace quilla {

class LayerList;

// A black picture over the whole screen, for a scene to put beneath itself.
// The composer draws only what layers cover, so a scene that fades out over
// nothing would leave the last picture composed standing; over this layer it
// fades to black. It leaves the list when destroyed, with its scene.
class BlackLayer {
  public:
    // Puts the layer into `layers` at `z` (made on first use); false when
    // there is no list or no memory for the picture.
    bool show(LayerList* layers, int z);
    bool shown() const;

  private:
    Surface black_;
    Layer layer_;
};

} // namespace quilla
