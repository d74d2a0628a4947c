#pragma once

#include "media/layer/Layer.h"
#include "media/surface/Surface.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quilla {

class LayerList;
class PictureSource;

// Full-screen pictures shown above the message window: loaded by name from
// the background archive, kept until released, at most one on screen.
class Cutins {
  public:
    static constexpr int kDepth = 980100;

    Cutins(LayerList& layers, PictureSource* source);
    ~Cutins();
    Cutins(const Cutins&) = delete;
    Cutins& operator=(const Cutins&) = delete;

    // Loads `name`; a picture that cannot be loaded leaves any stored one
    // of that name alone. False when it cannot be loaded.
    bool load(std::string_view name);
    // Shows `name` (loading it first when needed); an empty name hides the
    // shown picture.
    void present(std::string_view name);
    void release(std::string_view name);
    void releaseAll();
    const std::string& shown() const { return shown_; }
    bool stored(std::string_view name) const { return pictures_.contains(std::string(name)); }

  private:
    void hide();

    LayerList& layers_;
    PictureSource* source_;
    Layer layer_;
    std::map<std::string, std::unique_ptr<Surface>, std::less<>> pictures_;
    std::string shown_;
};

} // namespace quilla
