#pragma once

#include "app/PopupPainter.h"
#include "platform/Events.h"
#include "util/Rect.h"

#include <string>

namespace quilla {

// The version box (command 104), drawn by the engine like the context menu
// and, like it, modal without blocking: while open the window hands it every
// pointer and key event and skips the scene step. It shows a title, a version
// line and an OK button, centred on the picture. Enter, Space or Esc
// (released), or a click released on OK, closes it.
class VersionDialog {
  public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 150;
    static constexpr int kButtonWidth = 88;
    static constexpr int kButtonHeight = 26;

    // The version line the program shows.
    static constexpr const char* kVersionLine = "quilla bereton Version 1.00";

    // `title` and `versionLine` are UTF-8 (the window title is).
    VersionDialog(const std::string& title, const std::string& versionLine, PopupDrawing drawing);
    ~VersionDialog();
    VersionDialog(const VersionDialog&) = delete;
    VersionDialog& operator=(const VersionDialog&) = delete;

    // True when consumed: every pointer, wheel and key event while open.
    bool handle(const platform::InputEvent& event);
    void close();
    bool open() const { return open_; }

    Rect boxRect() const { return box_; }
    Rect buttonRect() const; // on the screen
    const Surface* surface() const;

  private:
    void draw();

    PopupPainter painter_;
    PopupLayer layer_;
    std::string title_;   // Shift-JIS
    std::string version_; // Shift-JIS
    Rect box_;
    bool open_ = true;
    bool buttonPressed_ = false; // a press started on OK and is held
};

} // namespace quilla
