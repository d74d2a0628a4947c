/*
 * Builds the tree of menu rows and works out how each label is drawn and which key it answers to.
 * Labels are written as UTF-8, converted to Shift-JIS and stored with their markers; one shared
 * walk removes the markers whenever the drawn text or the mnemonic is asked for. Each submenu is
 * owned by its row, and the builder keeps plain pointers to two of them so they can be filled
 * before they are attached.
 */
#include "app/ContextMenu.h"

#include "core/Scene.h"
#include "app/WindowCommands.h"
#include "util/ShiftJis.h"

namespace quilla {

namespace {

// Walks the Shift-JIS text once, dropping "&" markers. A trail byte is never
// taken for a marker, so a two-byte character whose second byte happens to
// look like ASCII stays whole.
std::string stripMarkers(std::string_view text, int* mnemonicOffset, char* mnemonic) {
    std::string out;
    out.reserve(text.size());
    if (mnemonicOffset) *mnemonicOffset = -1;
    if (mnemonic) *mnemonic = 0;
    bool found = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        // A lead byte that ends the text has no partner and is copied alone by the next test.
        if (sjis::isLeadByte(byte) && i + 1 < text.size()) {
            out += text[i];
            out += text[++i];
            continue;
        }
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size()) break; // a trailing "&" marks nothing
        if (text[i + 1] == '&') {
            out += '&';
            ++i;
            continue;
        }
        // The first marker names the mnemonic; later ones only underline.
        if (!found) {
            found = true;
            // The offset counts bytes of the output, not of the input. For "ゲーム (&G)" three
            // two-byte characters and " (" come first, giving offset 8 and mnemonic G. The marked
            // character itself is copied by the next turn of the loop.
            if (mnemonicOffset) *mnemonicOffset = static_cast<int>(out.size());
            const auto next = static_cast<std::uint8_t>(text[i + 1]);
            // A marker before a non-ASCII byte still sets the offset but leaves the mnemonic 0.
            if (mnemonic && next < 0x80) {
                char c = static_cast<char>(next);
                *mnemonic = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            }
        }
    }
    return out;
}

std::string sj(std::string_view utf8) {
    return sjis::fromUtf8(utf8);
}

} // namespace

char MenuItem::mnemonic() const {
    if (kind == Kind::Separator) return 0;
    char c = 0;
    (void)stripMarkers(text, nullptr, &c);
    return c;
}

std::string MenuItem::displayText(int* mnemonicOffset) const {
    return stripMarkers(text, mnemonicOffset, nullptr);
}

void MenuList::addItem(int id, std::string sjisText, MenuFlags flags) {
    MenuItem item;
    item.kind = MenuItem::Kind::Command;
    item.id = id;
    item.text = std::move(sjisText);
    item.flags = flags;
    items_.push_back(std::move(item));
}

void MenuList::addSeparator() {
    MenuItem item;
    item.kind = MenuItem::Kind::Separator;
    items_.push_back(std::move(item));
}

void MenuList::addSubmenu(std::string sjisText, std::unique_ptr<MenuList> submenu) {
    MenuItem item;
    item.kind = MenuItem::Kind::Submenu;
    item.text = std::move(sjisText);
    // A null submenu becomes an empty list, so a row added here as a submenu has a list to open.
    item.submenu = submenu ? std::move(submenu) : std::make_unique<MenuList>();
    items_.push_back(std::move(item));
}

// Searches depth first in row order. The kind is compared as well as the id, because separators
// and submenu titles keep the default id 0 and must not match a search for 0.
const MenuItem* MenuList::find(int id) const {
    for (const MenuItem& item : items_) {
        if (item.kind == MenuItem::Kind::Command && item.id == id) return &item;
        if (item.submenu)
            if (const MenuItem* inner = item.submenu->find(id)) return inner;
    }
    return nullptr;
}

// help_ and game_ point at the lists themselves, which stay on the heap, so moving a ContextMenu
// does not invalidate them.
ContextMenu::ContextMenu()
    : main_(std::make_unique<MenuList>()), ownedHelp_(std::make_unique<MenuList>()),
      ownedGame_(std::make_unique<MenuList>()), help_(ownedHelp_.get()), game_(ownedGame_.get()) {}

void ContextMenu::finish() {
    if (finished_) return;
    finished_ = true;
    // The submenus change owner but not address, so help_ and game_ stay valid.
    main_->addSubmenu(sj("ヘルプ (&H)"), std::move(ownedHelp_));
    main_->addSubmenu(sj("ゲーム (&G)"), std::move(ownedGame_));
}

ContextMenu buildContextMenu(Scene* scene, OverlayState overlay, WindowedMode windowed) {
    ContextMenu menu;
    MenuList& help = menu.helpMenu();
    help.addItem(command::Help, sj("ヘルプ (&H)"));
    help.addItem(command::VersionDialog, sj("バージョン情報 (&A)"));
    help.addItem(command::HomePage, sj("brelinホームページ (&P)"));
    // The scene adds its rows before the exit command is appended, which keeps exit last in the
    // game submenu. Its main menu rows likewise come before the screen mode row.
    if (scene) scene->addMenuItems(menu);
    menu.gameMenu().addItem(command::Exit, sj("プログラム終了 (&X)"));
    if (overlay == OverlayState::Closed)
        menu.mainMenu().addItem(command::ToggleScreenMode, sj("画面モード切替 (&F)"),
                                grayedIf(windowed == WindowedMode::Unavailable));
    menu.finish();
    return menu;
}

} // namespace quilla
