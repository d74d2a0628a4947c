/*
 * Runs a context menu as a stack of panels: level 0 is the main menu, and each deeper level is a
 * submenu opened from a row of the level before it. Events enter through handle(), which turns
 * pointer positions into a level and row with hit() and sends keys to the deepest panel. Both
 * routes meet in activate(), which opens a submenu or ends the menu through finish(). While the
 * state is Open at least the main panel exists, and the key and pointer code relies on that.
 * Closing empties the stack, so references to panels must not be used afterwards.
 */
#include "app/PopupMenu.h"

#include "media/surface/Surface.h"

#include <algorithm>

namespace quilla {

using platform::InputEvent;
namespace vk = platform::vk;

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Colours as 0x00BBGGRR.
constexpr std::uint32_t kPanelFill = 0xF0F0F0;
constexpr std::uint32_t kPanelBorder = 0x7A7A7A;
constexpr std::uint32_t kSeparator = 0xBDBDBD;
// Blue is the high byte here: 0xD77800 means blue 0xD7, green 0x78, red 0.
constexpr std::uint32_t kHighlight = 0xD77800;       // blue
constexpr std::uint32_t kGrayedHighlight = 0xDADADA; // a grayed row under the pointer
constexpr std::uint32_t kText = 0x000000;
constexpr std::uint32_t kHighlightText = 0xFFFFFF;
constexpr std::uint32_t kGrayedText = 0x8D8D8D;

// Keeps a `size` long span starting at `pos` inside [0, limit).
int keepInside(int pos, int size, int limit) {
    // The outer max wins when the span is longer than the limit, so its start stays visible.
    // Position 750 with size 120 and limit 800 gives 680.
    return std::max(0, std::min(pos, limit - size));
}

} // namespace

// One open level. Entries of `rows` match the list's item indices one to one, separators included.
// `list` is borrowed, so the MenuList must outlive the panel.
struct PopupMenu::Panel {
    explicit Panel(LayerList* layers) : layer(layers) {}

    const MenuList* list = nullptr;
    Rect rect;              // on the screen
    std::vector<Rect> rows; // per item, in panel coordinates
    int highlight = -1;
    int openedFrom = -1; // the parent's row this submenu hangs from
    PopupLayer layer;
};

PopupMenu::PopupMenu(ContextMenu menu, int x, int y, PopupDrawing drawing)
    : menu_(std::move(menu)), drawing_(drawing), painter_(drawing.fonts) {
    // The main menu opens at the point, or to its left and above it when
    // there is no room to the right and below.
    auto panel = layoutPanel(menu_.mainMenu());
    // A flip is made only if the panel then still starts on the screen. With x = 750 and width 120
    // the right edge would be 870, so x becomes 630; if neither side fits, showPanel shifts the
    // panel instead.
    if (x + panel->rect.width() > kScreenWidth && x - panel->rect.width() >= 0)
        x -= panel->rect.width();
    if (y + panel->rect.height() > kScreenHeight && y - panel->rect.height() >= 0)
        y -= panel->rect.height();
    showPanel(std::move(panel), x, y);
}

PopupMenu::~PopupMenu() {
    closeFrom(0);
}

// Only measures: the rectangle comes back at the origin and showPanel moves it. A command, a
// separator and a command advance rowTop from 4 to 26, 35 and 57, which makes the height 61.
std::unique_ptr<PopupMenu::Panel> PopupMenu::layoutPanel(const MenuList& list) {
    auto panel = std::make_unique<Panel>(drawing_.layers);
    panel->list = &list;
    int textWidth = 0;
    int rowTop = 1 + kPadding;
    for (const MenuItem& item : list.items()) {
        const int height = item.kind == MenuItem::Kind::Separator ? kSeparatorHeight : kRowHeight;
        panel->rows.push_back(Rect{1, rowTop, 0, rowTop + height}); // right edge set below
        rowTop += height;
        if (item.kind != MenuItem::Kind::Separator)
            textWidth = std::max(textWidth, painter_.textWidth(item.displayText()));
    }
    // The 2 stands for the left and right border. A widest text of 100 pixels gives 2 + 24 + 100 +
    // 28 = 154; texts up to 66 end at the minimum of 120.
    const int width = std::max(kMinWidth, 2 + kCheckColumn + textWidth + kArrowColumn);
    // The width depends on the widest text, so the right edges have to wait until all items are
    // measured.
    for (Rect& row : panel->rows)
        row.right = width - 1;
    panel->rect = Rect{0, 0, width, rowTop + kPadding + 1};
    return panel;
}

void PopupMenu::showPanel(std::unique_ptr<Panel> panel, int x, int y) {
    const int width = panel->rect.width();
    const int height = panel->rect.height();
    x = keepInside(x, width, kScreenWidth);
    y = keepInside(y, height, kScreenHeight);
    panel->rect = Rect{x, y, x + width, y + height};
    // A panel without a picture still joins the stack, so hit testing and keys work the same when
    // nothing can be drawn. The rectangle must be set before draw(), which takes its size from it.
    if (panel->layer.create(x, y, width, height)) draw(*panel);
    panels_.push_back(std::move(panel));
}

void PopupMenu::openSubmenu(int level, int index, bool highlightFirst) {
    // Deeper panels go first, so that the child lands exactly at level + 1. This happens even if
    // the item turns out to open nothing.
    closeFrom(level + 1);
    const Panel& parent = *panels_[static_cast<std::size_t>(level)];
    const MenuItem& item = parent.list->item(index);
    if (item.kind != MenuItem::Kind::Submenu || !item.enabled() || !item.submenu) return;
    auto child = layoutPanel(*item.submenu);
    child->openedFrom = index;
    // Right of the parent, overlapping its border, with the first row level
    // with the parent's row; to the parent's left when the picture ends first.
    const int width = child->rect.width();
    int x = parent.rect.right - 2;
    // For a parent spanning 580 to 700 and a child 120 wide, 698 + 120 passes 800, so the child
    // goes to 462 and ends at 582, again overlapping by two pixels.
    if (x + width > kScreenWidth) x = parent.rect.left - width + 2;
    showPanel(std::move(child), x, itemRect(level, index).top - kPadding - 1);
    // moveHighlight works on the deepest panel, which is now the child; its highlight is -1, so
    // the first selectable row is taken.
    if (highlightFirst) moveHighlight(+1);
}

// Keeps levels 0 to level - 1 and removes the rest, deepest first. A negative level counts as 0.
void PopupMenu::closeFrom(int level) {
    while (static_cast<int>(panels_.size()) > std::max(level, 0)) {
        panels_.back()->layer.remove();
        panels_.pop_back();
    }
}

void PopupMenu::setHighlight(int level, int index) {
    Panel& panel = *panels_[static_cast<std::size_t>(level)];
    // Pointer moves within one row arrive here repeatedly; without this test each would repaint
    // the whole panel.
    if (panel.highlight == index) return;
    panel.highlight = index;
    draw(panel);
}

void PopupMenu::finish(State state, int command) {
    // The first result stands: a later cancel() cannot overwrite a chosen command.
    if (state_ != State::Open) return;
    state_ = state;
    chosen_ = command;
    closeFrom(0);
}

void PopupMenu::cancel() {
    finish(State::Cancelled, 0);
}

bool PopupMenu::hit(int x, int y, int& level, int& index) const {
    // Submenus overlap their parents and lie above them, so the deepest panel must be asked first.
    for (int l = depth() - 1; l >= 0; --l) {
        const Panel& panel = *panels_[static_cast<std::size_t>(l)];
        if (!panel.rect.contains(x, y)) continue;
        level = l;
        // An index of -1 with a true result means the point is on a panel but on no selectable
        // row, such as its border or padding. Callers must check it before asking for an item.
        index = -1;
        for (int i = 0; i < panel.list->size(); ++i) {
            if (itemRect(l, i).contains(x, y) && panel.list->item(i).selectable()) {
                index = i;
                break;
            }
        }
        return true;
    }
    return false;
}

void PopupMenu::activate(int level, int index, bool fromKeyboard) {
    const MenuItem& item = panels_[static_cast<std::size_t>(level)]->list->item(index);
    setHighlight(level, index);
    // A disabled item has been highlighted by now, but goes no further.
    if (!item.enabled()) return;
    if (item.kind == MenuItem::Kind::Command) {
        finish(State::Chosen, item.id);
        return;
    }
    // Hovering has usually opened the submenu before the button is released. Calling openSubmenu
    // again would close and rebuild it.
    const bool alreadyOpen =
        level + 1 < depth() && panels_[static_cast<std::size_t>(level + 1)]->openedFrom == index;
    if (!alreadyOpen)
        openSubmenu(level, index, fromKeyboard);
    else if (fromKeyboard && panels_[static_cast<std::size_t>(level + 1)]->highlight < 0)
        moveHighlight(+1);
}

bool PopupMenu::handle(const InputEvent& event) {
    if (state_ != State::Open) return false;
    switch (event.type) {
    case InputEvent::Type::MouseMove:
        pointerMoved(event.x, event.y);
        return true;
    case InputEvent::Type::ButtonDown:
    // A press only moves the highlight; the choice waits for the release. A double click counts as
    // another press.
    case InputEvent::Type::DoubleClick: {
        int level = 0;
        int index = -1;
        if (!hit(event.x, event.y, level, index))
            cancel(); // a press anywhere else dismisses the menu
        else
            pointerMoved(event.x, event.y);
        return true;
    }
    case InputEvent::Type::ButtonUp: {
        int level = 0;
        int index = -1;
        // A release off the rows is consumed without effect, so the menu stays open.
        if (event.button != platform::MouseButton::Middle && hit(event.x, event.y, level, index) &&
            index >= 0)
            activate(level, index, false);
        return true;
    }
    case InputEvent::Type::Wheel:
    case InputEvent::Type::TextInput:
        return true;
    case InputEvent::Type::KeyDown:
        keyDown(event.key);
        return true;
    case InputEvent::Type::KeyUp:
        keyUp(event.key);
        return true;
    case InputEvent::Type::Deactivated:
        cancel();
        return false;
    default:
        return false;
    }
}

void PopupMenu::pointerMoved(int x, int y) {
    int level = 0;
    int index = -1;
    if (!hit(x, y, level, index)) {
        // Off the menu: the deepest panel lets go of its row; rows that hold
        // an open submenu stay lit so the way back is visible.
        setHighlight(depth() - 1, -1);
        return;
    }
    // Moving to another row, or to a gap between rows, closes what hangs below this level. On the
    // row that owns the open submenu everything deeper stays.
    if (level + 1 < depth() && panels_[static_cast<std::size_t>(level + 1)]->openedFrom != index)
        closeFrom(level + 1);
    setHighlight(level, index);
    // A level still open below this one belongs to this very row, so there is nothing to open.
    if (index < 0 || level + 1 < depth()) return;
    const MenuItem& item = panels_[static_cast<std::size_t>(level)]->list->item(index);
    if (item.kind == MenuItem::Kind::Submenu && item.enabled()) openSubmenu(level, index, false);
}

void PopupMenu::keyDown(int key) {
    const int level = depth() - 1;
    const Panel& panel = *panels_.back();
    switch (key) {
    case vk::Up:
        moveHighlight(-1);
        break;
    case vk::Down:
        moveHighlight(+1);
        break;
    case vk::Home:
        // With the highlight cleared, moveHighlight starts from an end of the list: the top for a
        // step of +1, the bottom for -1.
        setHighlight(level, -1);
        moveHighlight(+1);
        break;
    case vk::End:
        setHighlight(level, -1);
        moveHighlight(-1);
        break;
    case vk::Right:
        if (panel.highlight >= 0 &&
            panel.list->item(panel.highlight).kind == MenuItem::Kind::Submenu)
            activate(level, panel.highlight, true);
        break;
    case vk::Left:
        if (level > 0) closeFrom(level);
        break;
    default:
        break;
    }
}

void PopupMenu::keyUp(int key) {
    const int level = depth() - 1;
    const Panel& panel = *panels_.back();
    if (key == vk::Return) {
        // activate() may close every panel, so `panel` must not be used after it.
        if (panel.highlight >= 0) activate(level, panel.highlight, true);
    } else if (key == vk::Escape) {
        if (level > 0)
            closeFrom(level);
        else
            cancel();
    } else if (key == vk::Menu) {
        cancel();
    } else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        mnemonic(static_cast<char>(key));
    }
}

void PopupMenu::moveHighlight(int step) {
    const int level = depth() - 1;
    const Panel& panel = *panels_.back();
    const int count = panel.list->size();
    int index = panel.highlight;
    for (int tries = 0; tries < count; ++tries) {
        // Adding count keeps the remainder from going negative: among 5 rows, -1 from row 0 gives
        // (0 - 1 + 5) % 5 = 4. Trying at most count rows ends the search when none is selectable,
        // and an empty list never reaches the division.
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (panel.list->item(index).selectable()) {
            setHighlight(level, index);
            return;
        }
    }
}

void PopupMenu::mnemonic(char letter) {
    const int level = depth() - 1;
    const Panel& panel = *panels_.back();
    std::vector<int> matches;
    for (int i = 0; i < panel.list->size(); ++i)
        if (panel.list->item(i).mnemonic() == letter) matches.push_back(i);
    if (matches.empty()) return;
    if (matches.size() == 1) {
        activate(level, matches.front(), true);
        return;
    }
    // Several rows share the letter: each press moves to the next of them.
    auto next = std::upper_bound(matches.begin(), matches.end(), panel.highlight);
    setHighlight(level, next == matches.end() ? matches.front() : *next);
}

Rect PopupMenu::panelRect(int level) const {
    if (level < 0 || level >= depth()) return {};
    return panels_[static_cast<std::size_t>(level)]->rect;
}

Rect PopupMenu::itemRect(int level, int index) const {
    if (level < 0 || level >= depth()) return {};
    const Panel& panel = *panels_[static_cast<std::size_t>(level)];
    if (index < 0 || index >= static_cast<int>(panel.rows.size())) return {};
    const Rect& row = panel.rows[static_cast<std::size_t>(index)];
    // Rows are stored relative to their panel, so they stay valid when showPanel moves it.
    return Rect{panel.rect.left + row.left, panel.rect.top + row.top, panel.rect.left + row.right,
                panel.rect.top + row.bottom};
}

int PopupMenu::highlighted(int level) const {
    if (level < 0 || level >= depth()) return -1;
    return panels_[static_cast<std::size_t>(level)]->highlight;
}

// Unlike its neighbours it clamps a bad level, since a reference cannot say "none". It needs at
// least one open panel.
const MenuList& PopupMenu::panelList(int level) const {
    return *panels_[static_cast<std::size_t>(std::clamp(level, 0, depth() - 1))]->list;
}

const Surface* PopupMenu::panelSurface(int level) const {
    if (level < 0 || level >= depth()) return nullptr;
    return panels_[static_cast<std::size_t>(level)]->layer.surface();
}

// Repaints the whole panel in its own coordinates; the fresh background also wipes the previous
// highlight.
void PopupMenu::draw(Panel& panel) {
    Surface* surface = panel.layer.surface();
    if (!surface) return;
    const int width = panel.rect.width();
    PopupPainter::frame(*surface, Rect{0, 0, width, panel.rect.height()}, kPanelFill, kPanelBorder);
    for (int i = 0; i < panel.list->size(); ++i) {
        const MenuItem& item = panel.list->item(i);
        const Rect& row = panel.rows[static_cast<std::size_t>(i)];
        const int middle = (row.top + row.bottom) / 2;
        if (item.kind == MenuItem::Kind::Separator) {
            surface->FillClipped(Rect{row.left + 4, middle, row.right - 4, middle + 1}, kSeparator,
                                 255);
            continue;
        }
        const bool lit = panel.highlight == i;
        // The bar must be filled before the text, whose edges are blended with the pixels already
        // there.
        if (lit) surface->FillClipped(row, item.grayed() ? kGrayedHighlight : kHighlight, 255);
        // Grayed wins over lit, so a grayed row keeps its pale text under the pointer.
        const std::uint32_t ink = item.grayed() ? kGrayedText : lit ? kHighlightText : kText;
        if (item.checked())
            PopupPainter::checkMark(*surface, row.left + kCheckColumn / 2, middle, ink);
        int underline = -1;
        const std::string text = item.displayText(&underline);
        // Centres the 16-pixel text cell in the 22-pixel row, 3 pixels below its top.
        painter_.drawText(*surface, row.left + kCheckColumn,
                          row.top + (kRowHeight - PopupPainter::kFontHeight) / 2, text, ink,
                          underline);
        if (item.kind == MenuItem::Kind::Submenu)
            PopupPainter::rightArrow(*surface, row.right - kArrowColumn / 2, middle, ink);
    }
    panel.layer.changed();
}

} // namespace quilla
