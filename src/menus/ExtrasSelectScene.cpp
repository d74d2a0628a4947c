/*
 * Shows six picture tiles that brighten under the pointer and lead to the music room or a route's
 * extras menu. Mouse moves only set each tile's target opacity; step() then moves the shown
 * opacity towards it, and interactiveRest() keeps updates coming until both agree. Clicks go
 * through choose(), which schedules at most one next scene.
 */
#include "menus/ExtrasSelectScene.h"

#include "core/Engine.h"
#include "menus/ExtrasMenuScene.h"
#include "menus/MusicRoomScene.h"

#include <algorithm>

namespace quilla {

namespace {
// The corner that leads back to the title (no button is drawn there).
constexpr int kCornerLeft = 720;
constexpr int kCornerTop = 551;
} // namespace

ExtrasSelectScene::ExtrasSelectScene(Engine& engine) : FadingMenuScene(engine) {
    if (!loadSystemPicture(background_, kBackground, AlphaMode::Strip)) return;
    Surface buttons;
    if (!loadSystemPicture(buttons, kButtons, AlphaMode::Keep)) return;
    for (std::size_t i = 0; i < kTiles.size(); ++i)
        if (!cut(tiles_[i].picture, buttons, kTiles[i].area)) return;
    // Reached only when both pictures have loaded and all tiles are cut; a failure returns
    // earlier, before any layer is shown.
    makeActive();
    showLayer(backgroundLayer_, &background_, kBackgroundZ);
    // The final false keeps the tiles out of the base class's faded layers, which would give them
    // the scene's plain fade instead of their own opacity.
    for (std::size_t i = 0; i < kTiles.size(); ++i)
        showLayer(tiles_[i].layer, &tiles_[i].picture, kWorkZ, kTiles[i].area.left,
                  kTiles[i].area.top, false);
    // showLayer() leaves a layer that does not fade at 255, so the tiles must be brought down to
    // their starting opacity of 0 here.
    applyFade();
}

ExtrasSelectScene::~ExtrasSelectScene() = default;

// The two opacities multiply: a tile at 100 under a fade of 128 is drawn at 100 * 128 / 255 = 50.
void ExtrasSelectScene::applyFade() {
    FadingMenuScene::applyFade();
    // The tiles show their own opacity under the scene's fade.
    for (Tile& t : tiles_)
        setOpacity(t.layer, t.opacity * fade() / 255);
}

void ExtrasSelectScene::step() {
    // The cap comes before the cast and the product, so a huge tick count cannot overflow the int.
    const int amount =
        static_cast<int>(std::min<std::uint32_t>(ticksSinceLastStep(), 255)) * kFadeStep;
    for (Tile& t : tiles_) {
        const int next = stepTowards(t.opacity, t.target, amount);
        if (next == t.opacity) continue;
        t.opacity = next;
        setOpacity(t.layer, t.opacity);
    }
}

RestTicks ExtrasSelectScene::interactiveRest() const {
    for (const Tile& t : tiles_)
        if (t.opacity != t.target) return 1;
    return kRestUntilInput;
}

void ExtrasSelectScene::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    if (!interactive()) return;
    if (motion == MouseMotion::Move) {
        for (std::size_t i = 0; i < kTiles.size(); ++i)
            tiles_[i].target = kTiles[i].area.contains(x, y) ? kLitOpacity : kDimOpacity;
        return;
    }
    if (state == ButtonState::Pressed || state == ButtonState::DoubleClick) choose(x, y);
}

void ExtrasSelectScene::back() {
    if (!nextPending() && engine_.scenesFactory)
        (void)scheduleNext(engine_.scenesFactory->makeTitleMenu());
}

void ExtrasSelectScene::choose(int x, int y) {
    // A scene already scheduled wins; further clicks are dropped.
    if (nextPending()) return;
    if (x > kCornerLeft && y > kCornerTop) {
        back();
        return;
    }
    // The tile areas do not overlap, so the first match is the only one.
    for (const TileSpec& tile : kTiles) {
        if (!tile.area.contains(x, y)) continue;
        if (tile.route < 0)
            (void)scheduleNext(std::make_unique<MusicRoomScene>(engine_));
        else
            (void)scheduleNext(std::make_unique<ExtrasMenuScene>(engine_, tile.route));
        return;
    }
}

} // namespace quilla
