/*
 * Opens the overlay on entering, then checks on each update whether it has gone. If none could be
 * opened, the first update already moves on to the title menu.
 */
#include "app/ConfigLauncherScene.h"

#include "core/Engine.h"
#include "core/SceneManager.h"

#include <memory>

namespace quilla {

bool ConfigLauncherScene::enter() {
    SceneManager* scenes = engine_.scenes;
    if (scenes && !scenes->overlay() && engine_.scenesFactory) {
        if (auto overlay = engine_.scenesFactory->makeConfigOverlay())
            (void)scenes->openOverlay(std::move(overlay));
    }
    return true;
}

bool ConfigLauncherScene::update() {
    SceneManager* scenes = engine_.scenes;
    // A scene already waiting in next() blocks this, so repeated updates do not schedule a second
    // title menu.
    if (scenes && engine_.scenesFactory && !scenes->overlay() && !scenes->next())
        (void)scenes->schedule(engine_.scenesFactory->makeTitleMenu());
    return true;
}

} // namespace quilla
