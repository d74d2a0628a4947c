#pragma once

#include "core/Scene.h"

#include <optional>
#include <string>
#include <string_view>

namespace quilla {

struct Engine;

// The title's "LoadGame": opens the load screen over an empty scene and,
// once it closes, starts the chosen saved game, or goes back to a new title
// menu when none was chosen or it could not be loaded.
class LoadLauncherScene final : public Scene {
  public:
    explicit LoadLauncherScene(Engine& engine) : engine_(engine) {}

    // Opens the load screen in its title-menu form unless an overlay is open.
    bool enter() override;
    bool update() override;
    // The load screen hands over the chosen save file here.
    bool loadFromFile(const std::string& file) override;
    std::string_view typeName() const override { return "loadLauncher"; }

    const std::optional<std::string>& chosenFile() const { return chosen_; }

  private:
    Engine& engine_;
    std::optional<std::string> chosen_;
};

} // namespace quilla
