/*
 * Carries what the extras menus share: loading pictures, placing layers, fading in and out, and
 * scheduling the next scene. enter() and leave() are called repeatedly until they return true,
 * each working out fade_ from the menu stopwatch it reset on its first call. In between, update()
 * runs the derived scene's step() while the scene is interactive. An inert scene skips the fades
 * and shows only black.
 */
#include "menus/FadingMenuScene.h"

#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/SceneManager.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/layer/LayerList.h"
#include "media/picture/PictureLoader.h"
#include "platform/Events.h"

#include <algorithm>
#include <optional>
#include <string>

namespace quilla {

FadingMenuScene::FadingMenuScene(Engine& engine) : engine_(engine) {}

FadingMenuScene::~FadingMenuScene() = default;

// Stops at the target instead of passing it: from 100 towards 255 by 200 gives 255.
int FadingMenuScene::stepTowards(int current, int target, int amount) {
    if (current < target) return std::min(target, current + amount);
    if (current > target) return std::max(target, current - amount);
    return current;
}

bool FadingMenuScene::loadSystemPicture(Surface& into, std::string_view name, AlphaMode alpha) {
    if (!engine_.archives) return false;
    PictureLoader loader(engine_.archives, engine_.keys, engine_.decodedPictures);
    return loader.LoadFromSlot(into, static_cast<int>(ArchiveSlot::System), name, alpha);
}

bool FadingMenuScene::loadBackgroundPicture(Surface& into, std::string_view name) {
    if (!engine_.archives) return false;
    PictureLoader loader(engine_.archives, engine_.keys, engine_.decodedPictures);
    // The event pictures live in the first background archive; a game may
    // put more in the second.
    for (ArchiveSlot slot : {ArchiveSlot::Backgrounds, ArchiveSlot::Backgrounds2})
        if (loader.LoadFromSlot(into, static_cast<int>(slot), name, AlphaMode::Strip)) return true;
    return false;
}

// A fading layer is remembered by its address, so it must stay where it is for as long as
// applyFade() can run. The surface is set on the layer even when there is no layer list to show
// it.
void FadingMenuScene::showLayer(Layer& layer, Surface* surface, int z, int x, int y, bool fades) {
    layer.setMainSurface(surface);
    if (fades) fadedLayers_.push_back(&layer);
    LayerList* layers = engine_.layers;
    if (!layers) return;
    if (!layers->Contains(layer)) (void)layers->Add(layer);
    layers->SetZ(layer, z);
    layers->SetSurface(layer, surface);
    layers->SetPosition(layer, x, y);
    layers->SetOpacity(layer, fades ? fade_ : 255);
}

void FadingMenuScene::setOpacity(Layer& layer, int opacity) {
    if (engine_.layers && engine_.layers->Contains(layer))
        engine_.layers->SetOpacity(layer, std::clamp(opacity, 0, 255));
}

void FadingMenuScene::invalidate(Layer& layer, const Rect& rect) {
    if (engine_.layers && engine_.layers->Contains(layer)) engine_.layers->Invalidate(layer, rect);
}

bool FadingMenuScene::cut(Surface& to, const Surface& from, const Rect& rect) {
    if (!to.Create(rect.width(), rect.height(), 32)) return false;
    return to.Copy(from, rect, 0, 0);
}

std::uint32_t FadingMenuScene::menuTicks() const {
    // Without a clock the fades are over at once.
    return engine_.clock ? engine_.clock->stopwatch(Stopwatch::Menu) : 0xFFFFFFFFu;
}

std::uint32_t FadingMenuScene::ticksSinceLastStep() {
    const std::uint32_t now = menuTicks();
    // A stopwatch reset since the last step makes `now` the smaller value; the time since the
    // reset is then used, where a subtraction would wrap around to a huge number.
    const std::uint32_t elapsed = now >= lastStep_ ? now - lastStep_ : now;
    lastStep_ = now;
    return elapsed;
}

bool FadingMenuScene::nextPending() const {
    // Having no scene manager counts as pending, which lets scheduleNext() use engine_.scenes
    // without a check of its own.
    return !engine_.scenes || engine_.scenes->next();
}

bool FadingMenuScene::scheduleNext(std::unique_ptr<Scene> next) {
    if (!next || nextPending()) return false;
    return engine_.scenes->schedule(std::move(next));
}

void FadingMenuScene::applyFade() {
    for (Layer* layer : fadedLayers_)
        setOpacity(*layer, fade_);
}

bool FadingMenuScene::enter() {
    if (inert_) {
        if (!black_.shown()) (void)black_.show(engine_.layers, kBackgroundZ);
        return true;
    }
    if (!enterStarted_) {
        enterStarted_ = true;
        if (engine_.clock) engine_.clock->resetStopwatch(Stopwatch::Menu);
        lastStep_ = 0;
        fade_ = 0;
        applyFade();
        return false;
    }
    const std::uint32_t ticks = menuTicks();
    // The ticks are compared before they are multiplied, so a huge count cannot overflow. If
    // kFadeStep were 10, 25 ticks would give 250 and 26 the full 255.
    fade_ = ticks > 254 / kFadeStep ? 255 : static_cast<int>(ticks) * kFadeStep;
    applyFade();
    if (fade_ < 255) return false;
    entered_ = true;
    // Starts the step timing here, so that the first step() does not count the time spent fading
    // in.
    lastStep_ = menuTicks();
    onFadedIn();
    return true;
}

bool FadingMenuScene::leave() {
    if (inert_) return true;
    if (!leaveStarted_) {
        leaveStarted_ = true;
        leaving_ = true;
        (void)black_.show(engine_.layers, kBackgroundZ - 1);
        onLeaving();
        if (engine_.clock) engine_.clock->resetStopwatch(Stopwatch::Menu);
        return false;
    }
    const std::uint32_t ticks = menuTicks();
    // Mirrors the fade in without going below 0: with a step of 10, 25 ticks leave 5 and 26 give
    // 0.
    fade_ = ticks >= 255 / kFadeStep + 1 ? 0 : 255 - static_cast<int>(ticks) * kFadeStep;
    applyFade();
    return fade_ == 0;
}

bool FadingMenuScene::update() {
    // An inert scene keeps the program running until the player leaves it
    // through the window menu.
    if (interactive()) step();
    return true;
}

RestTicks FadingMenuScene::restTicks() const {
    if (inert_) return kRestUntilInput;
    // Fades follow the clock and not input, so while one runs the scene must not rest until the
    // player acts.
    return interactive() ? interactiveRest() : 1;
}

bool FadingMenuScene::onKeyDown(int key) {
    // Escape is ignored during the fades and in an inert scene.
    if (key == platform::vk::Escape && interactive()) back();
    return true;
}

void FadingMenuScene::leaveGame() {
    // Does not ask for interactive(), so an inert scene can be left this way too.
    if (!engine_.scenesFactory) return;
    (void)scheduleNext(engine_.scenesFactory->makeTitleMenu());
}

} // namespace quilla
