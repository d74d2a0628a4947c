/*
 * Builds the game's part of the context menu from hand-made game states and checks which items
 * come out grayed, checked or renamed. Each state goes through addGameMenuItems into a new
 * ContextMenu, whose main menu is then searched by command id or read by position. Positions
 * matter as much as flags here: quick load has to follow quick save, and the list has to end in a
 * separator.
 */
#include "app/GameMenuItems.h"
#include "app/ContextMenu.h"
#include "app/QuickLoad.h"
#include "app/WindowCommands.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

TEST(GameMenuItems, GrayingAndChecksFollowTheGame) {
    struct Case {
        // Filled by position: the panel exists, the panel is shown, an overlay is up, auto play,
        // skip, saving prohibited. The rows below depend on that order.
        GameMenuState state;
        MenuFlags hide, autoPlay, skip, save, config;
    };
    constexpr auto none = MenuFlags::None;
    constexpr auto gray = MenuFlags::Grayed;
    constexpr auto check = MenuFlags::Checked;
    // Read a row as the state, then the flags it must give. In the overlay row auto play is also
    // on, so its item has to be grayed and still carry its check mark.
    const Case cases[] = {
        {{true, true, false, false, false, false}, none, none, none, none, none},
        {{false, true, false, false, false, false}, gray, none, none, none, none}, // no panel
        {{true, true, false, true, false, false}, none, check, none, none, none},  // auto on
        {{true, true, false, false, true, false}, none, none, check, none, none},  // skip on
        {{true, true, false, false, false, true}, none, none, none, gray, none}, // prohibitSaveLoad
        {{true, true, true, true, false, false}, gray, gray | check, gray, gray, gray}, // overlay
    };
    for (const Case& c : cases) {
        ContextMenu menu;
        addGameMenuItems(menu, c.state);
        const MenuList& main = menu.mainMenu();
        // Item 8 is the last of the nine, so the separator closes this group.
        ASSERT_EQ(main.size(), 9);
        EXPECT_EQ(main.item(8).kind, MenuItem::Kind::Separator);
        EXPECT_EQ(main.find(command::HideMessage)->flags, c.hide);
        EXPECT_EQ(main.find(command::AutoPlay)->flags, c.autoPlay);
        EXPECT_EQ(main.find(command::Skip)->flags, c.skip);
        // The three share one expected value: prohibiting saves grays loading too, while the
        // settings item stays usable.
        for (int id : {command::QuickSave, command::Save, command::Load})
            EXPECT_EQ(main.find(id)->flags, c.save) << id;
        EXPECT_EQ(main.find(command::Config)->flags, c.config);
        ASSERT_EQ(menu.gameMenu().size(), 1);
        EXPECT_EQ(menu.gameMenu().item(0).id, command::ReturnToTitle);
    }
    // Quick load, beside quick save: grayed with it, and when there is no
    // quick save to load.
    for (const auto& [prohibited, exists] : {std::pair{false, true}, {false, false}, {true, true}}) {
        // Only prohibited and quickSaveExists vary here. The item is usable in the first pair
        // alone: the second has nothing to load, and in the third the prohibition wins although a
        // quick save exists.
        GameMenuState state{true, true, false, false, false, prohibited};
        state.quickSaveExists = exists;
        ContextMenu menu;
        addGameMenuItems(menu, state);
        const MenuList& main = menu.mainMenu();
        ASSERT_EQ(main.item(4).id, kQuickLoadCommand);
        EXPECT_EQ(main.item(3).id, command::QuickSave);
        // Either reason is enough to gray the item.
        EXPECT_EQ(main.item(4).grayed(), prohibited || !exists);
    }
    // The first item says what it will do to the panel.
    ContextMenu hidden;
    addGameMenuItems(hidden, GameMenuState{true, false, false, false, false, false});
    // The menu keeps its text in Shift-JIS, so the UTF-8 literal is converted before the bytes are
    // compared.
    EXPECT_EQ(hidden.mainMenu().item(0).text, sjis::fromUtf8("メッセージパネルを表示 (&H)"));
    ContextMenu shown;
    addGameMenuItems(shown, GameMenuState{true, true, false, false, false, false});
    EXPECT_EQ(shown.mainMenu().item(0).text, sjis::fromUtf8("メッセージパネルを隠す (&H)"));
}

} // namespace
} // namespace quilla
