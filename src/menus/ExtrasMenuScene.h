/*
 * Declares a fading menu for one route, built from three widget buttons over a background. Widget
 * clicks and the base scene's Escape handling both end in onButtonClicked(), which tells the
 * buttons apart by name, "Exit" being the way back. The choice held in action_ also decides how
 * long the scene may rest.
 */
#pragma once

#include "media/widget/Widget.h"
#include "media/widget/WidgetGroup.h"
#include "media/widget/WidgetListener.h"
#include "menus/FadingMenuScene.h"

#include <array>

namespace quilla {

// One route's extras menu: its picture gallery, its event replay, and the way
// back to the selection screen.
class ExtrasMenuScene final : public FadingMenuScene, private WidgetListener {
  public:
    static constexpr std::string_view kButtonSheet = "exmSelect.png";
    // In route number order, the same as the routes of ExtrasTables: position 3 is Lirra.
    static constexpr std::array<std::string_view, 5> kBackgrounds = {
        "exmOru.png", "exmTolmae.png", "exmSawenn.png", "exmLirra.png", "exmPrologue.png"};
    static constexpr Rect kGalleryArea = {0, 65, 340, 134};
    static constexpr Rect kEventArea = {0, 155, 340, 228};

    enum class Action { None, Gallery, Events, Back };

    ExtrasMenuScene(Engine& engine, int route);
    ~ExtrasMenuScene() override;

    void onMouse(int x, int y, ButtonState state, MouseMotion motion) override;
    void onButtonClicked(std::string_view name) override;
    WidgetGroup* widgets() override { return &group_; }
    std::string_view typeName() const override { return "extrasMenu"; }

    int route() const { return route_; }
    Action action() const { return action_; }

  private:
    struct Button {
        Widget widget;
        Surface picture;
    };

    void Clicked(std::string_view name) override { onButtonClicked(name); }
    void back() override { onButtonClicked("Exit"); }
    void step() override;
    // With no action held only input can change the menu. Once one is set the scene asks for a
    // rest of 1, so that step() runs again without waiting for the player.
    RestTicks interactiveRest() const override {
        return action_ == Action::None ? kRestUntilInput : 1;
    }

    int route_;
    Action action_ = Action::None;
    Surface background_;
    Surface work_;
    Layer backgroundLayer_;
    Layer workLayer_;
    WidgetGroup group_;
    std::array<Button, 3> buttons_;
};

} // namespace quilla
