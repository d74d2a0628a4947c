#include "app/LoadLauncherScene.h"

#include "core/Engine.h"
#include "core/SceneManager.h"

#include <memory>

namespace quilla {

bool LoadLauncherScene::enter() {
    SceneManager* scenes = engine_.scenes;
    if (scenes && !scenes->overlay() && engine_.scenesFactory) {
        if (auto overlay = engine_.scenesFactory->makeTitleLoadOverlay())
            (void)scenes->openOverlay(std::move(overlay));
    }
    return true;
}

bool LoadLauncherScene::loadFromFile(const std::string& file) {
    chosen_ = file;
    return true;
}

bool LoadLauncherScene::update() {
    SceneManager* scenes = engine_.scenes;
    SceneFactory* factory = engine_.scenesFactory;
    if (!scenes || !factory || scenes->overlay() || scenes->next()) return true;
    if (chosen_) {
        const std::string file = std::move(*chosen_);
        chosen_.reset();
        // The game is entered and loaded here, so that a save that cannot be
        // loaded leads back to the title instead of into a broken game.
        std::unique_ptr<Scene> game = factory->makeGame();
        if (game && game->enter() && game->loadFromFile(file)) {
            (void)scenes->schedule(std::move(game));
            return true;
        }
    }
    (void)scenes->schedule(factory->makeTitleMenu());
    return true;
}

} // namespace quilla
