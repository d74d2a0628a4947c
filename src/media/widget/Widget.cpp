#include "media/widget/Widget.h"

#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "media/widget/WidgetGroup.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quilla {

namespace {

// Slider arithmetic is done in 64 bits so that no range or track width can
// overflow; the result is brought back into int.
int toInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace

Widget::~Widget() {
    if (group_) (void)group_->Remove(this);
}

void Widget::toOwner(int& x, int& y) const {
    if (owner_) {
        x -= owner_->x();
        y -= owner_->y();
    }
}

void Widget::SetOwner(LayerList* layers, Layer* owner) {
    layers_ = layers;
    owner_ = owner;
}

void Widget::SetHitArea(const Rect& area) {
    hitArea_ = area;
}

void Widget::SetPictures(Surface* normal, Surface* hover, Surface* pressed) {
    normal_ = normal;
    hover_ = hover;
    pressed_ = pressed;
}

Surface* Widget::choosePicture() const {
    if (latched_) {
        if (pressed_) return pressed_;
        if (hover_) return hover_;
        return normal_;
    }
    if (state_ == WidgetState::Hover && hover_) return hover_;
    if (state_ == WidgetState::Pressed && pressed_) return pressed_;
    return normal_;
}

void Widget::redrawKnob() {
    // The normal picture is the slider's canvas: the knob is drawn into it
    // afresh at its current place.
    if (!normal_) return;
    normal_->Clear();
    Surface* knob = knobPressed_ && knobPressedPicture_ ? knobPressedPicture_ : knob_;
    if (knob) (void)normal_->Copy(*knob, knobX_, knobY_);
}

void Widget::Redraw() {
    // A disabled widget never looks hovered or pressed, even when it was
    // disabled under the pointer.
    if (!latched_ && !IsEnabled() &&
        (state_ == WidgetState::Hover || state_ == WidgetState::Pressed))
        state_ = WidgetState::Normal;
    if (!owner_) return;
    Surface* picture = choosePicture();
    if (slider_) redrawKnob();
    Surface* target = owner_->drawnSurface();
    if (!target || !hitArea_) return;
    Rect changed;
    if (picture) {
        (void)target->Copy(*picture, hitArea_->left, hitArea_->top);
        changed = {hitArea_->left, hitArea_->top, hitArea_->left + picture->width(),
                   hitArea_->top + picture->height()};
    } else {
        // No picture for this state: the widget is invisible (its art is part
        // of whatever lies below the owner layer).
        target->FillClipped(*hitArea_, 0, 0);
        changed = *hitArea_;
    }
    if (layers_) layers_->Invalidate(*owner_, changed);
}

bool Widget::HitTest(int x, int y) const {
    if (latched_ || !IsEnabled() || !hitArea_) return false;
    toOwner(x, y);
    return hitArea_->contains(x, y);
}

void Widget::SetState(WidgetState state) {
    if (state == state_) return;
    state_ = state;
    Redraw();
}

void Widget::SetLatched(bool latched) {
    if (latched == latched_) return;
    latched_ = latched;
    Redraw();
}

void Widget::SetKnobPictures(Surface* knob, Surface* pressedKnob) {
    knob_ = knob;
    knobPressedPicture_ = pressedKnob;
}

void Widget::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void Widget::SetTrack(Point start, Point end) {
    trackStart_ = start;
    trackEnd_ = end;
    // The track's y is the knob's top; only x follows the value.
    knobY_ = start.y;
}

void Widget::SetValue(int value, Force force, SliderNotify notify) {
    if (force == Force::No && value == value_) return;
    // Clamped without std::clamp, which has no answer for minimum > maximum.
    if (value > maximum_) value = maximum_;
    if (value < minimum_) value = minimum_;
    value_ = value;
    // The minimum is not subtracted from the value here: the knob position is
    // a plain proportion of the value over the range's width.
    const std::int64_t range = std::int64_t(maximum_) - minimum_;
    const std::int64_t span = std::int64_t(trackEnd_.x) - trackStart_.x;
    knobX_ = toInt(trackStart_.x + (range != 0 ? span * value / range : 0));
    Redraw();
    if (notify == SliderNotify::Listener && group_) group_->NotifyValue(*this);
}

int Widget::DragTo(int x) {
    if (!hitArea_) return value_;
    int y = 0;
    toOwner(x, y);
    const std::int64_t span = std::max<std::int64_t>(0, std::int64_t(trackEnd_.x) - trackStart_.x);
    std::int64_t offset = std::int64_t(x) - hitArea_->left - grabX_;
    offset = std::clamp<std::int64_t>(offset, 0, span);
    const std::int64_t range = std::int64_t(maximum_) - minimum_;
    value_ = toInt(minimum_ + (span != 0 ? range * offset / span : 0));
    const int knobX = toInt(trackStart_.x + offset);
    if (knobX != knobX_) {
        knobX_ = knobX;
        Redraw();
        if (group_) group_->NotifyValue(*this);
    }
    return value_;
}

bool Widget::KnobHit(int x, int y) const {
    toOwner(x, y);
    if (!IsEnabled() || !slider_ || !knob_ || !hitArea_ || !hitArea_->contains(x, y)) return false;
    const int kx = x - hitArea_->left - knobX_;
    const int ky = y - hitArea_->top - knobY_;
    if (kx < 0 || ky < 0 || kx >= knob_->width() || ky >= knob_->height()) return false;
    // Only a 32-bit knob has an alpha channel; any other depth is opaque.
    if (!knob_->is32()) return knob_->valid();
    return (knob_->GetPixelRaw(kx, ky) >> 24) != 0;
}

void Widget::SetKnobPressed(bool pressed) {
    if (pressed == knobPressed_) return;
    knobPressed_ = pressed;
    if (slider_) Redraw();
}

void Widget::stepBy(int delta) {
    std::int64_t v = std::int64_t(value_) + delta;
    v = std::min<std::int64_t>(v, maximum_);
    v = std::max<std::int64_t>(v, minimum_);
    if (v != value_) SetValue(static_cast<int>(v));
}

void Widget::StepUp() {
    stepBy(toInt((std::int64_t(maximum_) - minimum_) / 10));
}

void Widget::StepDown() {
    stepBy(toInt((std::int64_t(maximum_) - minimum_) / -10));
}

void Widget::BeginDrag(int x, int y) {
    toOwner(x, y);
    const int left = hitArea_ ? hitArea_->left : 0;
    const int top = hitArea_ ? hitArea_->top : 0;
    grabX_ = x - left - knobX_;
    grabY_ = y - top - knobY_;
}

} // namespace quilla
