#pragma once

#include <string_view>

namespace quilla {

// Told by a WidgetGroup what happened to its widgets, by widget name. Each
// notification does nothing unless overridden, so a listener implements only
// what it uses (most screens only care about clicks).
class WidgetListener {
  public:
    virtual ~WidgetListener() = default;
    virtual void PointerEntered(std::string_view name) {}
    virtual void PointerLeft(std::string_view name) {}
    virtual void Clicked(std::string_view name) {}
    virtual void ValueChanged(std::string_view name, int value) {}
};

} // namespace quilla
