/*
 * Drives PopupMenu and VersionDialog with hand-made input events and reads back what they report:
 * highlight, depth, state and rectangles, and in the drawing test the composed pixels. Most popup
 * tests share the tree from sampleMenu and send whole key taps or clicks through small helpers.
 * The return value of handle() matters throughout: true means the event was consumed, false that
 * it is left to others, as happens once a menu or dialog has closed. Choosing and closing by key
 * happen on the release, so a press alone leaves things open.
 */
#include "app/PopupMenu.h"
#include "app/VersionDialog.h"
#include "media/font/FontLibrary.h"
#include "media/layer/LayerList.h"
#include "media/surface/Surface.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

using platform::InputEvent;
using platform::MouseButton;
namespace vk = platform::vk;

// Only the type and key are set; the modifiers and the pointer fields keep what InputEvent starts
// with.
InputEvent key(InputEvent::Type type, int code) {
    InputEvent e;
    e.type = type;
    e.key = code;
    return e;
}
InputEvent mouse(InputEvent::Type type, int x, int y, MouseButton button = MouseButton::Left) {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}

// Presses and releases a key, as a player does.
void tap(PopupMenu& menu, int code) {
    // Both halves must be consumed, even for a letter that no row has. The menu therefore has to
    // be open when tap() is called, since a closed one returns false.
    EXPECT_TRUE(menu.handle(key(InputEvent::Type::KeyDown, code)));
    EXPECT_TRUE(menu.handle(key(InputEvent::Type::KeyUp, code)));
}

int centreX(const Rect& r) {
    return (r.left + r.right) / 2;
}
int centreY(const Rect& r) {
    return (r.top + r.bottom) / 2;
}

void moveTo(PopupMenu& menu, const Rect& r) {
    EXPECT_TRUE(menu.handle(mouse(InputEvent::Type::MouseMove, centreX(r), centreY(r))));
}
// Moves the pointer onto the row first, so the highlight follows as it would under a real mouse,
// and a click on a submenu's row would already have opened it by the hover.
void clickOn(PopupMenu& menu, const Rect& r, MouseButton button = MouseButton::Left) {
    moveTo(menu, r);
    EXPECT_TRUE(menu.handle(mouse(InputEvent::Type::ButtonDown, centreX(r), centreY(r), button)));
    EXPECT_TRUE(menu.handle(mouse(InputEvent::Type::ButtonUp, centreX(r), centreY(r), button)));
}

// main: 0 Alpha (10), 1 Beta (11, grayed), 2 separator, 3 Check (12, checked),
//       4 Sub -> [0 One (20), 1 Two (21)]
ContextMenu sampleMenu() {
    ContextMenu menu;
    MenuList& main = menu.mainMenu();
    main.addItem(10, "&Alpha");
    main.addItem(11, "&Beta", MenuFlags::Grayed);
    main.addSeparator();
    main.addItem(12, "&Check", MenuFlags::Checked);
    auto sub = std::make_unique<MenuList>();
    sub->addItem(20, "&One");
    sub->addItem(21, "&Two");
    main.addSubmenu("&Sub", std::move(sub));
    return menu;
}

// Rows, not command ids: Check is row 3 but its command is 12. The separator counts as a row, so
// it can be addressed although it is never highlighted.
constexpr int kAlpha = 0, kBeta = 1, kSeparator = 2, kCheck = 3, kSub = 4;

TEST(PopupMenu, KeyboardWalksOverSeparatorsAndCannotChooseGrayed) {
    // The empty braces stand where the drawing test passes its layer list and fonts; the input
    // tests run without either.
    PopupMenu menu(sampleMenu(), 100, 100, {});
    EXPECT_EQ(menu.highlighted(0), -1);
    tap(menu, vk::Down);
    EXPECT_EQ(menu.highlighted(0), kAlpha);
    tap(menu, vk::Down);
    EXPECT_EQ(menu.highlighted(0), kBeta); // grayed rows can be highlighted ...
    tap(menu, vk::Return);
    EXPECT_TRUE(menu.open()); // ... but not chosen
    tap(menu, vk::Down);
    EXPECT_EQ(menu.highlighted(0), kCheck); // the separator is skipped
    tap(menu, vk::Up);
    EXPECT_EQ(menu.highlighted(0), kBeta);
    tap(menu, vk::End);
    EXPECT_EQ(menu.highlighted(0), kSub);
    tap(menu, vk::Down);
    EXPECT_EQ(menu.highlighted(0), kAlpha); // wraps
    tap(menu, vk::Up);
    EXPECT_EQ(menu.highlighted(0), kSub);
    // Home lands on Alpha, the first Down on Beta, and the second steps over the separator to
    // Check, so Return chooses command 12.
    tap(menu, vk::Home);
    tap(menu, vk::Down);
    tap(menu, vk::Down);
    tap(menu, vk::Return);
    EXPECT_EQ(menu.state(), PopupMenu::State::Chosen);
    EXPECT_EQ(menu.chosenCommand(), 12);
    // No panel is left once a command is chosen; an open menu counts its main panel as depth 1.
    EXPECT_EQ(menu.depth(), 0);
    // Once closed it lets events through.
    EXPECT_FALSE(menu.handle(key(InputEvent::Type::KeyUp, vk::Return)));
}

TEST(PopupMenu, ChoosingActsOnTheKeyRelease) {
    PopupMenu menu(sampleMenu(), 100, 100, {});
    tap(menu, vk::Down);
    // If the press already chose, the menu would be closed when the release came, and that release
    // would pass through to the program behind it.
    EXPECT_TRUE(menu.handle(key(InputEvent::Type::KeyDown, vk::Return)));
    EXPECT_TRUE(menu.open());
    EXPECT_TRUE(menu.handle(key(InputEvent::Type::KeyUp, vk::Return)));
    EXPECT_EQ(menu.chosenCommand(), 10);
}

TEST(PopupMenu, SubmenuByKeysAndEscapeClosesOneLevelAtATime) {
    PopupMenu menu(sampleMenu(), 100, 100, {});
    tap(menu, vk::Up); // from nothing to the last row
    EXPECT_EQ(menu.highlighted(0), kSub);
    tap(menu, vk::Right);
    ASSERT_EQ(menu.depth(), 2);
    // Opening by key lights the submenu's first row, so Return or the arrows can act there at
    // once.
    EXPECT_EQ(menu.highlighted(1), 0);
    tap(menu, vk::Left);
    EXPECT_EQ(menu.depth(), 1);
    EXPECT_EQ(menu.highlighted(0), kSub);
    tap(menu, vk::Return); // Enter opens a submenu too
    ASSERT_EQ(menu.depth(), 2);
    tap(menu, vk::Escape);
    EXPECT_EQ(menu.depth(), 1);
    EXPECT_TRUE(menu.open());
    tap(menu, vk::Escape);
    EXPECT_EQ(menu.state(), PopupMenu::State::Cancelled);
    // 0 stands for "nothing chosen", so a command with id 0 could not be told from a cancelled
    // menu by this value alone.
    EXPECT_EQ(menu.chosenCommand(), 0);
}

TEST(PopupMenu, MnemonicLetters) {
    {
        PopupMenu menu(sampleMenu(), 100, 100, {});
        tap(menu, 'B'); // grayed: highlighted only
        EXPECT_TRUE(menu.open());
        EXPECT_EQ(menu.highlighted(0), kBeta);
        tap(menu, 'Z'); // nobody's letter
        EXPECT_TRUE(menu.open());
        // Only one row has this letter and it is not grayed, so the letter acts at once: a submenu
        // opens, a command would be chosen.
        tap(menu, 'S');
        ASSERT_EQ(menu.depth(), 2);
        // A is Alpha's letter in the main menu, but the open submenu holds only One and Two, so
        // nothing happens. T then chooses Two, command 21.
        tap(menu, 'A'); // letters act in the deepest panel only
        EXPECT_TRUE(menu.open());
        tap(menu, 'T');
        EXPECT_EQ(menu.chosenCommand(), 21);
    }
    {
        ContextMenu shared;
        // Apple and Avocado share the letter A in rows 0 and 2. Three taps light 0, 2 and 0 again,
        // and Return then takes the lit row, which gives command 1.
        shared.mainMenu().addItem(1, "&Apple");
        shared.mainMenu().addItem(2, "&Bean");
        shared.mainMenu().addItem(3, "&Avocado");
        PopupMenu menu(std::move(shared), 0, 0, {});
        // One letter on several rows steps through them instead of choosing.
        tap(menu, 'A');
        EXPECT_EQ(menu.highlighted(0), 0);
        tap(menu, 'A');
        EXPECT_EQ(menu.highlighted(0), 2);
        tap(menu, 'A');
        EXPECT_EQ(menu.highlighted(0), 0);
        EXPECT_TRUE(menu.open());
        tap(menu, vk::Return);
        EXPECT_EQ(menu.chosenCommand(), 1);
    }
}

TEST(PopupMenu, MouseHoverOpensSubmenuAndReleaseChooses) {
    PopupMenu menu(sampleMenu(), 100, 100, {});
    moveTo(menu, menu.itemRect(0, kSub));
    ASSERT_EQ(menu.depth(), 2);
    EXPECT_EQ(menu.highlighted(0), kSub);
    // The submenu sits right of the main menu, level with its row.
    EXPECT_GE(menu.panelRect(1).left, menu.panelRect(0).right - 4);
    EXPECT_EQ(menu.itemRect(1, 0).top, menu.itemRect(0, kSub).top);

    moveTo(menu, menu.itemRect(0, kAlpha)); // back on another row: the submenu goes
    EXPECT_EQ(menu.depth(), 1);
    moveTo(menu, menu.itemRect(0, kSub));
    ASSERT_EQ(menu.depth(), 2);
    moveTo(menu, menu.itemRect(1, 1));
    EXPECT_EQ(menu.highlighted(1), 1);
    EXPECT_EQ(menu.highlighted(0), kSub); // the way back stays lit
    // The right button chooses just as the left one does.
    clickOn(menu, menu.itemRect(1, 1), MouseButton::Right);
    EXPECT_EQ(menu.state(), PopupMenu::State::Chosen);
    EXPECT_EQ(menu.chosenCommand(), 21);
}

TEST(PopupMenu, ClicksOnGrayedOrSeparatorDoNothingAndOutsideCancels) {
    PopupMenu menu(sampleMenu(), 100, 100, {});
    clickOn(menu, menu.itemRect(0, kBeta));
    EXPECT_TRUE(menu.open());
    clickOn(menu, menu.itemRect(0, kSeparator));
    EXPECT_TRUE(menu.open());
    // Moving onto the separator took the light off Beta without giving it to the separator, hence
    // -1.
    EXPECT_EQ(menu.highlighted(0), -1);
    // Pointer off the menu: the row lets go, nothing closes.
    EXPECT_TRUE(menu.handle(mouse(InputEvent::Type::MouseMove, 700, 500)));
    EXPECT_TRUE(menu.open());
    EXPECT_TRUE(menu.handle(mouse(InputEvent::Type::Wheel, 700, 500)));
    // A release outside (the end of a drag) does not close either.
    EXPECT_TRUE(menu.handle(mouse(InputEvent::Type::ButtonUp, 700, 500)));
    EXPECT_TRUE(menu.open());
    // Only a press outside cancels. That press is itself consumed, so the click that dismisses the
    // menu does not also act on what lies under it.
    EXPECT_TRUE(menu.handle(mouse(InputEvent::Type::ButtonDown, 700, 500)));
    EXPECT_EQ(menu.state(), PopupMenu::State::Cancelled);
    EXPECT_EQ(menu.chosenCommand(), 0);
}

TEST(PopupMenu, LosingTheWindowCancelsWithoutConsuming) {
    PopupMenu menu(sampleMenu(), 100, 100, {});
    InputEvent e;
    e.type = InputEvent::Type::Deactivated;
    // Returning false leaves the event to the rest of the program, which may have to react to the
    // lost window as well.
    EXPECT_FALSE(menu.handle(e));
    EXPECT_EQ(menu.state(), PopupMenu::State::Cancelled);
}

TEST(PopupMenu, StaysInsideThePicture) {
    // The point lies 5 pixels from the right and bottom edges of the 800 by 600 picture, too close
    // for the panel to open in its usual direction.
    PopupMenu menu(sampleMenu(), 795, 595, {});
    const Rect main = menu.panelRect(0);
    // No room right of or below the point: the menu opens left of and above it.
    EXPECT_LE(main.right, 795);
    EXPECT_LE(main.bottom, 595);
    EXPECT_GE(main.left, 0);
    EXPECT_GE(main.top, 0);
    tap(menu, vk::End);
    tap(menu, vk::Right);
    ASSERT_EQ(menu.depth(), 2);
    const Rect sub = menu.panelRect(1);
    EXPECT_LE(sub.right, main.left + 4); // to the parent's left
    // The submenu is bound by the picture's edge at 600, not by the point at 595 where the main
    // menu had to end.
    EXPECT_LE(sub.bottom, 600);
    EXPECT_GE(sub.left, 0);
}

// Reads the composed screen as 0x00RRGGBB.
std::uint32_t rgb(const Surface& s, int x, int y) {
    // Drops the top byte of the 32-bit pixel, so the comparisons depend on the colour alone.
    return s.GetPixelRaw(x, y) & 0xFFFFFFu;
}
// The smallest single colour channel in the rectangle, with right and bottom excluded; an empty
// one gives 255. A bare panel of 0xF0F0F0 reads as 0xF0, and one darker pixel lowers the result.
// It is not brightness: the highlight 0x0078D7 has a red of 0 and would read as black, so the
// checks below run before any row is lit.
int darkest(const Surface& s, const Rect& r) {
    int low = 255;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            for (int shift : {0, 8, 16})
                low = std::min(low, static_cast<int>((s.GetPixelRaw(x, y) >> shift) & 0xFF));
    return low;
}

TEST(PopupMenu, DrawsOnTopLayerAndLeavesTheListWhenClosed) {
    // Declared before the menu, these outlive it; the menu is given pointers to the layer list and
    // the fonts, and the list one to the region.
    DirtyRegion region;
    LayerList layers(&region);
    font::FontLibrary fonts;
    Surface screen;
    ASSERT_TRUE(screen.Create(800, 600, 32));

    PopupMenu menu(sampleMenu(), 100, 100, {&layers, &fonts});
    // The constructor alone puts the layer into the list; no separate call shows the menu.
    ASSERT_EQ(layers.Layers().size(), 1u);
    EXPECT_EQ(layers.Layers().back()->z(), kPopupZ);
    layers.ComposeAll(screen, AnimationLayers::Include, SnapshotLayers::Include);

    const Rect panel = menu.panelRect(0);
    const Rect alpha = menu.itemRect(0, kAlpha);
    EXPECT_EQ(rgb(screen, panel.left, panel.top), 0x7A7A7Au);         // border
    EXPECT_EQ(rgb(screen, panel.left + 2, panel.top + 2), 0xF0F0F0u); // panel
    EXPECT_EQ(rgb(screen, alpha.left + 2, alpha.top + 2), 0xF0F0F0u); // nothing lit yet
    const Rect check = menu.itemRect(0, kCheck);
    // The check mark sits in the left column of the checked row only.
    const Rect checkColumn{check.left, check.top, check.left + PopupMenu::kCheckColumn,
                           check.bottom};
    const Rect alphaColumn{alpha.left, alpha.top, alpha.left + PopupMenu::kCheckColumn,
                           alpha.bottom};
    EXPECT_LT(darkest(screen, checkColumn), 0x40);
    // Exactly the panel's own value, so not a single pixel of Alpha's column was drawn darker.
    EXPECT_EQ(darkest(screen, alphaColumn), 0xF0);
    // The submenu row carries an arrow at its right end.
    const Rect sub = menu.itemRect(0, kSub);
    // The mark and the arrow are checked whether or not the fonts loaded; only the text checks
    // below depend on them.
    EXPECT_LT(
        darkest(screen, Rect{sub.right - PopupMenu::kArrowColumn, sub.top, sub.right, sub.bottom}),
        0x40);

    if (fonts.ok()) {
        // Cuts off the check and arrow columns. Without that, the dark mark in the Check row would
        // pass for text.
        const auto textArea = [](const Rect& row) {
            return Rect{row.left + PopupMenu::kCheckColumn, row.top,
                        row.right - PopupMenu::kArrowColumn, row.bottom};
        };
        EXPECT_LT(darkest(screen, textArea(check)), 0x40); // black text
        const int grayed = darkest(screen, textArea(menu.itemRect(0, kBeta)));
        EXPECT_LT(grayed, 0xF0); // something is written ...
        EXPECT_GE(grayed, 0x8D); // ... in grey
    }

    // Forgets what opening the menu marked, so what is counted next comes from the highlight
    // alone.
    region.Clear();
    tap(menu, vk::Down); // Alpha lit: only the panel's area is dirty
    EXPECT_TRUE(region.count() > 0 && !region.full());
    // Lighting one row marks the whole panel, not just that row.
    EXPECT_EQ(region.bounds(), panel);
    // Redraws over the picture composed earlier. The pixel that was plain panel then must now have
    // the highlight's colour.
    layers.ComposeDirty(screen, AnimationLayers::Include, SnapshotLayers::Include);
    EXPECT_EQ(rgb(screen, alpha.left + 2, alpha.top + 2), 0x0078D7u);

    region.Clear();
    tap(menu, vk::Escape);
    // The menu object is still alive here, so it was the closing that took the layer out, not the
    // destructor.
    EXPECT_TRUE(layers.Layers().empty());
    EXPECT_TRUE(region.full() || region.count() > 0); // the menu's area is redrawn
}

TEST(VersionDialog, ClosesOnKeysAndOnAClickReleasedOnOk) {
    for (int code : {vk::Return, vk::Escape, vk::Space}) {
        // A new box for each key, since the one before is closed for good by its release.
        VersionDialog box("Quilla", VersionDialog::kVersionLine, {});
        EXPECT_TRUE(box.handle(key(InputEvent::Type::KeyDown, code)));
        EXPECT_TRUE(box.open()); // the release closes, so no stray release follows
        EXPECT_TRUE(box.handle(key(InputEvent::Type::KeyUp, code)));
        EXPECT_FALSE(box.open());
    }
    VersionDialog box("Quilla", VersionDialog::kVersionLine, {});
    const Rect ok = box.buttonRect();
    // The release of an unrelated key is consumed but does not close the box: while open, it keeps
    // input from whatever is behind it.
    EXPECT_TRUE(box.handle(key(InputEvent::Type::KeyUp, 'A')));
    // A click elsewhere, and a press on OK released away from it, do nothing.
    EXPECT_TRUE(box.handle(mouse(InputEvent::Type::ButtonDown, 10, 10)));
    EXPECT_TRUE(box.handle(mouse(InputEvent::Type::ButtonUp, 10, 10)));
    EXPECT_TRUE(box.handle(mouse(InputEvent::Type::ButtonDown, centreX(ok), centreY(ok))));
    // 5 pixels past the button's right edge at the same height, so only the horizontal position
    // puts it outside.
    EXPECT_TRUE(box.handle(mouse(InputEvent::Type::ButtonUp, ok.right + 5, centreY(ok))));
    EXPECT_TRUE(box.open());
    // A release on OK without a press on it first does nothing either.
    EXPECT_TRUE(box.handle(mouse(InputEvent::Type::ButtonUp, centreX(ok), centreY(ok))));
    // The release outside must also have ended the earlier press. Were that press still
    // remembered, the release on OK just sent would have closed the box.
    EXPECT_TRUE(box.open());
    EXPECT_TRUE(box.handle(mouse(InputEvent::Type::ButtonDown, centreX(ok), centreY(ok))));
    EXPECT_TRUE(box.handle(mouse(InputEvent::Type::ButtonUp, centreX(ok), centreY(ok))));
    EXPECT_FALSE(box.open());
    EXPECT_FALSE(box.handle(key(InputEvent::Type::KeyUp, vk::Return)));
}

TEST(VersionDialog, DrawsCentredAboveEverything) {
    LayerList layers;
    {
        // Layers without fonts: the box must still take its place in the list and report its
        // rectangles.
        VersionDialog box("Quilla", VersionDialog::kVersionLine, {&layers, nullptr});
        ASSERT_EQ(layers.Layers().size(), 1u);
        EXPECT_EQ(layers.Layers().back()->z(), kPopupZ);
        // The edges add up to the picture's width exactly when the box is centred, whatever its
        // size: edges at 250 and 550, for example, give 800. The next line does the same for the
        // height of 600, and no halving can round an error away.
        EXPECT_EQ(box.boxRect().left + box.boxRect().right, 800);
        EXPECT_EQ(box.boxRect().top + box.boxRect().bottom, 600);
        EXPECT_TRUE(box.boxRect().contains(box.buttonRect().left, box.buttonRect().top));
        // close() takes the layer out at once, before the box goes out of scope.
        box.close();
        EXPECT_TRUE(layers.Layers().empty());
    }
}

} // namespace
} // namespace quilla
