/*
 * Builds context menus with buildContextMenu, with and without a scene, and compares the resulting
 * tree of items and submenus with expected rows. A scene puts its rows in through addMenuItems,
 * and expectItems compares one MenuList at a time, so a submenu's contents need a call of their
 * own. The last test leaves the builder out and checks how a MenuItem derives its mnemonic and
 * shown text from the "&" marker. Item texts are held in Shift-JIS, so UTF-8 literals pass through
 * sj() before they are stored or compared.
 */
#include "app/ContextMenu.h"
#include "core/Scene.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

std::string sj(const char* utf8) {
    return sjis::fromUtf8(utf8);
}

// A scene that adds items the way the game scene does: some to the main menu
// (one checked, one grayed, then a separator) and one to the game submenu.
class MenuScene : public Scene {
  public:
    void addMenuItems(ContextMenu& menu) override {
        menu.mainMenu().addItem(32782, sj("オートプレイ (&A)"), checkedIf(true));
        menu.mainMenu().addItem(32779, sj("クイックセーブ (&Q)"), grayedIf(true));
        menu.mainMenu().addSeparator();
        menu.gameMenu().addItem(32776, sj("メニューに戻る (&M)"));
    }
};

// One expected row. The id is compared for Command rows only, so the 0 given for submenus and
// separators claims nothing, and a null text leaves the item's text unchecked.
struct Expected {
    MenuItem::Kind kind;
    int id;
    const char* text; // UTF-8
};

// The size is asserted first, so the loop never asks for a row the list lacks. A failed ASSERT
// leaves only this helper; the calling test goes on after it.
void expectItems(const MenuList& list, std::initializer_list<Expected> expected) {
    ASSERT_EQ(list.size(), static_cast<int>(expected.size()));
    int i = 0;
    for (const Expected& e : expected) {
        const MenuItem& item = list.item(i++);
        // item(i++) has already moved the index on, so i - 1 names the row being compared.
        SCOPED_TRACE(i - 1);
        EXPECT_EQ(item.kind, e.kind);
        if (e.kind == MenuItem::Kind::Command) {
            EXPECT_EQ(item.id, e.id);
        }
        if (e.text) {
            EXPECT_EQ(item.text, sj(e.text)); // stored as Shift-JIS, byte for byte
        }
    }
}

constexpr auto Cmd = MenuItem::Kind::Command;
constexpr auto Sub = MenuItem::Kind::Submenu;
constexpr auto Sep = MenuItem::Kind::Separator;

TEST(ContextMenu, WithoutSceneHoldsTheWindowItemsOnly) {
    ContextMenu menu = buildContextMenu(nullptr, OverlayState::Closed, WindowedMode::Available);
    const MenuList& main = menu.mainMenu();
    expectItems(
        main,
        {{Cmd, 32772, "画面モード切替 (&F)"}, {Sub, 0, "ヘルプ (&H)"}, {Sub, 0, "ゲーム (&G)"}});
    EXPECT_FALSE(main.item(0).grayed());
    expectItems(*main.item(1).submenu, {{Cmd, 32787, "ヘルプ (&H)"},
                                        {Cmd, 104, "バージョン情報 (&A)"},
                                        {Cmd, 32773, "brelinホームページ (&P)"}});
    expectItems(*main.item(2).submenu, {{Cmd, 105, "プログラム終了 (&X)"}});
    // The submenu references stay usable after the tree was put together.
    EXPECT_EQ(&menu.gameMenu(), main.item(2).submenu.get());
}

TEST(ContextMenu, SceneItemsComeFirstAndKeepTheirMarks) {
    MenuScene scene;
    ContextMenu menu = buildContextMenu(&scene, OverlayState::Closed, WindowedMode::Available);
    const MenuList& main = menu.mainMenu();
    expectItems(main, {{Cmd, 32782, "オートプレイ (&A)"},
                       {Cmd, 32779, "クイックセーブ (&Q)"},
                       {Sep, 0, nullptr},
                       {Cmd, 32772, nullptr},
                       {Sub, 0, "ヘルプ (&H)"},
                       {Sub, 0, "ゲーム (&G)"}});
    EXPECT_TRUE(main.item(0).checked());
    EXPECT_FALSE(main.item(0).grayed());
    EXPECT_TRUE(main.item(1).grayed());
    EXPECT_FALSE(main.item(1).checked());
    // The scene's game item precedes "program exit".
    expectItems(*main.item(5).submenu, {{Cmd, 32776, "メニューに戻る (&M)"}, {Cmd, 105, nullptr}});
    // 105 sits in the game submenu and not in the main list, so finding it from the main menu
    // shows that find() descends into submenus. An unknown id gives null.
    EXPECT_NE(main.find(105), nullptr);
    EXPECT_EQ(main.find(9999), nullptr);
}

TEST(ContextMenu, ScreenModeItemFollowsOverlayAndWindowedMode) {
    struct Case {
        OverlayState overlay;
        WindowedMode windowed;
        bool present;
        bool grayed;
    };
    // An open overlay removes the item whatever the windowed mode is; with the overlay closed, a
    // missing windowed mode only grays it. The grayed value of the two absent cases is never
    // compared.
    for (const Case& c : {Case{OverlayState::Closed, WindowedMode::Available, true, false},
                          Case{OverlayState::Closed, WindowedMode::Unavailable, true, true},
                          Case{OverlayState::Open, WindowedMode::Available, false, false},
                          Case{OverlayState::Open, WindowedMode::Unavailable, false, false}}) {
        MenuScene scene;
        ContextMenu menu = buildContextMenu(&scene, c.overlay, c.windowed);
        const MenuItem* item = menu.mainMenu().find(32772);
        ASSERT_EQ(item != nullptr, c.present);
        if (item) {
            EXPECT_EQ(item->grayed(), c.grayed);
        }
        // Help and game submenus are there in every case, last.
        const MenuList& main = menu.mainMenu();
        ASSERT_GE(main.size(), 2);
        EXPECT_EQ(main.item(main.size() - 2).kind, Sub);
        EXPECT_EQ(main.item(main.size() - 1).kind, Sub);
    }
}

TEST(ContextMenu, MnemonicsAndShownText) {
    struct Case {
        std::string text; // Shift-JIS
        char mnemonic;
        std::string shown;
        // Where the mnemonic's letter stands in the shown text, counted in bytes of Shift-JIS, or
        // -1 without a mnemonic. In the first case three two-byte kana, a space and a bracket come
        // before the H, which gives 8.
        int offset;
    };
    const Case cases[] = {
        {sj("ヘルプ (&H)"), 'H', sj("ヘルプ (H)"), static_cast<int>(sj("ヘルプ (").size())},
        {"e&xit", 'X', "exit", 1}, // lower case reads as the key's letter
        {"a&&b", 0, "a&b", -1},    // "&&" is a plain "&"
        {"end&", 0, "end", -1},    // a trailing marker marks nothing
        {"&1 first", '1', "1 first", 0},
        {"&A and &B", 'A', "A and B", 0}, // the first marker decides
    };
    for (const Case& c : cases) {
        MenuList list;
        list.addItem(1, c.text);
        const MenuItem& item = list.item(0);
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(item.mnemonic(), c.mnemonic);
        // -2 is neither a valid offset nor the "no mnemonic" value, so a displayText() that left
        // the variable untouched would fail the check.
        int offset = -2;
        EXPECT_EQ(item.displayText(&offset), c.shown);
        EXPECT_EQ(offset, c.offset);
    }
    MenuList list;
    list.addSeparator();
    EXPECT_EQ(list.item(0).mnemonic(), 0);
    EXPECT_FALSE(list.item(0).selectable());
}

} // namespace
} // namespace quilla
