#pragma once

#include "app/ContextMenu.h"
#include "app/PopupPainter.h"
#include "platform/Events.h"
#include "util/Rect.h"

#include <memory>
#include <vector>

namespace quilla {

// The context menu as the engine draws it: a modal popup that does not block.
// While it is open the window hands it every pointer and key event and skips
// the scene step (as the platform's own menu loop would); the popup draws its
// panels on layers above everything and, once closed, reports the chosen
// command or that it was cancelled.
//
// Mouse: hovering highlights a row and opens a submenu; releasing a button on
// an enabled command chooses it; pressing outside every panel cancels.
// Keys: Up and Down move (wrapping, over separators), Home and End jump,
// Right opens a submenu, Left and Esc close one level (Esc on the main menu
// cancels), Enter chooses or opens, a mnemonic letter chooses or opens its
// item (several items with one letter are stepped through), Alt cancels.
// Grayed items can be highlighted but never chosen. Navigation acts on the
// key press (so it repeats); choosing and closing act on the release, so
// that no stray release reaches the scene after the menu has gone.
class PopupMenu {
  public:
    enum class State { Open, Chosen, Cancelled };

    // Spacing of the panels, in pixels.
    static constexpr int kRowHeight = 22;
    static constexpr int kSeparatorHeight = 9;
    static constexpr int kPadding = 3; // between the border and the first row
    static constexpr int kCheckColumn = 24;
    static constexpr int kArrowColumn = 28;
    static constexpr int kMinWidth = 120;

    // Opens the main menu of `menu` (as buildContextMenu finished it) with its top-left corner at
    // (x, y), moved as needed to stay inside the 800 x 600 picture.
    PopupMenu(ContextMenu menu, int x, int y, PopupDrawing drawing);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Handles one window event. True when the popup consumed it: every
    // pointer, wheel and key event while open; losing the activation cancels
    // the menu and is not consumed (the window handles it too).
    bool handle(const platform::InputEvent& event);
    // Closes without a choice.
    void cancel();

    State state() const { return state_; }
    bool open() const { return state_ == State::Open; }
    // The chosen command id, or 0 while open or when cancelled.
    int chosenCommand() const { return chosen_; }

    // --- what is shown, for the window and for tests ---
    // Open panels: 1 for the main menu, one more per open submenu.
    int depth() const { return static_cast<int>(panels_.size()); }
    Rect panelRect(int level) const;
    // The row of item `index` of panel `level`, in screen coordinates.
    Rect itemRect(int level, int index) const;
    // The highlighted item of panel `level`, or -1.
    int highlighted(int level) const;
    const MenuList& panelList(int level) const;
    // The drawn picture of panel `level` (null when it could not be made).
    const Surface* panelSurface(int level) const;

  private:
    struct Panel;

    std::unique_ptr<Panel> layoutPanel(const MenuList& list);
    // Places the panel at (x, y), kept inside the picture, and shows it.
    void showPanel(std::unique_ptr<Panel> panel, int x, int y);
    void openSubmenu(int level, int index, bool highlightFirst);
    void closeFrom(int level);
    void setHighlight(int level, int index);
    void finish(State state, int command);
    // The deepest panel and row at (x, y); false when outside every panel.
    bool hit(int x, int y, int& level, int& index) const;
    void activate(int level, int index, bool fromKeyboard);

    void pointerMoved(int x, int y);
    void keyDown(int key);
    void keyUp(int key);
    void moveHighlight(int step);
    void mnemonic(char letter);

    void draw(Panel& panel);

    ContextMenu menu_;
    PopupDrawing drawing_;
    PopupPainter painter_;
    std::vector<std::unique_ptr<Panel>> panels_;
    State state_ = State::Open;
    int chosen_ = 0;
};

} // namespace quilla
