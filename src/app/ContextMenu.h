#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

class Scene;

// How an item is shown. Grayed items are drawn but cannot be chosen.
enum class MenuFlags : std::uint8_t { None = 0, Grayed = 1, Checked = 2 };
constexpr MenuFlags operator|(MenuFlags a, MenuFlags b) {
    return static_cast<MenuFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool hasFlag(MenuFlags set, MenuFlags flag) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}
// Grayed when `condition` holds, else no flag: keeps item lists readable.
constexpr MenuFlags grayedIf(bool condition) {
    return condition ? MenuFlags::Grayed : MenuFlags::None;
}
constexpr MenuFlags checkedIf(bool condition) {
    return condition ? MenuFlags::Checked : MenuFlags::None;
}

class MenuList;

// One row of a menu: a command, a separator, or the title of a submenu.
struct MenuItem {
    enum class Kind { Command, Separator, Submenu };

    Kind kind = Kind::Command;
    int id = 0;       // the command posted when chosen (commands only)
    std::string text; // Shift-JIS; "&" marks the mnemonic letter, "&&" a plain "&"
    MenuFlags flags = MenuFlags::None;
    std::unique_ptr<MenuList> submenu; // Submenu only

    bool grayed() const { return hasFlag(flags, MenuFlags::Grayed); }
    bool checked() const { return hasFlag(flags, MenuFlags::Checked); }
    bool selectable() const { return kind != Kind::Separator; }
    // A command that may be chosen, or a submenu that may be opened.
    bool enabled() const { return kind != Kind::Separator && !grayed(); }
    // The upper-case mnemonic character (the byte after a single "&"), or 0.
    char mnemonic() const;
    // The text as drawn: "&" markers removed, "&&" shown as one "&".
    // `mnemonicOffset` receives the byte offset of the mnemonic character in
    // the result, or -1.
    std::string displayText(int* mnemonicOffset = nullptr) const;
};

// An ordered list of items: the main menu or one submenu.
class MenuList {
  public:
    // `sjisText` is Shift-JIS; program texts come from sjis::fromUtf8.
    void addItem(int id, std::string sjisText, MenuFlags flags = MenuFlags::None);
    void addSeparator();
    void addSubmenu(std::string sjisText, std::unique_ptr<MenuList> submenu);

    const std::vector<MenuItem>& items() const { return items_; }
    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    const MenuItem& item(int index) const { return items_[static_cast<std::size_t>(index)]; }
    // The first item with command `id`, searching submenus too; null if none.
    const MenuItem* find(int id) const;

  private:
    std::vector<MenuItem> items_;
};

// The window's right-click menu while it is being put together and after.
// Scenes add their items through mainMenu() and gameMenu() while it is built;
// finish() then appends the help and game submenus to the main menu, after
// which the whole tree hangs from mainMenu().
class ContextMenu {
  public:
    ContextMenu();
    ContextMenu(ContextMenu&&) noexcept = default;
    ContextMenu& operator=(ContextMenu&&) noexcept = default;

    MenuList& mainMenu() { return *main_; }
    const MenuList& mainMenu() const { return *main_; }
    // The game submenu (also reachable after finish()).
    MenuList& gameMenu() { return *game_; }
    MenuList& helpMenu() { return *help_; }

    // Appends the help submenu and then the game submenu to the main menu.
    // Later calls do nothing.
    void finish();
    bool finished() const { return finished_; }

  private:
    std::unique_ptr<MenuList> main_;
    std::unique_ptr<MenuList> ownedHelp_; // until finish() hands them to main_
    std::unique_ptr<MenuList> ownedGame_;
    MenuList* help_ = nullptr;
    MenuList* game_ = nullptr;
    bool finished_ = false;
};

// Whether the screen-mode item can be used.
enum class WindowedMode { Available, Unavailable };
// Whether a modal overlay (save/load, configuration) is open.
enum class OverlayState { Closed, Open };

// Builds the right-click menu: the help submenu, the scene's own items (when
// there is a scene), "program exit" at the end of the game submenu, the
// screen-mode item while no overlay is open (grayed when the window mode
// cannot be used), then the help and game submenus.
ContextMenu buildContextMenu(Scene* scene, OverlayState overlay, WindowedMode windowed);

} // namespace quilla
