#pragma once

#include "core/Scene.h"

#include <string_view>

namespace quilla {

struct Engine;

// The title's "System": opens the configuration screen over an empty scene
// and returns to a new title menu once it closes.
class ConfigLauncherScene final : public Scene {
  public:
    explicit ConfigLauncherScene(Engine& engine) : engine_(engine) {}

    // Opens the configuration screen unless an overlay is already open.
    bool enter() override;
    bool update() override;
    bool leave() override { return true; }
    std::string_view typeName() const override { return "configLauncher"; }

  private:
    Engine& engine_;
};

} // namespace quilla
