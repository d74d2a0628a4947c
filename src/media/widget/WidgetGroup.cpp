#include "media/widget/WidgetGroup.h"

#include "media/layer/Layer.h"
#include "platform/Events.h"
#include "platform/Platform.h"

#include <algorithm>
#include <string>

namespace quilla {

WidgetGroup::~WidgetGroup() {
    // Widgets outlive their group only when their owner destroys the group
    // first; they must not call back into it then.
    for (Widget* w : widgets_)
        w->DetachListener();
}

void WidgetGroup::Add(Widget* widget, Placement placement) {
    if (!widget) return;
    if (Widget* old = FindByName(widget->Name())) (void)Remove(old);
    // The same object under a new name would otherwise appear twice.
    (void)Remove(widget);
    if (placement == Placement::Front)
        widgets_.insert(widgets_.begin(), widget);
    else
        widgets_.push_back(widget);
    widget->SetGroup(this);
    focus_ = kNoFocus;
    ++generation_;
}

bool WidgetGroup::Remove(Widget* widget) {
    if (!widget) return false;
    auto it = std::find(widgets_.begin(), widgets_.end(), widget);
    if (it == widgets_.end()) return false;
    widgets_.erase(it);
    if (captured_ == widget) captured_ = nullptr;
    widget->DetachListener();
    focus_ = kNoFocus;
    ++generation_;
    return true;
}

void WidgetGroup::RedrawAll() {
    for (Widget* w : widgets_)
        w->Redraw();
}

bool WidgetGroup::HitTestAny(int x, int y) const {
    return std::any_of(widgets_.begin(), widgets_.end(),
                       [x, y](const Widget* w) { return w->HitTest(x, y); });
}

void WidgetGroup::NotifyValue(const Widget& widget) {
    valueChanged(widget, widget.Value());
}

Widget* WidgetGroup::FindByName(std::string_view name) const {
    for (Widget* w : widgets_)
        if (w->Name() == name) return w;
    return nullptr;
}

void WidgetGroup::Unbind() {
    layers_ = nullptr;
    listener_ = nullptr;
    focus_ = kNoFocus;
    captured_ = nullptr;
}

Widget* WidgetGroup::Focus() const {
    if (focus_ < 0 || focus_ >= static_cast<int>(widgets_.size())) return nullptr;
    return widgets_[static_cast<std::size_t>(focus_)];
}

void WidgetGroup::entered(const Widget& w) {
    if (!listener_) return;
    const std::string name = w.Name();
    listener_->PointerEntered(name);
}

void WidgetGroup::left(const Widget& w) {
    if (!listener_) return;
    const std::string name = w.Name();
    listener_->PointerLeft(name);
}

void WidgetGroup::clicked(const Widget& w) {
    if (!listener_) return;
    const std::string name = w.Name();
    listener_->Clicked(name);
}

void WidgetGroup::valueChanged(const Widget& w, int value) {
    if (!listener_) return;
    const std::string name = w.Name();
    listener_->ValueChanged(name, value);
}

bool WidgetGroup::MouseAtCursor(Press press) {
    int x = 0;
    int y = 0;
    if (!platform_ || !platform_->cursorPosition(x, y)) return false;
    return Mouse(x, y, press);
}

// Names are copied before each notification: the listener may destroy the
// widget it is told about.
bool WidgetGroup::Mouse(int x, int y, Press press) {
    focus_ = kNoFocus;
    const std::uint64_t generation = generation_;
    Widget* justReleased = nullptr;
    if (captured_) {
        Widget* slider = captured_;
        const std::string name = slider->Name();
        if (press == Press::Down) {
            const int value = slider->DragTo(x);
            if (listener_) listener_->ValueChanged(name, value);
            return true;
        }
        // The button came up: the drag ends with the final value and a click.
        captured_ = nullptr;
        const int value = slider->Value();
        if (listener_) listener_->ValueChanged(name, value);
        if (generation != generation_) return false;
        if (listener_) listener_->Clicked(name);
        if (generation != generation_) return false;
        justReleased = slider;
    }

    bool hit = false;
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        Widget& w = *widgets_[i];
        const WidgetState s = w.State();
        // Every notification may change the list; the event ends there.
        auto listChanged = [&] { return generation != generation_; };
        auto leave = [&] {
            left(w);
            if (listChanged()) return;
            if (w.IsSlider()) w.SetKnobPressed(false);
            w.SetState(WidgetState::Normal);
        };
        auto hover = [&] {
            if (focus_ == kNoFocus) {
                w.SetState(WidgetState::Hover);
                focus_ = static_cast<int>(i);
            } else {
                // An earlier widget already took the pointer.
                leave();
            }
        };

        if (!w.HitTest(x, y)) {
            if (s == WidgetState::Hover || s == WidgetState::Pressed)
                leave();
            else
                w.SetState(WidgetState::Normal);
            if (listChanged()) return hit;
            continue;
        }
        hit = true;

        if (s == WidgetState::Normal) {
            // The pointer arrives. A slider counts only over its knob.
            if (w.IsSlider()) {
                if (!w.KnobHit(x, y)) continue;
                w.SetKnobPressed(true);
            }
            entered(w);
            if (listChanged()) return hit;
        }

        if (press == Press::Down) {
            if (w.IsSlider()) {
                if (!w.KnobHit(x, y)) continue;
                captured_ = &w;
                w.BeginDrag(x, y);
                valueChanged(w, w.Value());
                if (listChanged()) return hit;
            }
            w.SetState(WidgetState::Pressed);
            focus_ = static_cast<int>(i);
            // Only the first widget under the pointer takes a press.
            press = Press::Up;
            continue;
        }

        if (s == WidgetState::Pressed) {
            // Pressed here and released here: a click, unless it is the
            // slider whose release already sent its click above.
            if (&w != justReleased) {
                clicked(w);
                if (listChanged()) return hit;
            }
            hover();
        } else if (s == WidgetState::Hover && w.IsSlider() && !w.KnobHit(x, y)) {
            leave();
        } else {
            hover();
        }
        if (listChanged()) return hit;
    }
    return hit;
}

Widget::Point WidgetGroup::keyboardPoint(const Widget& widget) {
    const Rect area = widget.HitArea().value_or(Rect{});
    Widget::Point p{area.right - 8, area.bottom - 8};
    if (const Layer* owner = widget.OwnerLayer()) {
        p.x += owner->x();
        p.y += owner->y();
    }
    return p;
}

bool WidgetGroup::focusVisible() const {
    const Widget* w = Focus();
    return w && w->IsVisible();
}

// Moves the focus one widget at a time (step -1 back, +1 forward), skipping
// invisible widgets. False when it comes back to where it started, or when a
// search that started without focus runs off the end of the list.
bool WidgetGroup::moveFocus(int step) {
    const int count = static_cast<int>(widgets_.size());
    const int start = focus_;
    for (;;) {
        if (focus_ == kNoFocus) {
            focus_ = step < 0 ? count - 1 : 0;
        } else {
            const int next = focus_ + step;
            if (next < 0 || next >= count) {
                if (start == kNoFocus) return false;
                focus_ = step < 0 ? count - 1 : 0;
            } else {
                focus_ = next;
            }
        }
        if (focus_ == start) return false;
        if (widgets_[static_cast<std::size_t>(focus_)]->IsVisible()) return true;
    }
}

bool WidgetGroup::KeyDown(int code) {
    namespace vk = platform::vk;
    if (widgets_.empty()) return false;
    if (focus_ >= static_cast<int>(widgets_.size())) focus_ = kNoFocus;
    switch (code) {
    case vk::Return: {
        if (!focusVisible()) return false;
        const Widget::Point p = keyboardPoint(*Focus());
        (void)Mouse(p.x, p.y, Press::Down);
        return true;
    }
    case vk::Escape:
        if (!focusVisible()) return false;
        Focus()->SetState(WidgetState::Normal);
        focus_ = kNoFocus;
        return true;
    case vk::Left:
    case vk::Up:
    case vk::Right:
    case vk::Down: {
        const int step = code == vk::Left || code == vk::Up ? -1 : 1;
        if (!moveFocus(step)) return false;
        // Only the pointer moves: the pointer event that follows hovers the
        // widget through Mouse.
        const Widget::Point p = keyboardPoint(*Focus());
        if (platform_) platform_->warpCursor(p.x, p.y);
        return true;
    }
    default:
        return false;
    }
}

bool WidgetGroup::KeyUp(int code) {
    if (code != platform::vk::Return) return false;
    const Widget* w = Focus();
    if (!w || w->State() != WidgetState::Pressed) return false;
    // The release lands on the focused widget's own point rather than on the
    // real pointer, which some displays cannot move.
    const Widget::Point p = keyboardPoint(*w);
    return Mouse(p.x, p.y, Press::Up);
}

} // namespace quilla
