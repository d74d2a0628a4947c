/*
 * Runs the save and load screen as an overlay above a recording scene and checks page choice,
 * selection, comment entry, confirmation and closing. A rig builds the services by hand, writes a
 * small picture archive and save files into a temporary directory, and routes keys and clicks
 * through the scene manager. Time moves only when a test asks for a pass, which fires the virtual
 * timer and then steps the scenes. A chosen load or save reaches the scene after the fade-out, so
 * tests act first, run passes until the overlay is gone and then compare the scene's log.
 */
#include "menus/SaveLoadScreen.h"

#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/SceneManager.h"
#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/PazWriter.h"
#include "media/font/FontLibrary.h"
#include "media/layer/DirtyRegion.h"
#include "media/layer/LayerList.h"
#include "media/picture/PngCodec.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "save/SaveFile.h"
#include "support/TestPaths.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace quilla;
namespace fs = std::filesystem;
namespace vk = quilla::platform::vk;
using platform::MessageBoxAnswer;

namespace {

// 0x00BBGGRR colours that tell the screen's pictures apart.
constexpr std::uint32_t kBase0Colour = 0x102030;
// Page 0 and the other pages have separate backgrounds, so one pixel tells which of them was
// drawn.
constexpr std::uint32_t kBaseColour = 0x405060;
constexpr std::uint32_t kSelectColour = 0x00FF00;

// Encodes a single-colour picture by saving it to a temporary file and reading the bytes back. The
// caller gets the bytes themselves and does not depend on that file.
std::string pngOf(int width, int height, std::uint32_t colour, int alpha = 255) {
    test::TempDir dir;
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    s.FillRect(colour, alpha);
    const auto file = dir / "picture.png";
    EXPECT_TRUE(SaveAsPng(s, file));
    return test::readFile(file);
}

// Whether two 0x00BBGGRR colours agree within the rounding of a blend.
bool near(std::uint32_t a, std::uint32_t b) {
    // Compares the three colour bytes and ignores the top one, so callers need not mask off alpha.
    // A difference of 2 per channel passes: 0xFD matches 0xFF, 0xFC does not.
    for (int shift = 0; shift < 24; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 0xFF);
        const int y = static_cast<int>((b >> shift) & 0xFF);
        if (x - y > 2 || y - x > 2) return false;
    }
    return true;
}

// The save file's header as the game writes it, then a few body bytes that
// the screen never reads.
std::string saveBytes(std::string_view comment, std::int32_t route) {
    // Building the string from a literal stops at its end, so the zero byte after the signature is
    // added separately; the comment gets its own terminator the same way.
    std::string bytes("brelin/quilla bereton 1.00");
    bytes += '\0';
    bytes += comment;
    bytes += '\0';
    // The route is stored in four bytes, lowest first: 2 becomes 02 00 00 00. The unsigned cast
    // keeps the shifts well defined for a negative route.
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((static_cast<std::uint32_t>(route) >> (8 * i)) & 0xFF);
    bytes += "body";
    return bytes;
}

// A scene that records what the closing screen asks of it.
class RecordingScene : public Scene {
  public:
    bool update() override { return true; }
    bool loadFromFile(const std::string& file) override {
        // Calls are kept as text in the order they arrive, so a test can check that the closing
        // notice comes before the load or save.
        log.push_back("load " + file);
        return true;
    }
    bool saveToFile(const SaveRequest& request) override {
        log.push_back("save " + request.file + " " + request.thumbnailFile + " " + request.comment);
        return true;
    }
    void onOverlayClosed() override { log.push_back("closed"); }
    std::vector<std::string> log;
};

// The services the screen uses, built by hand: the system archive with the
// screen's pictures, a save directory, settings, layers, a virtual clock and
// a headless platform; a recording scene is current.
struct Rig {
    // The directory comes first because the settings path below is built from it during
    // construction. In the same way keys precede archives, and the region precedes the layers that
    // point to it.
    test::TempDir dir;
    KeyTable keys = *KeyTable::embedded();
    ArchiveSlots archives{keys};
    platform::HeadlessPlatform platform;
    platform::VirtualTimerDevice timer;
    GameClock clock;
    SystemParams settings{dir / "save" / "sysparams.txt"};
    DirtyRegion region;
    LayerList layers{&region};
    SceneManager scenes;
    Engine engine;
    // Borrowed from the scene manager, which owns the scene; the pointer is for reading the log
    // while the rig lives.
    RecordingScene* scene = nullptr;

    explicit Rig(bool withBackgrounds = true) {
        // The settings already name a file in this directory, so it must exist before that file or
        // a save is written.
        fs::create_directories(dir / "save");
        auto writer = PazWriter::forArchive(keys, "sys", 7);
        EXPECT_TRUE(writer);
        // Leaving the two backgrounds out gives the rig of a screen that cannot build its page.
        if (withBackgrounds) {
            EXPECT_TRUE(writer->add("saveloadBase0.png", pngOf(800, 600, kBase0Colour)));
            EXPECT_TRUE(writer->add("saveloadBase.png", pngOf(800, 600, kBaseColour)));
        }
        EXPECT_TRUE(writer->add("saveloadSelect.png", pngOf(344, 99, kSelectColour)));
        EXPECT_TRUE(writer->add("saveloadButtons.png", pngOf(250, 28, 0xFFFFFF)));
        EXPECT_TRUE(writer->writeTo(dir / "sys.paz"));
        PazArchive& sys = archives.slot(ArchiveSlot::System);
        // Both keys are derived from "sys", the name the writer was given above, and are set
        // before the archive is opened.
        EXPECT_TRUE(sys.SetIndexKey(keys.indexKey("sys")));
        EXPECT_TRUE(sys.SetDataKey(keys.dataKey("sys")));
        // The path is passed without its extension, although the file on disk is sys.paz.
        EXPECT_TRUE(sys.Open((dir / "sys").string()));
        EXPECT_TRUE(clock.start(GameClock::defaultUnit, timer));

        // The engine holds plain pointers to members of this rig, so a rig must stay where it was
        // built. Fonts are not set here; the test that looks at text adds them before opening the
        // screen.
        engine.platform = &platform;
        engine.clock = &clock;
        engine.settings = &settings;
        engine.scenes = &scenes;
        engine.archives = &archives;
        engine.keys = &keys;
        engine.layers = &layers;
        engine.saveDirectory = dir / "save";

        auto recording = std::make_unique<RecordingScene>();
        // The pointer is taken before the move, which leaves the unique_ptr empty. The step after
        // scheduling gives the manager its chance to take the scene up before a test opens an
        // overlay.
        scene = recording.get();
        EXPECT_TRUE(scenes.schedule(std::move(recording)));
        (void)scenes.step();
    }
    // A destructor's body runs before any member is destroyed. The engine is declared after the
    // scenes and goes first, so an overlay still open is dealt with here, while the engine it was
    // built with exists.
    ~Rig() { scenes.shutdown(); }

    fs::path savePath(int slot) const { return saveFilePath(dir / "save", slot); }

    // A used slot: save file and thumbnail, written `ageHours` ago.
    void addSave(int slot, std::string_view comment = "", int route = 0, int ageHours = 1) {
        // The age is set after the save file is written, because writing would replace the time
        // again. The thumbnail keeps its own writing time, so the ages of a test live in the save
        // files alone.
        test::writeFile(savePath(slot), saveBytes(comment, route));
        test::writeFile(thumbnailPath(dir / "save", slot), pngOf(100, 75, 0x0000FF));
        fs::last_write_time(savePath(slot),
                            fs::file_time_type::clock::now() - std::chrono::hours(ageHours));
    }

    // Opens the screen and runs passes until it has faded in.
    SaveLoadScreen& open(SaveLoadMode mode) {
        auto screen = std::make_unique<SaveLoadScreen>(engine, mode);
        // Ownership passes to the scene manager, so the reference is taken before the move. It is
        // valid while the overlay is open; tests read the screen before they run it until closed.
        SaveLoadScreen& ref = *screen;
        EXPECT_TRUE(scenes.openOverlay(std::move(screen)));
        // The limit turns a fade that does not finish into a failed expectation instead of an
        // endless loop.
        for (int i = 0; i < 200 && ref.phase() != SaveLoadScreen::Phase::Shown; ++i)
            pass();
        EXPECT_EQ(ref.phase(), SaveLoadScreen::Phase::Shown);
        return ref;
    }
    void pass() {
        // The timer fires first, so that the step which follows sees the new time and the fade can
        // advance.
        timer.fire();
        (void)scenes.step();
    }
    // Passes until the overlay is gone; false when it stays.
    bool runUntilClosed() {
        // The overlay pointer is asked for again on each round, since the pass may just have
        // removed it.
        for (int i = 0; i < 200 && scenes.overlay(); ++i)
            pass();
        return scenes.overlay() == nullptr;
    }
    // Keys are sent as releases alone; the tests rely on the screen acting when a key comes up.
    void key(int code) { scenes.routeKeyUp(code); }
    void click(int x, int y) {
        // Press and release go to the same point, as the screen needs both over one target.
        scenes.routeMouse(x, y, ButtonState::Pressed, MouseMotion::Button);
        scenes.routeMouse(x, y, ButtonState::None, MouseMotion::Button);
    }
    void doubleClick(int x, int y) {
        // Follows the order in which Windows reports a double click: a full first click, then the
        // double-click event in place of the second press, then its release. The first click
        // selects the slot that the second one uses.
        click(x, y);
        scenes.routeMouse(x, y, ButtonState::DoubleClick, MouseMotion::Button);
        scenes.routeMouse(x, y, ButtonState::None, MouseMotion::Button);
    }
    // The centre of slot position i.
    static std::pair<int, int> slotPoint(int i) {
        const Rect& r = SaveLoadScreen::kSlotRects[static_cast<std::size_t>(i)];
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST(SaveLoadScreen, LoadModeOpensOnThePageOfTheNewestSave) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> saves; // slot, age in hours
        int page;
    };
    // With ten slots to a page the expected page is the newest slot divided by 10: slot 57 gives
    // page 5. Slot 0, the auto save, is left out, so slot 23 decides even though it is five hours
    // older.
    const std::vector<Case> cases = {
        {"no saves", {}, 0},
        {"the auto save does not count", {{0, 0}, {23, 5}}, 2},
        {"a newer quick save wins", {{4, 1}, {57, 3}}, 0},
        {"a newer manual save wins", {{4, 3}, {57, 1}, {31, 2}}, 5},
        {"the later slot wins a tie", {{4, 2}, {99, 2}}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig per case gives an empty save directory, so files of earlier cases cannot win.
        Rig rig;
        for (auto [slot, age] : c.saves)
            rig.addSave(slot, "", 0, age);
        SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
        EXPECT_EQ(screen.page(), c.page);
        EXPECT_TRUE(screen.pageBuilt());
    }
}

TEST(SaveLoadScreen, ShowsWhichSlotsAreUsedAndTheirComments) {
    Rig rig;
    // On page 1 the position is the slot number minus 10: slot 12 is position 2 and slot 15 is
    // position 5.
    rig.addSave(12, "first", 2);
    rig.addSave(15, "second");
    // A save without its thumbnail does not count as used.
    test::writeFile(rig.savePath(13), saveBytes("orphan", 0));
    // Save mode opens on the stored page and not on that of the newest save, so the page is set
    // before opening.
    rig.settings.setLastSavePageNumber(1);
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Save);
    ASSERT_EQ(screen.page(), 1);
    for (int i = 0; i < kSlotsPerPage; ++i)
        EXPECT_EQ(screen.slotUsed(i), i == 2 || i == 5) << i;
    EXPECT_EQ(screen.slotComment(2), "first");
    EXPECT_EQ(screen.slotComment(5), "second");
    // Page 1 shows its own background.
    EXPECT_EQ(screen.pagePicture().GetPixel(5, 5) & 0xFFFFFF, kBaseColour);
}

TEST(SaveLoadScreen, SaveModeNeverShowsPageZero) {
    struct Case {
        int stored;
        int page;
    };
    // The stored page is limited to 1..9: 0 and -3 become 1, 12 becomes 9, and 5 stays.
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{5, 5}, Case{12, 9}}) {
        SCOPED_TRACE(c.stored);
        Rig rig;
        rig.settings.setLastSavePageNumber(c.stored);
        SaveLoadScreen& screen = rig.open(SaveLoadMode::Save);
        EXPECT_EQ(screen.page(), c.page);
        // The clamped value is written back.
        EXPECT_EQ(rig.settings.lastSavePageNumber(), c.page);
        // A second object on the same file shows that the value reached the disk and not just the
        // rig's settings in memory.
        SystemParams reread{rig.dir / "save" / "sysparams.txt"};
        EXPECT_EQ(reread.lastSavePageNumber(), c.page);
    }

    Rig rig;
    rig.settings.setLastSavePageNumber(1);
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Save);
    // Keys and buttons have to keep the same lower limit, so each way back is tried from page 1.
    rig.key(vk::Prior);
    EXPECT_EQ(screen.page(), 1);
    rig.click(487, 570); // the previous-page button
    EXPECT_EQ(screen.page(), 1);
    // Home goes to the lowest page of the mode, which is 1 when saving and 0 when loading.
    rig.key(vk::Home);
    EXPECT_EQ(screen.page(), 1);
    rig.key(vk::Next);
    EXPECT_EQ(screen.page(), 2);
    rig.key(vk::End);
    EXPECT_EQ(screen.page(), 9);
    rig.click(600, 570); // the next-page button does nothing on page 9
    EXPECT_EQ(screen.page(), 9);
    rig.key(vk::Prior);
    EXPECT_EQ(screen.page(), 8);
}

TEST(SaveLoadScreen, LoadModeReachesPageZero) {
    Rig rig;
    // Slot 35 makes the screen open on page 3, so that Home has somewhere to go.
    rig.addSave(35);
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
    ASSERT_EQ(screen.page(), 3);
    rig.key(vk::Home);
    EXPECT_EQ(screen.page(), 0);
    EXPECT_EQ(screen.pagePicture().GetPixel(5, 5) & 0xFFFFFF, kBase0Colour);
    rig.key(vk::Prior);
    EXPECT_EQ(screen.page(), 0);
}

TEST(SaveLoadScreen, ArrowKeysMoveTheSelection) {
    struct Case {
        int from; // -1: nothing selected
        int key;
        int to;
    };
    // The slots act as two columns of five, 0 to 4 and 5 to 9. Up and Down wrap within a column: 0
    // goes up to 4, and 9 goes down to 5. Right moves across the row and then on to the next one,
    // 0 to 5 and 5 to 1, with 9 returning to 0; Left runs the other way. With nothing selected, Up
    // and Left start at 9, Down and Right at 0.
    const std::vector<Case> cases = {
        {-1, vk::Up, 9},   {-1, vk::Left, 9}, {-1, vk::Down, 0}, {-1, vk::Right, 0},
        {0, vk::Up, 4},    {4, vk::Down, 0},  {5, vk::Up, 9},    {9, vk::Down, 5},
        {2, vk::Up, 1},    {7, vk::Down, 8},  {0, vk::Right, 5}, {5, vk::Right, 1},
        {9, vk::Right, 0}, {0, vk::Left, 9},  {1, vk::Left, 5},  {4, vk::Right, 9},
    };
    Rig rig;
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        // Changing the page clears the selection; a click selects a slot.
        rig.key(vk::End);
        // Both keys are needed: the screen is on page 0 already, so Home alone would not change
        // the page and the old selection would stay.
        rig.key(vk::Home);
        ASSERT_EQ(screen.selected(), -1);
        if (c.from >= 0) {
            // The slots are empty here, which also shows that a slot can be selected without
            // holding a save.
            auto [x, y] = Rig::slotPoint(c.from);
            rig.click(x, y);
            ASSERT_EQ(screen.selected(), c.from);
        }
        rig.key(c.key);
        EXPECT_EQ(screen.selected(), c.to);
    }
}

TEST(SaveLoadScreen, SelectionFrameMovesWithTheSelection) {
    Rig rig;
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
    const Rect& a = SaveLoadScreen::kSlotRects[1];
    const Rect& b = SaveLoadScreen::kSlotRects[6];
    rig.click(a.left + 5, a.top + 5);
    // The frame is blended onto the page, so its colour is compared with a small tolerance.
    EXPECT_TRUE(near(screen.pagePicture().GetPixel(a.left + 1, a.top + 1), kSelectColour));
    rig.click(b.left + 5, b.top + 5);
    EXPECT_TRUE(near(screen.pagePicture().GetPixel(b.left + 1, b.top + 1), kSelectColour));
    // The old frame is gone: the background shows again.
    EXPECT_EQ(screen.pagePicture().GetPixel(a.left + 1, a.top + 1) & 0xFFFFFF, kBase0Colour);
}

TEST(SaveLoadScreen, DoubleClickOnAUsedSlotLoadsIt) {
    Rig rig;
    rig.addSave(23, "to load");
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
    ASSERT_EQ(screen.page(), 2);
    // Slot 23 is position 3 on page 2.
    auto [x, y] = Rig::slotPoint(3);
    rig.doubleClick(x, y);
    // The double click starts the fade at once, but the load is not handed over until the overlay
    // has gone.
    EXPECT_EQ(screen.phase(), SaveLoadScreen::Phase::FadingOut);
    ASSERT_TRUE(rig.runUntilClosed());
    // The scene is told of the closing first and asked to load second; the comparison fails if the
    // two change places.
    const std::vector<std::string> expected = {"closed", "load " + rig.savePath(23).string()};
    EXPECT_EQ(rig.scene->log, expected);
    EXPECT_EQ(rig.savePath(23).filename(), "quil0023.sav");
    // Loading also stores the page, so the next visit in save mode would start from 2.
    EXPECT_EQ(rig.settings.lastSavePageNumber(), 2);
}

TEST(SaveLoadScreen, EnterLoadsTheSelectedSlot) {
    Rig rig;
    rig.addSave(7);
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
    ASSERT_EQ(screen.page(), 0);
    rig.key(vk::Up);   // slot 9
    rig.key(vk::Left); // slot 4
    rig.key(vk::Left); // slot 8
    rig.key(vk::Up);   // slot 7
    ASSERT_EQ(screen.selected(), 7);
    // Enter acts on the selection just as a double click does, here with a selection made by keys
    // alone. On page 0 position and slot number are the same.
    rig.key(vk::Return);
    ASSERT_TRUE(rig.runUntilClosed());
    const std::vector<std::string> expected = {"closed", "load " + rig.savePath(7).string()};
    EXPECT_EQ(rig.scene->log, expected);
}

TEST(SaveLoadScreen, AnEmptySlotCannotBeLoaded) {
    Rig rig;
    rig.addSave(12);
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
    auto [x, y] = Rig::slotPoint(4);
    rig.doubleClick(x, y);
    // Enter is tried as well, since the double click has left the empty slot selected and both
    // ways must be refused.
    rig.key(vk::Return);
    EXPECT_EQ(screen.selected(), 4);
    EXPECT_EQ(screen.phase(), SaveLoadScreen::Phase::Shown);
    // Enough passes for a fade-out to finish, so a closing that started unnoticed would show up as
    // a missing overlay.
    for (int i = 0; i < 100; ++i)
        rig.pass();
    EXPECT_NE(rig.scenes.overlay(), nullptr);
    EXPECT_TRUE(rig.scene->log.empty());
}

TEST(SaveLoadScreen, SingleClicksOnlySelect) {
    Rig rig;
    rig.addSave(2);
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
    auto [x, y] = Rig::slotPoint(2);
    rig.click(x, y);
    // Two quick single clicks are not counted as a double click; that takes the DoubleClick event
    // itself.
    rig.click(x, y);
    // A press on one slot released over another does nothing.
    auto [x2, y2] = Rig::slotPoint(6);
    // The selection must not follow the press to position 6, and the release over the used slot
    // must not start a load.
    rig.scenes.routeMouse(x2, y2, ButtonState::Pressed, MouseMotion::Button);
    rig.scenes.routeMouse(x, y, ButtonState::None, MouseMotion::Button);
    EXPECT_EQ(screen.selected(), 2);
    EXPECT_EQ(screen.phase(), SaveLoadScreen::Phase::Shown);
}

TEST(SaveLoadScreen, SavingAnEmptySlotTakesTheTypedComment) {
    Rig rig;
    rig.settings.setLastSavePageNumber(4);
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Save);
    auto [x, y] = Rig::slotPoint(1);
    rig.doubleClick(x, y);
    ASSERT_TRUE(screen.commentDialogOpen());
    // Text input of the platform is on while the dialog is open and is turned off again when it
    // closes.
    EXPECT_EQ(rig.platform.textInput(), true);
    // The dialog starts with the sample comment; clear it and type anew.
    for (int i = 0; i < 20; ++i)
        rig.key(vk::Back);
    // A backslash in the comment is turned into the two-byte character 81 8F, the full-width yen
    // sign of Shift-JIS.
    rig.scenes.routeText("a\\b");
    rig.key(vk::Return);
    EXPECT_FALSE(screen.commentDialogOpen());
    EXPECT_EQ(rig.platform.textInput(), false);
    // An empty slot needs no confirmation, so no message box may have been shown.
    EXPECT_TRUE(rig.platform.shownBoxes().empty());
    ASSERT_TRUE(rig.runUntilClosed());
    // The literal is split because b is a hexadecimal digit; in one piece it would be read as part
    // of the escape before it.
    const std::string comment = "a\x81\x8F"
                                "b";
    // Position 1 on page 4 is slot 41, and the request carries its save path, thumbnail path and
    // converted comment.
    const std::vector<std::string> expected = {
        "closed", "save " + rig.savePath(41).string() + " " +
                      thumbnailPath(rig.dir / "save", 41).string() + " " + comment};
    EXPECT_EQ(rig.scene->log, expected);
}

TEST(SaveLoadScreen, CommentDialogEditing) {
    // Text arrives as UTF-8 and is kept in Shift-JIS; Backspace takes a
    // whole character; what code page 932 cannot hold is dropped.
    CommentDialog dialog(nullptr, nullptr, nullptr, "x");
    // The first character becomes the two bytes 82 A0 and b stays one byte. The four-byte emoji
    // has no counterpart in the code page and leaves nothing behind.
    dialog.onText("あb\xF0\x9F\x98\x80");
    EXPECT_EQ(dialog.text(), "x\x82\xA0"
                             "b");
    dialog.onKeyUp(vk::Back);
    EXPECT_EQ(dialog.text(), "x\x82\xA0");
    // Both bytes of the character go together; removing just the last one would leave half a
    // character.
    dialog.onKeyUp(vk::Back);
    EXPECT_EQ(dialog.text(), "x");
    dialog.onKeyUp(vk::Back);
    // One Backspace more than there is text: the empty string has to stay empty.
    dialog.onKeyUp(vk::Back);
    EXPECT_EQ(dialog.text(), "");
    // Typing stops at the stored comment's limit.
    dialog.onText(std::string(150, 'z'));
    // Each z is one byte in Shift-JIS, so the text fills the limit exactly and the rest of the 150
    // is dropped.
    EXPECT_EQ(dialog.text().size(), CommentDialog::kMaxTextBytes);
    EXPECT_EQ(dialog.result(), CommentDialog::Result::Open);

    // The buttons act on a press and release over the same button.
    CommentDialog clicked(nullptr, nullptr, nullptr, "c");
    const Rect ok = CommentDialog::kOkButton;
    const Rect cancel = CommentDialog::kCancelButton;
    clicked.onMouse(ok.left + 2, ok.top + 2, ButtonState::Pressed, MouseMotion::Button);
    // Pressed on OK but released on Cancel: neither button may act, so the dialog stays open.
    clicked.onMouse(cancel.left + 2, cancel.top + 2, ButtonState::None, MouseMotion::Button);
    EXPECT_EQ(clicked.result(), CommentDialog::Result::Open);
    clicked.onMouse(cancel.left + 2, cancel.top + 2, ButtonState::Pressed, MouseMotion::Button);
    clicked.onMouse(cancel.left + 2, cancel.top + 2, ButtonState::None, MouseMotion::Button);
    EXPECT_EQ(clicked.result(), CommentDialog::Result::Cancelled);
}

TEST(SaveLoadScreen, CancellingTheCommentAbortsTheSave) {
    Rig rig;
    rig.settings.setLastSavePageNumber(1);
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Save);
    auto [x, y] = Rig::slotPoint(0);
    rig.doubleClick(x, y);
    ASSERT_TRUE(screen.commentDialogOpen());
    rig.scenes.routeMouse(x, y, ButtonState::None, MouseMotion::Button); // not a dialog button
    EXPECT_TRUE(screen.commentDialogOpen());
    // While the dialog is open Escape belongs to it, so the first press ends the comment and
    // leaves the screen showing.
    rig.key(vk::Escape);
    EXPECT_FALSE(screen.commentDialogOpen());
    EXPECT_FALSE(rig.platform.textInput());
    EXPECT_EQ(screen.phase(), SaveLoadScreen::Phase::Shown);
    // The screen is usable again and Esc now closes it without an action.
    rig.key(vk::Escape);
    ASSERT_TRUE(rig.runUntilClosed());
    // The abandoned save must not reach the scene, not even after the screen has closed.
    const std::vector<std::string> expected = {"closed"};
    EXPECT_EQ(rig.scene->log, expected);
}

TEST(SaveLoadScreen, OverwritingAUsedSlotAsksFirst) {
    for (const MessageBoxAnswer answer : {MessageBoxAnswer::No, MessageBoxAnswer::Yes}) {
        const bool yes = answer == MessageBoxAnswer::Yes;
        SCOPED_TRACE(yes ? "yes" : "no");
        Rig rig;
        // Slot 16 is position 6 on page 1, four steps up from no selection.
        rig.addSave(16, "old comment");
        rig.settings.setLastSavePageNumber(1);
        SaveLoadScreen& screen = rig.open(SaveLoadMode::Save);
        rig.key(vk::Up); // slot 9
        rig.key(vk::Up); // slot 8
        rig.key(vk::Up); // slot 7
        rig.key(vk::Up); // slot 6
        rig.key(vk::Return);
        ASSERT_TRUE(screen.commentDialogOpen());
        // The answer is queued before the key, because the box is asked and answered within that
        // key call.
        rig.platform.pushAnswer(answer);
        rig.key(vk::Return); // keep the slot's old comment
        ASSERT_EQ(rig.platform.shownBoxes().size(), 1u);
        EXPECT_EQ(rig.platform.shownBoxes()[0].text,
                  "すでにセーブされています。上書きしてもいいですか？");
        // The default answer is No, so confirming without reading does not overwrite the save.
        EXPECT_EQ(rig.platform.shownBoxes()[0].style, platform::MessageBoxStyle::YesNoDefaultNo);
        if (!yes) {
            EXPECT_EQ(screen.phase(), SaveLoadScreen::Phase::Shown);
            // The overlay is still open here; the rig's destructor takes care of it.
            continue;
        }
        ASSERT_TRUE(rig.runUntilClosed());
        // The dialog starts with the slot's own comment, so confirming it unchanged sends that
        // comment with the save request.
        const std::vector<std::string> expected = {
            "closed", "save " + rig.savePath(16).string() + " " +
                          thumbnailPath(rig.dir / "save", 16).string() + " old comment"};
        EXPECT_EQ(rig.scene->log, expected);
    }
}

TEST(SaveLoadScreen, EscapeAndRightButtonCloseWithoutAction) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Rig rig;
        rig.addSave(11);
        SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
        auto [x, y] = Rig::slotPoint(1);
        // A used slot is selected on purpose: if closing acted on the selection, a load would
        // appear in the log.
        rig.click(x, y);
        if (way == 0)
            rig.key(vk::Escape);
        else if (way == 1)
            EXPECT_TRUE(rig.scenes.routeRightButton());
        else
            rig.click(730, 575); // the back button
        // All three ways must start the same fade and then report nothing but the closing.
        EXPECT_EQ(screen.phase(), SaveLoadScreen::Phase::FadingOut);
        ASSERT_TRUE(rig.runUntilClosed());
        const std::vector<std::string> expected = {"closed"};
        EXPECT_EQ(rig.scene->log, expected);
    }
}

TEST(SaveLoadScreen, WithoutAPageBackgroundTheScreenStillCloses) {
    Rig rig(false);
    rig.addSave(3);
    // The fade-in finishes even without a page, so open still returns a screen in its Shown phase.
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
    EXPECT_FALSE(screen.pageBuilt());
    auto [x, y] = Rig::slotPoint(3);
    // The slot holds a save, yet without a built page the click finds nothing to act on and the
    // screen stays.
    rig.doubleClick(x, y);
    EXPECT_EQ(screen.phase(), SaveLoadScreen::Phase::Shown);
    EXPECT_TRUE(rig.scenes.routeRightButton());
    ASSERT_TRUE(rig.runUntilClosed());
    const std::vector<std::string> expected = {"closed"};
    EXPECT_EQ(rig.scene->log, expected);
}

TEST(SaveLoadScreen, InputWaitsUntilTheFadeInEnds) {
    Rig rig;
    rig.addSave(5);
    // The screen is opened by hand because the rig's open runs passes until the fade-in is over.
    auto owned = std::make_unique<SaveLoadScreen>(rig.engine, SaveLoadMode::Load);
    SaveLoadScreen& screen = *owned;
    ASSERT_TRUE(rig.scenes.openOverlay(std::move(owned)));
    // One pass begins the fade but is far from ending it.
    rig.pass();
    ASSERT_EQ(screen.phase(), SaveLoadScreen::Phase::FadingIn);
    // Down would select position 0 if it were accepted, so -1 proves that the key was ignored and
    // not just without effect.
    rig.key(vk::Down);
    EXPECT_EQ(screen.selected(), -1);
    // The last layer in the list must be partly visible already, so the fade is under way and not
    // merely waiting.
    EXPECT_GT(rig.layers.Opacity(*rig.layers.Layers().back()), 0);
}

} // namespace

namespace {

// Whether some pixel of `area` has the colour `want` (0x00BBGGRR), give or
// take the glyph edges' blending.
bool anyPixel(const Surface& picture, const Rect& area, std::uint32_t want) {
    // The right and bottom edges are exclusive, and an empty area gives false. near ignores the
    // alpha byte, so the pixel is passed as it is.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (near(picture.GetPixel(x, y), want)) return true;
    return false;
}

TEST(SaveLoadScreen, TheNewestSavesAreWrittenInRed) {
    font::FontLibrary fonts;
    if (!fonts.ok()) GTEST_SKIP() << "no fonts";
    Rig rig;
    // Set before opening, since the page with its text is already drawn by the time open returns.
    rig.engine.fonts = &fonts;
    rig.addSave(12, "newest", 0, 1);
    rig.addSave(13, "older", 2, 5);
    SaveLoadScreen& screen = rig.open(SaveLoadMode::Load);
    ASSERT_EQ(screen.page(), 1);
    auto textArea = [](int i) {
        const Rect& r = SaveLoadScreen::kSlotRects[static_cast<std::size_t>(i)];
        // The first 128 pixels are left out because they hold the thumbnail, which addSave paints
        // in the very red (0x0000FF) that marks the newest save.
        return Rect{r.left + 128, r.top, r.right, r.bottom};
    };
    // Slot 12 is one hour old and slot 13 five, so position 2 must have red text without black,
    // and position 3 the reverse.
    EXPECT_TRUE(anyPixel(screen.pagePicture(), textArea(2), 0x0000FF));
    EXPECT_FALSE(anyPixel(screen.pagePicture(), textArea(2), 0x000000));
    EXPECT_TRUE(anyPixel(screen.pagePicture(), textArea(3), 0x000000));
    EXPECT_FALSE(anyPixel(screen.pagePicture(), textArea(3), 0x0000FF));
    // Slot 14 has no save, so no black text may appear there.
    EXPECT_FALSE(anyPixel(screen.pagePicture(), textArea(4), 0x000000));

    // The comment dialog draws with the same fonts.
    auto [x, y] = Rig::slotPoint(2);
    rig.doubleClick(x, y);
    // Load mode: no dialog; the screen is closing with the load.
    EXPECT_FALSE(screen.commentDialogOpen());
    // The backslash comes from the initial text here and not from typing; comment() has to convert
    // it all the same.
    CommentDialog dialog(&rig.platform, &rig.layers, &fonts, "\\#1{x}");
    dialog.onText("コメント");
    // Takes back the last typed character, so three of the four remain in the expected comment.
    dialog.onKeyUp(vk::Back);
    EXPECT_EQ(dialog.comment(), "\x81\x8F#1{x}" + sjis::fromUtf8("コメン"));
}

} // namespace
