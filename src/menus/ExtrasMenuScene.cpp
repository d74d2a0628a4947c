/*
 * Offers a route's gallery, event replay and way back as three widgets in one group. A click only
 * records an action; step() later builds the matching scene and schedules it, so no scene is
 * created inside the widget callback. Gallery and event list receive the route, the selection
 * screen does not.
 */
#include "menus/ExtrasMenuScene.h"

#include "core/Engine.h"
#include "menus/EventListScene.h"
#include "menus/ExtrasSelectScene.h"
#include "menus/GalleryPageScene.h"

#include <algorithm>

namespace quilla {

ExtrasMenuScene::ExtrasMenuScene(Engine& engine, int route)
    : FadingMenuScene(engine), route_(std::clamp(route, 0, 4)), group_(engine.platform) {
    // Needed only during construction, since cut() copies each button's pixels into a surface of
    // its own.
    Surface sheet;
    if (!loadSystemPicture(background_, kBackgrounds[std::size_t(route_)], AlphaMode::Strip))
        return;
    if (!loadSystemPicture(sheet, kButtonSheet, AlphaMode::Keep)) return;
    if (!work_.Create(kScreenWidth, kScreenHeight, 32)) return;
    struct Spec {
        std::string_view name;
        const Surface* from;
        Rect cutFrom;
        Rect placed;
    };
    // The rows run parallel to buttons_, so both need the same length and order. The exit piece
    // comes from the background, the other two from the sheet.
    const Spec specs[] = {{"CGViewer", &sheet, kGalleryArea, kGalleryArea},
                          {"Event", &sheet, kEventArea, kEventArea},
                          {"Exit", &background_, kExitArea, kExitArea}};
    // All pieces are cut before makeActive() and the first showLayer(), so a failure here leaves
    // no half-built menu on screen.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (!cut(buttons_[i].picture, *specs[i].from, specs[i].cutFrom)) return;
    makeActive();
    showLayer(backgroundLayer_, &background_, kBackgroundZ);
    showLayer(workLayer_, &work_, kWorkZ);
    group_.SetLayerList(engine_.layers);
    group_.SetListener(this);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        Button& b = buttons_[i];
        b.widget.SetOwner(engine_.layers, &workLayer_);
        b.widget.SetPictures(&b.picture, &b.picture, &b.picture);
        b.widget.SetName(specs[i].name);
        b.widget.SetHitArea(specs[i].placed);
        group_.Add(&b.widget);
        b.widget.Redraw();
    }
}

ExtrasMenuScene::~ExtrasMenuScene() {
    // The buttons are destroyed before group_, which is declared ahead of them, so the group lets
    // go of them here.
    group_.Unbind();
}

void ExtrasMenuScene::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    if (interactive())
        (void)group_.Mouse(x, y, state != ButtonState::None ? Press::Down : Press::Up);
}

void ExtrasMenuScene::onButtonClicked(std::string_view name) {
    // The first click wins: "Event" followed by "Exit" before the next step still opens the event
    // list.
    if (action_ != Action::None) return;
    if (name == "CGViewer")
        action_ = Action::Gallery;
    else if (name == "Event")
        action_ = Action::Events;
    else if (name == "Exit")
        action_ = Action::Back;
}

void ExtrasMenuScene::step() {
    if (action_ == Action::None || nextPending()) return;
    std::unique_ptr<Scene> next;
    switch (action_) {
    case Action::Gallery:
        next = std::make_unique<GalleryPageScene>(engine_, route_);
        break;
    case Action::Events:
        next = std::make_unique<EventListScene>(engine_, route_);
        break;
    case Action::Back:
        next = std::make_unique<ExtrasSelectScene>(engine_);
        break;
    case Action::None:
        break;
    }
    // After a success action_ keeps its value, which blocks further clicks while the scene leaves.
    // After a failure it returns to None and the buttons work again.
    if (!scheduleNext(std::move(next))) action_ = Action::None;
}

} // namespace quilla
