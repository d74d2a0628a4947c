/*
 * Fills the context menu with the game's commands, turning the state it is given into gray and
 * check marks.
 */
#include "app/GameMenuItems.h"

#include "app/ContextMenu.h"
#include "app/QuickLoad.h"
#include "app/WindowCommands.h"
#include "util/ShiftJis.h"

namespace quilla {

void addGameMenuItems(ContextMenu& menu, const GameMenuState& state) {
    menu.gameMenu().addItem(command::ReturnToTitle, sjis::fromUtf8("メニューに戻る (&M)"));
    MenuList& main = menu.mainMenu();
    const bool overlay = state.overlayOpen;
    // A prohibition grays just the saving and loading items, while an open overlay grays every
    // command added to the main menu here. The return to the title carries no flags.
    const bool saving = state.saveLoadProhibited || overlay;
    main.addItem(command::HideMessage,
                 sjis::fromUtf8(state.panelVisible ? "メッセージパネルを隠す (&H)"
                                                   : "メッセージパネルを表示 (&H)"),
                 grayedIf(!state.hasPanel || overlay));
    // Both marks can be set at once: under an overlay the item is gray but still shows its check.
    main.addItem(command::AutoPlay, sjis::fromUtf8("オートプレイ (&A)"),
                 grayedIf(overlay) | checkedIf(state.autoPlay));
    main.addItem(command::Skip, sjis::fromUtf8("スキップ (&K)"),
                 grayedIf(overlay) | checkedIf(state.skip));
    main.addItem(command::QuickSave, sjis::fromUtf8("クイックセーブ (&Q)"), grayedIf(saving));
    addQuickLoadItem(main, saving || !state.quickSaveExists);
    main.addItem(command::Save, sjis::fromUtf8("セーブ (&S)"), grayedIf(saving));
    main.addItem(command::Load, sjis::fromUtf8("ロード (&L)"), grayedIf(saving));
    main.addItem(command::Config, sjis::fromUtf8("システム設定 (&C)"), grayedIf(overlay));
    main.addSeparator();
}

} // namespace quilla
