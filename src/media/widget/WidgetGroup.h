#pragma once

#include "media/widget/Widget.h"
#include "media/widget/WidgetListener.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quilla {

namespace platform {
class Platform;
}

// Where Add puts a widget in the list (the list order is hit-test order and
// keyboard order).
enum class Placement { Back, Front };
// The left button's part in a pointer event: pressed (or double-clicked), or
// released / just moving.
enum class Press { Up, Down };

// The widgets of one screen: turns pointer and key events into widget states
// and into notifications to a listener (entered, left, clicked, value
// changed). The group neither creates nor deletes widgets; a widget that is
// destroyed leaves its group by itself.
//
// The listener may add or remove widgets from inside a notification: the
// event then stops at that point, so no removed widget is touched again.
class WidgetGroup {
  public:
    // `platform` moves the pointer for keyboard navigation and reads it for
    // MouseAtCursor; without one those parts do nothing.
    explicit WidgetGroup(platform::Platform* platform = nullptr) : platform_(platform) {}
    virtual ~WidgetGroup();
    WidgetGroup(const WidgetGroup&) = delete;
    WidgetGroup& operator=(const WidgetGroup&) = delete;

    // Inserts `widget` (replacing a widget of the same name) and resets the
    // focus. Nothing for no widget.
    virtual void Add(Widget* widget, Placement placement = Placement::Back);
    void AddFront(Widget* widget) { Add(widget, Placement::Front); }
    // False for no widget or one not in the list.
    virtual bool Remove(Widget* widget);
    virtual void RedrawAll();
    virtual bool HitTestAny(int x, int y) const;
    // Mouse at the platform's pointer position; false when it is unknown.
    virtual bool MouseAtCursor(Press press);
    // A pointer event at (x, y) of the picture. True when some widget is
    // under the pointer.
    virtual bool Mouse(int x, int y, Press press);
    // Enter presses the focused widget, Escape drops the focus, the arrows
    // move it. True when the key was consumed.
    virtual bool KeyDown(int code);
    // Enter's release clicks the focused widget when it is pressed.
    virtual bool KeyUp(int code);
    virtual void SetLayerList(LayerList* layers) { layers_ = layers; }
    LayerList* GetLayerList() const { return layers_; }
    virtual void SetListener(WidgetListener* listener) { listener_ = listener; }
    virtual WidgetListener* Listener() const { return listener_; }
    // Reports a slider's value to the listener.
    virtual void NotifyValue(const Widget& widget);
    // The first widget with exactly this name, or none.
    virtual Widget* FindByName(std::string_view name) const;
    // Forgets the layer list, the listener, the focus and the captured slider.
    virtual void Unbind();

    void SetPlatform(platform::Platform* platform) { platform_ = platform; }
    const std::vector<Widget*>& Widgets() const { return widgets_; }
    // The focused widget, or none.
    Widget* Focus() const;
    Widget* Captured() const { return captured_; }

  private:
    static constexpr int kNoFocus = -1;

    // The point keyboard navigation aims at: 8 pixels inside the bottom
    // right corner of the widget's hit area, on the screen.
    static Widget::Point keyboardPoint(const Widget& widget);
    bool focusVisible() const;
    bool moveFocus(int step);

    void entered(const Widget& w);
    void left(const Widget& w);
    void clicked(const Widget& w);
    void valueChanged(const Widget& w, int value);

    platform::Platform* platform_;
    LayerList* layers_ = nullptr;
    std::vector<Widget*> widgets_;
    int focus_ = kNoFocus;
    WidgetListener* listener_ = nullptr;
    Widget* captured_ = nullptr;
    // Counts changes of the list, so that an event can notice a listener that
    // added or removed widgets under it.
    std::uint64_t generation_ = 0;
};

} // namespace quilla
