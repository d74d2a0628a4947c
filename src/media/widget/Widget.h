#pragma once

#include "media/layer/LayerList.h"
#include "util/Rect.h"

#include <optional>
#include <string>
#include <string_view>

namespace quilla {

class Layer;
class Surface;
class WidgetGroup;

// The three pictures a widget can show. 0 is the state of a widget that has
// never been drawn or hit-tested.
enum class WidgetState : int { Initial = 0, Normal = 2, Hover = 3, Pressed = 4 };

// Whether a slider value change is reported to the widget's group.
enum class SliderNotify { Listener, Quiet };

// A named clickable rectangle on some layer, drawn with its normal, hover or
// pressed picture, optionally working as a horizontal slider with a knob.
// Widgets read no input themselves: a WidgetGroup hit-tests the pointer,
// changes their states and reports clicks by name. All pictures, the layer
// list and the owner layer are borrowed and must outlive the widget's use.
//
// Set-up order: SetOwner, SetPictures, SetName, SetHitArea, then the owner
// adds the widget to its group (which calls SetGroup).
class Widget {
  public:
    struct Point {
        int x = 0;
        int y = 0;
    };

    Widget() = default;
    // Leaves its group first, so that a group never holds a dead widget.
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // The layer list told about changed areas, and the layer whose drawn
    // surface carries the widget.
    virtual void SetOwner(LayerList* layers, Layer* owner);
    // Position and size on the owner layer (stored as a copy).
    virtual void SetHitArea(const Rect& area);
    // Draws the picture of the current state (or clears the hit area when
    // there is none) into the owner layer's drawn surface.
    virtual void Redraw();

    virtual void SetPictures(Surface* normal, Surface* hover, Surface* pressed);
    virtual void SetNormalPicture(Surface* picture) { normal_ = picture; }
    virtual void SetHoverPicture(Surface* picture) { hover_ = picture; }
    virtual void SetPressedPicture(Surface* picture) { pressed_ = picture; }
    virtual Surface* NormalPicture() const { return normal_; }
    virtual Surface* HoverPicture() const { return hover_; }
    virtual Surface* PressedPicture() const { return pressed_; }

    virtual void SetName(std::string_view name) { name_ = std::string(name); }
    virtual const std::string& Name() const { return name_; }

    // Points given to the widget are in picture coordinates and taken
    // relative to the owner layer. False for a latched or disabled widget or
    // one without a hit area.
    virtual bool HitTest(int x, int y) const;
    virtual bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled) { enabled_ = enabled; }
    virtual WidgetState State() const { return state_; }
    // Redraws when the state changes.
    virtual void SetState(WidgetState state);
    virtual const std::optional<Rect>& HitArea() const { return hitArea_; }
    virtual Layer* OwnerLayer() const { return owner_; }
    // Kept for the owner (keyboard navigation skips invisible widgets); the
    // widget itself draws regardless.
    virtual void SetVisible(bool visible) { visible_ = visible; }
    virtual bool IsVisible() const { return visible_; }
    // A latched widget shows its pressed picture and ignores the pointer.
    virtual void SetLatched(bool latched);
    virtual bool IsLatched() const { return latched_; }

    // --- slider ---
    virtual bool IsSlider() const { return slider_; }
    virtual void SetSlider(bool slider) { slider_ = slider; }
    virtual void SetKnobPictures(Surface* knob, Surface* pressedKnob);
    virtual int Value() const { return value_; }
    virtual void SetRange(int minimum, int maximum);
    // Clamps `value` to the range and moves the knob to match. Unless
    // `force`, a value equal to the current one does nothing.
    virtual void SetValue(int value, Force force = Force::No,
                          SliderNotify notify = SliderNotify::Listener);
    // Moves the knob so that its grab point follows `x`; returns the
    // resulting value.
    virtual int DragTo(int x);
    // The knob's left edge moves from start.x to end.x; start.y is its top.
    virtual void SetTrack(Point start, Point end);
    // True for an enabled slider with a knob picture when (x, y) lies in the
    // hit area on a knob pixel whose alpha is not 0.
    virtual bool KnobHit(int x, int y) const;
    // Redraws when the flag changes.
    virtual void SetKnobPressed(bool pressed);
    virtual void StepUp();
    virtual void StepDown();
    // Remembers where in the knob a drag starts.
    virtual void BeginDrag(int x, int y);

    // --- the group that reports slider values ---
    virtual void SetGroup(WidgetGroup* group) { group_ = group; }
    virtual void DetachListener() { group_ = nullptr; }
    WidgetGroup* Group() const { return group_; }

    int KnobX() const { return knobX_; }
    int KnobY() const { return knobY_; }
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }

  private:
    // Picture coordinates to the owner layer's: every point a widget is
    // given (hit tests, knob hits, drags) is taken relative to its layer, so
    // that a widget works the same wherever its layer is placed.
    void toOwner(int& x, int& y) const;
    Surface* choosePicture() const;
    void redrawKnob();
    void stepBy(int delta);

    bool enabled_ = true;
    bool latched_ = false;
    bool visible_ = true;
    LayerList* layers_ = nullptr;
    Layer* owner_ = nullptr;
    std::optional<Rect> hitArea_;
    Surface* normal_ = nullptr;
    Surface* hover_ = nullptr;
    Surface* pressed_ = nullptr;
    std::string name_;
    WidgetState state_ = WidgetState::Initial;
    WidgetGroup* group_ = nullptr;
    bool slider_ = false;
    bool knobPressed_ = false;
    Surface* knob_ = nullptr;
    Surface* knobPressedPicture_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = -1;
    Point trackStart_;
    Point trackEnd_;
    int knobX_ = 0;
    int knobY_ = 0;
    int grabX_ = 0;
    int grabY_ = 0;
};

} // namespace quilla
