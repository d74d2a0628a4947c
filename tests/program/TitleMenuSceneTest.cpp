/*
 * Runs the title menu against real archives, layers, a clock and a scene manager, but with a fake
 * game and fake overlays, and checks hit areas, fades, choices, launchers and music. TitleRig owns
 * the services and fills an Engine with pointers to them; its FakeFactory makes the other scenes
 * according to flags that a test sets beforehand, and collects a log of what was asked of them.
 * Time moves only through pass(), one tick and one scene step at a time, so fades can be counted
 * exactly. A click is routed at once, while the choice it makes is acted on in the next pass.
 */
#include "app/TitleMenuScene.h"
#include "app/ConfigLauncherScene.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "app/LoadLauncherScene.h"
#include "core/SceneManager.h"
#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/PazWriter.h"
#include "media/layer/DirtyRegion.h"
#include "media/layer/LayerList.h"
#include "media/picture/PngCodec.h"
#include "media/sound/SoundSystem.h"
#include "media/widget/WidgetGroup.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "script/VariableStore.h"
#include "media/sound/SoundFixtures.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>


#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quilla;

namespace {

// Colours (0x00BBGGRR) of the title pictures, one per button, so that the
// screen tells which one is drawn.
constexpr std::uint32_t kBackgroundColour = 0x202020;
const std::map<std::string, std::uint32_t> kButtonColours = {
    {"mainmenuNewGame.png", 0x0000FF}, {"mainmenuLoadGame.png", 0x00FF00},
    {"mainmenuSystem.png", 0xFF0000},  {"mainmenuMemories.png", 0xFFFF00},
    {"mainmenuExit.png", 0x00FFFF},
};

// Goes through a file because the codec saves to a path. The bytes are read into the result before
// `dir` goes out of scope at the end of the function.
std::string pngOf(int width, int height, std::uint32_t colour) {
    test::TempDir dir;
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    s.FillRect(colour, 255);
    const auto file = dir / "picture.png";
    EXPECT_TRUE(SaveAsPng(s, file));
    return test::readFile(file);
}

// The title's pictures as PNG files, made once: an 800 x 600 background and
// a 220 x 42 picture per button.
const std::map<std::string, std::string>& titlePictures() {
    static const std::map<std::string, std::string> pictures = [] {
        std::map<std::string, std::string> m;
        m["topmenu.png"] = pngOf(800, 600, kBackgroundColour);
        for (const auto& [name, colour] : kButtonColours)
            m[name] = pngOf(220, 42, colour);
        return m;
    }();
    return pictures;
}

// Half a second of a stereo tone as an Ogg Vorbis file: the title music of
// the tests.
std::string toneOgg() {
    constexpr long kRate = 44100;
    // Half of 44100 is 22050 frames, each with two samples.
    return test::encodeOgg(test::makeTone(kRate / 2, 2, kRate), 2, kRate);
}

// A game scene stand-in that records what the launcher asks of it.
class FakeGame : public Scene {
  public:
    // The log belongs to the factory, and the destructor still writes to it, so a game must be
    // destroyed before the factory is.
    FakeGame(bool enters, bool loads, std::vector<std::string>& log)
        : enters_(enters), loads_(loads), log_(log) {}
    ~FakeGame() override { log_.push_back("game destroyed"); }
    // Logged on each call, because a loaded game is entered more than once. A false result is how
    // a test makes the entering fail.
    bool enter() override {
        log_.push_back("game enter");
        return enters_;
    }
    bool update() override { return true; }
    bool loadFromFile(const std::string& file) override {
        log_.push_back("game load " + file);
        return loads_;
    }
    std::string_view typeName() const override { return "game"; }

  private:
    bool enters_;
    bool loads_;
    std::vector<std::string>& log_;
};

// An overlay that stays open until told to close, optionally handing a save
// file to the current scene first (as the load screen does).
class FakeOverlay : public Overlay {
  public:
    // Takes the flag by reference: it is the factory's closeOverlay, so a test can close an
    // overlay that is already open.
    FakeOverlay(SceneManager& scenes, std::string file, bool& closeFlag)
        : scenes_(scenes), file_(std::move(file)), close_(closeFlag) {}
    bool onMouse(int, int, ButtonState, MouseMotion) override { return true; }
    bool onRightButton() override { return true; }
    bool onKeyUp(int) override { return true; }
    // The file is handed over in the update that first sees the flag. As finished() reads the same
    // flag, the overlay has to be updated before it is asked, or the file would be lost. An empty
    // file name hands over nothing, which is how a cancelled load is played.
    void update() override {
        if (close_ && !file_.empty() && scenes_.current())
            (void)scenes_.current()->loadFromFile(file_);
    }
    bool finished() const override { return close_; }
    void onScreenModeChanged(bool) override {}
    std::string_view typeName() const override { return "fake"; }

  private:
    SceneManager& scenes_;
    std::string file_;
    bool& close_;
};

// Declared ahead because the factory refers to the rig while the rig contains the factory. The
// factory methods that use members of the rig are therefore defined after it.
struct TitleRig;

class FakeFactory : public SceneFactory {
  public:
    explicit FakeFactory(TitleRig& rig) : rig_(rig) {}
    std::unique_ptr<Scene> makeTitleMenu() override;
    std::unique_ptr<Scene> makeGame() override {
        // Counts requests, also those answered with null, so a test can tell that a game was asked
        // for a second time.
        ++gamesMade;
        if (!gameAvailable) return nullptr;
        // The flags are copied into the game when it is made, so they have to be set before that;
        // later changes don't reach it.
        return std::make_unique<FakeGame>(gameEnters, gameLoads, log);
    }
    std::unique_ptr<Scene> makeEventList(int) override { return nullptr; }
    std::unique_ptr<Overlay> makeTitleLoadOverlay() override;
    std::unique_ptr<Overlay> makeConfigOverlay() override;

    int gamesMade = 0;
    int titlesMade = 0;
    bool gameAvailable = true;
    bool gameEnters = true;
    bool gameLoads = true;
    bool overlays = false;     // whether the launchers get an overlay
    std::string overlayFile;   // what the load overlay hands over
    bool closeOverlay = false; // the overlay closes at its next update
    std::vector<std::string> log;

  private:
    TitleRig& rig_;
};

// The services a title menu needs, built by hand: the system archive with
// the title pictures (less `missing`), a layer list, a virtual clock, a
// headless platform and both variable stores.
struct TitleRig {
    // The order of the members matters: the archives are built from the keys and the layers from
    // the region, so those come first. The sound system is declared after the archives it reads
    // from and is destroyed before them.
    test::TempDir dir;
    KeyTable keys = *KeyTable::embedded();
    ArchiveSlots archives{keys};
    platform::HeadlessPlatform platform;
    platform::VirtualTimerDevice timer;
    GameClock clock;
    SystemParams settings;
    DirtyRegion region;
    LayerList layers{&region};
    VariableStore systemVariables{VariableScope::System};
    VariableStore gameVariables{VariableScope::Game};
    // Stays null unless addSound() is called; pass() then leaves out the mixing and the title runs
    // without music.
    std::unique_ptr<SoundSystem> sound;
    SceneManager scenes;
    FakeFactory factory{*this};
    Engine engine;

    explicit TitleRig(const std::string& missing = {}) {
        auto writer = PazWriter::forArchive(keys, "sys", 3);
        EXPECT_TRUE(writer);
        for (const auto& [name, png] : titlePictures())
            if (name != missing) {
                EXPECT_TRUE(writer->add(name, png));
            }
        EXPECT_TRUE(writer->writeTo(dir / "sys.paz"));
        PazArchive& sys = archives.slot(ArchiveSlot::System);
        EXPECT_TRUE(sys.SetIndexKey(keys.indexKey("sys")));
        EXPECT_TRUE(sys.SetDataKey(keys.dataKey("sys")));
        // Both keys are set before opening, and the path is given without the .paz ending under
        // which the file was written above.
        EXPECT_TRUE(sys.Open((dir / "sys").string()));
        // From here on the clock follows the virtual timer, so it stands still until pass() fires
        // a tick.
        EXPECT_TRUE(clock.start(GameClock::defaultUnit, timer));

        engine.platform = &platform;
        engine.clock = &clock;
        engine.settings = &settings;
        engine.scenes = &scenes;
        engine.scenesFactory = &factory;
        engine.archives = &archives;
        engine.keys = &keys;
        engine.systemVariables = &systemVariables;
        engine.gameVariables = &gameVariables;
        engine.layers = &layers;
        // Differs on purpose from the script that the title sets, so that a test can see the title
        // change it.
        engine.startScript = "other.sc";
    }
    // Members are destroyed in reverse order, so the engine and the factory would be gone before
    // the scene manager. The scenes are released here while both still exist, since a fake game
    // writes to the factory's log when it is destroyed.
    ~TitleRig() { scenes.shutdown(); }

    // A sound system on a virtual device, with the title music in the music
    // archive.
    void addSound() {
        // Has to be called before a title is made, because the title deals with the music that is
        // already playing as soon as it is built. A failing ASSERT leaves only this method.
        auto writer = PazWriter::forArchive(keys, "bgm", 5);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->add(TitleMenuScene::kMusic, toneOgg()));
        ASSERT_TRUE(writer->add("other.ogg", toneOgg()));
        ASSERT_TRUE(writer->writeTo(dir / "bgm.paz"));
        PazArchive& bgm = archives.slot(ArchiveSlot::Music);
        ASSERT_TRUE(bgm.SetIndexKey(keys.indexKey("bgm")));
        ASSERT_TRUE(bgm.SetDataKey(keys.dataKey("bgm")));
        ASSERT_TRUE(bgm.Open((dir / "bgm").string()));
        sound = std::make_unique<SoundSystem>(clock, Decoding::Synchronous);
        // Stays empty if the key table has no phrase for sounds. The text is copied into a string
        // of its own before it is passed on.
        std::optional<std::string> phrase;
        if (auto p = keys.phrase(ContentKind::Sound)) phrase = std::string(*p);
        // The lambda keeps a pointer to the rig, so the rig must not move or end while the sound
        // system exists.
        sound->SetSources(SoundSources{
            [this](int slot) -> ResourceSource* { return &archives.slot(slot); }, phrase});
        sound->OpenVirtualDevice();
        engine.sound = sound.get();
    }

    std::unique_ptr<TitleMenuScene> make() { return std::make_unique<TitleMenuScene>(engine); }
    // Gives null when there is no current scene or when it isn't a title menu, for instance while
    // a launcher or a game is running.
    TitleMenuScene* current() { return dynamic_cast<TitleMenuScene*>(scenes.current()); }
    // One main-loop pass: a tick of the clock, then the scene step.
    bool pass() {
        timer.fire();
        const bool more = scenes.step();
        if (sound) {
            // One tick of output, then the finished channels are freed, as
            // the main loop does.
            std::vector<std::int16_t> samples(2 * SoundSystem::kFramesPerTick);
            // The buffer holds two samples per frame, left and right. The samples are thrown away;
            // mixing is needed because it moves the music and its fades on.
            sound->Mix(samples.data(), SoundSystem::kFramesPerTick);
            sound->Reap();
        }
        return more;
    }
    // Passes until the current scene's type is `type`; false after `limit`.
    bool passUntilCurrent(std::string_view type, int limit = 1000) {
        // Looks before each pass, so it costs no tick if the scene is current already. The result
        // of pass() is dropped: a loop that has ended shows up as false once the limit is used up.
        for (int i = 0; i < limit; ++i) {
            if (scenes.current() && scenes.current()->typeName() == type) return true;
            (void)pass();
        }
        return false;
    }
    // A title menu scheduled and entered until it is the current scene.
    TitleMenuScene& enteredTitle() {
        // The returned reference is good only until another scene takes over, because the scene
        // manager owns the title.
        EXPECT_TRUE(scenes.schedule(make()));
        EXPECT_TRUE(passUntilCurrent("title"));
        return *current();
    }
    void click(int x, int y) {
        // Press and release at the same point, both delivered without a pass in between. The
        // choice is therefore set when this returns, but nothing has been scheduled yet.
        scenes.routeMouse(x, y, ButtonState::Pressed, MouseMotion::Button);
        scenes.routeMouse(x, y, ButtonState::None, MouseMotion::Button);
    }
};

std::unique_ptr<Scene> FakeFactory::makeTitleMenu() {
    // Counts only titles asked for through the factory. The first title of a test comes from
    // make() directly, so a count of 1 means one return to the menu.
    ++titlesMade;
    return rig_.make();
}

std::unique_ptr<Overlay> FakeFactory::makeTitleLoadOverlay() {
    // Null tells the launcher that there is no overlay to wait for. The entry below is written
    // only when one is really made.
    if (!overlays) return nullptr;
    log.push_back("load overlay");
    return std::make_unique<FakeOverlay>(rig_.scenes, overlayFile, closeOverlay);
}

std::unique_ptr<Overlay> FakeFactory::makeConfigOverlay() {
    // The config overlay gets an empty file name, so it never hands a save to the current scene.
    if (!overlays) return nullptr;
    log.push_back("config overlay");
    return std::make_unique<FakeOverlay>(rig_.scenes, std::string(), closeOverlay);
}

TEST(TitleMenuScene, ButtonsSitAtTheirHitRectangles) {
    TitleRig rig;
    // Set before the title is built. Without a clear flag Memories would be disabled, and the rows
    // below expect it to take the pointer.
    rig.systemVariables.Set("clearLirra", "1");
    auto title = rig.make();
    ASSERT_TRUE(title->active());
    EXPECT_EQ(rig.engine.startScript, "test.sc");
    WidgetGroup& group = *title->widgets();
    ASSERT_EQ(group.Widgets().size(), TitleMenuScene::kButtons.size());
    for (const auto& spec : TitleMenuScene::kButtons) {
        const Widget* w = group.FindByName(spec.name);
        ASSERT_NE(w, nullptr) << spec.name;
        EXPECT_EQ(w->HitArea(), spec.hitArea) << spec.name;
    }

    struct Case {
        int x, y;
        const char* hovered; // none: nothing under the pointer
    };
    // The points lie on the edges and just outside them: NewGame takes 580,44 and 799,85, but
    // neither x 579 nor y 43. LoadGame follows directly at y 86, while y 174 falls into a gap
    // between System and Memories.
    const Case cases[] = {
        {580, 44, "NewGame"},   {799, 85, "NewGame"}, {579, 60, nullptr},  {600, 43, nullptr},
        {600, 86, "LoadGame"},  {600, 133, "System"}, {600, 174, nullptr}, {600, 175, "Memories"},
        {600, 217, "Memories"}, // Memories and Exit overlap: the earlier wins
        {600, 258, "Exit"},     {600, 259, nullptr},
    };
    for (const Case& c : cases) {
        title->onMouse(c.x, c.y, ButtonState::None, MouseMotion::Move);
        const Widget* focus = group.Focus();
        if (c.hovered) {
            // Must stop the test on null, because the name is read through the pointer next.
            ASSERT_NE(focus, nullptr) << c.x << "," << c.y;
            EXPECT_EQ(focus->Name(), c.hovered) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(focus, nullptr) << c.x << "," << c.y;
        }
    }
}

TEST(TitleMenuScene, AHoveredButtonShowsItsPictureOnTheWorkLayer) {
    TitleRig rig;
    auto title = rig.make();
    const Surface& work = *title->workLayer().drawnSurface();
    EXPECT_EQ(title->workLayer().z(), TitleMenuScene::kWorkZ);
    EXPECT_EQ(title->backgroundLayer().z(), TitleMenuScene::kBackgroundZ);

    title->onMouse(0, 0, ButtonState::None, MouseMotion::Move);
    // The shift leaves the top byte of the pixel, its opacity. Zero means that nothing has been
    // drawn there and the background shows through.
    EXPECT_EQ(work.GetPixelRaw(590, 100) >> 24, 0u) << "normal buttons are the background's";
    title->onMouse(590, 100, ButtonState::None, MouseMotion::Move);
    EXPECT_EQ(work.GetPixel(580, 86), 0xFF00FF00u) << "LoadGame's picture at its corner";
    // The last pixel of the 220 x 42 picture, at 799,127. Together with the first corner it shows
    // that the picture is neither clipped nor moved.
    EXPECT_EQ(work.GetPixel(580 + 219, 86 + 41), 0xFF00FF00u);
    // Moving away has to clear the layer again, or the highlighted picture would stay on the
    // screen.
    title->onMouse(0, 0, ButtonState::None, MouseMotion::Move);
    EXPECT_EQ(work.GetPixelRaw(590, 100), 0u);
}

TEST(TitleMenuScene, MemoriesNeedsANonZeroClearFlag) {
    struct Case {
        const char* flag;
        const char* value;
        bool enabled;
    };
    // The four flags count with a value other than zero, negative ones included. Text that is no
    // number counts as zero, and a flag of another name is not looked at.
    const Case cases[] = {
        {nullptr, nullptr, false},   {"clearOru", "1", true},    {"clearTolmae", "2", true},
        {"clearSawenn", "-1", true}, {"clearLirra", "1", true},  {"clearLirra", "0", false},
        {"clearOru", "yes", false},  {"clearOther", "1", false},
    };
    for (const Case& c : cases) {
        TitleRig rig;
        // Has to come before enteredTitle(), which builds the menu.
        if (c.flag) rig.systemVariables.Set(c.flag, c.value);
        TitleMenuScene& title = rig.enteredTitle();
        const std::string what = c.flag ? std::string(c.flag) + "=" + c.value : "no flag";
        EXPECT_EQ(title.widgets()->FindByName("Memories")->IsEnabled(), c.enabled) << what;

        // A point inside Memories, whose area begins at y 175. On a disabled button the click must
        // leave no choice behind.
        rig.click(600, 190);
        EXPECT_EQ(title.choice(),
                  c.enabled ? TitleMenuScene::Choice::Memories : TitleMenuScene::Choice::None)
            << what;
    }
}

TEST(TitleMenuScene, FadesInOnTheMenuStopwatch) {
    TitleRig rig;
    ASSERT_TRUE(rig.scenes.schedule(rig.make()));
    // Until the fade is over the scheduled title is the next scene, not the current one, so it is
    // reached through next().
    const Layer& background = static_cast<TitleMenuScene*>(rig.scenes.next())->backgroundLayer();
    EXPECT_EQ(rig.layers.Opacity(background), 0) << "hidden until the fade starts";
    // Something else's stopwatch reading must not leak into the fade.
    rig.clock.setStopwatch(Stopwatch::Menu, 500);

    ASSERT_TRUE(rig.pass()); // the first enter call starts the stopwatch
    EXPECT_EQ(rig.clock.stopwatch(Stopwatch::Menu), 0u);
    EXPECT_EQ(rig.layers.Opacity(background), 0);
    int passes = 0;
    // There is no current scene while the title is still entering, so this loop lasts exactly as
    // long as the fade.
    while (!rig.scenes.current()) {
        ASSERT_TRUE(rig.pass());
        ++passes;
        const std::uint32_t ticks = rig.clock.stopwatch(Stopwatch::Menu);
        // Four steps of opacity per tick: 10 ticks give 40 and 63 give 252. The 64th would give
        // 256, past the largest opacity, so it is set to 255 there.
        const int expected = ticks > 63 ? 255 : int(ticks) * 4;
        ASSERT_EQ(rig.layers.Opacity(background), expected) << "after " << ticks << " ticks";
        ASSERT_LT(passes, 100);
    }
    EXPECT_EQ(rig.layers.Opacity(background), 255);
    EXPECT_EQ(rig.clock.stopwatch(Stopwatch::Menu), 64u) << "current once above 252";
}

TEST(TitleMenuScene, NewGameSchedulesAGameWithFreshVariablesAfterTheFadeOut) {
    TitleRig rig;
    // Two variables, so that the check below can tell clearing from keeping: Game survives a new
    // game and route does not.
    rig.gameVariables.Set("Game", "3");
    rig.gameVariables.Set("route", "lirra");
    TitleMenuScene& title = rig.enteredTitle();
    const Layer& background = title.backgroundLayer();

    rig.click(600, 60);
    EXPECT_EQ(title.choice(), TitleMenuScene::Choice::NewGame);
    EXPECT_EQ(rig.factory.gamesMade, 0) << "acted on at the next update";
    // A single pass both acts on the choice and begins to leave, so the game is already waiting as
    // the next scene while the title is still current.
    ASSERT_TRUE(rig.pass()); // update schedules, leave starts
    EXPECT_EQ(rig.factory.gamesMade, 1);
    ASSERT_NE(rig.scenes.next(), nullptr);
    EXPECT_EQ(rig.scenes.next()->typeName(), "game");
    EXPECT_EQ(rig.gameVariables.entries(), (VariableStore::Entries{{"Game", "3"}}));
    EXPECT_FALSE(rig.layers.IsShown(title.workLayer())) << "buttons gone while fading out";

    // The background fades out (255 - 4 x ticks) before the game enters; the
    // choice is not acted on a second time meanwhile.
    int fadePasses = 0;
    int last = 255;
    for (;;) {
        ASSERT_TRUE(rig.pass());
        ++fadePasses;
        // The scene is checked before the opacity is read, because `background` refers to a layer
        // that is destroyed together with the title.
        if (rig.scenes.current()->typeName() != "title") break; // the title and its layers are gone
        const int opacity = rig.layers.Opacity(background);
        ASSERT_EQ(opacity, 255 - 4 * fadePasses);
        last = opacity;
        ASSERT_LT(fadePasses, 100);
    }
    // After 63 passes the opacity is 255 - 252 = 3. The 64th pass would go below zero, and in that
    // pass the game takes over.
    EXPECT_EQ(last, 3);
    EXPECT_EQ(fadePasses, 64) << "the game enters once the background is transparent";
    EXPECT_EQ(rig.factory.gamesMade, 1);
    EXPECT_EQ(rig.scenes.current()->typeName(), "game");
    EXPECT_TRUE(rig.layers.Layers().empty()) << "the title took its layers with it";
}

TEST(TitleMenuScene, NewGameWithoutAGameSceneKeepsTheMenu) {
    TitleRig rig;
    rig.factory.gameAvailable = false;
    TitleMenuScene& title = rig.enteredTitle();
    rig.click(600, 60);
    EXPECT_TRUE(rig.pass());
    // The factory returned null, so nothing is scheduled. The title stays current and drops its
    // choice instead of asking again in each update.
    EXPECT_EQ(rig.scenes.next(), nullptr);
    EXPECT_EQ(title.choice(), TitleMenuScene::Choice::None) << "free to choose again";
    rig.click(600, 60);
    EXPECT_TRUE(rig.pass());
    // The second request shows that a new click is accepted after the failed one.
    EXPECT_EQ(rig.factory.gamesMade, 2);
}

TEST(TitleMenuScene, ExitEndsTheLoop) {
    TitleRig rig;
    TitleMenuScene& title = rig.enteredTitle();
    EXPECT_TRUE(rig.pass()) << "nothing chosen yet";
    rig.click(700, 240);
    EXPECT_EQ(title.choice(), TitleMenuScene::Choice::Exit);
    // The update itself returns false, so the loop ends at once, with no fade and no next scene.
    EXPECT_FALSE(rig.pass());
    EXPECT_EQ(rig.scenes.next(), nullptr);
    EXPECT_TRUE(rig.platform.shownBoxes().empty()) << "no question is asked";
}

TEST(TitleMenuScene, WithoutItsPicturesTheTitleEndsTheProgram) {
    // The background and two of the buttons stand for the pictures the title needs; a single
    // missing one makes it inactive.
    for (std::string missing : {"topmenu.png", "mainmenuExit.png", "mainmenuMemories.png"}) {
        TitleRig rig(missing);
        auto title = rig.make();
        EXPECT_FALSE(title->active()) << missing;
        // An inactive title reports entering and leaving as finished straight away, so the scene
        // manager never waits for a fade. Its first update then returns false and ends the loop.
        EXPECT_TRUE(title->enter()) << missing;
        EXPECT_FALSE(title->update()) << missing;
        EXPECT_TRUE(title->leave()) << missing;
        // Checked while the title still exists: an inactive one must not have left any layer in
        // the list.
        EXPECT_TRUE(rig.layers.Layers().empty()) << missing;
    }
    TitleRig noArchives;
    noArchives.engine.archives = nullptr;
    EXPECT_FALSE(noArchives.make()->active());
}

TEST(TitleMenuScene, LauncherWithoutOverlaysReturnsToANewTitle) {
    struct Case {
        int x, y;
        const char* launcher;
    };
    // The first point lies on LoadGame, the second on System.
    for (const Case& c : {Case{600, 100, "loadLauncher"}, Case{600, 150, "configLauncher"}}) {
        TitleRig rig;
        rig.enteredTitle();
        rig.click(c.x, c.y);
        ASSERT_TRUE(rig.pass());
        ASSERT_NE(rig.scenes.next(), nullptr);
        EXPECT_EQ(rig.scenes.next()->typeName(), c.launcher);
        ASSERT_TRUE(rig.passUntilCurrent(c.launcher));
        // With no overlay to wait for, the launcher goes back by itself, and through the factory,
        // so a new title is built and not the old one used again.
        ASSERT_TRUE(rig.passUntilCurrent("title"));
        EXPECT_EQ(rig.factory.titlesMade, 1) << c.launcher;
        EXPECT_TRUE(rig.current()->active());
    }
}

TEST(TitleMenuScene, LoadLauncherStartsTheChosenSave) {
    TitleRig rig;
    rig.factory.overlays = true;
    rig.factory.overlayFile = "quil0012.sav";
    rig.enteredTitle();
    rig.click(600, 100);
    ASSERT_TRUE(rig.passUntilCurrent("loadLauncher"));
    ASSERT_NE(rig.scenes.overlay(), nullptr);
    // Several passes, since a launcher that didn't wait could also need a pass or two before it
    // schedules something.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(rig.pass());
    EXPECT_EQ(rig.scenes.next(), nullptr) << "waits while the overlay is open";
    EXPECT_EQ(rig.factory.gamesMade, 0);

    // The overlay is already open and reads this flag by reference. At its next update it hands
    // the file to the launcher, which is the current scene.
    rig.factory.closeOverlay = true;
    ASSERT_TRUE(rig.passUntilCurrent("game"));
    // The order matters: the game is entered before the save is loaded into it, and entered again
    // afterwards on its way to becoming the current scene.
    EXPECT_EQ(rig.factory.log, (std::vector<std::string>{"load overlay", "game enter",
                                                         "game load quil0012.sav", "game enter"}));
    EXPECT_EQ(rig.factory.titlesMade, 0);
}

TEST(TitleMenuScene, LoadLauncherFallsBackToTheTitle) {
    struct Case {
        const char* what;
        std::string file;
        bool enters, loads;
    };
    // An empty file name means that the overlay closed without a choice. In the other two rows a
    // game is built but fails in one of the two steps that the launcher needs.
    const Case cases[] = {
        {"cancelled", "", true, true},
        {"enter fails", "quil0010.sav", false, true},
        {"load fails", "quil0010.sav", true, false},
    };
    for (const Case& c : cases) {
        TitleRig rig;
        rig.factory.overlays = true;
        rig.factory.overlayFile = c.file;
        rig.factory.gameEnters = c.enters;
        rig.factory.gameLoads = c.loads;
        rig.enteredTitle();
        rig.click(600, 100);
        ASSERT_TRUE(rig.passUntilCurrent("loadLauncher")) << c.what;
        // Set only when the launcher is current, so that the overlay has been open before it
        // closes.
        rig.factory.closeOverlay = true;
        ASSERT_TRUE(rig.passUntilCurrent("title")) << c.what;
        EXPECT_EQ(rig.factory.titlesMade, 1) << c.what;
        const bool gameBuilt = !c.file.empty();
        EXPECT_EQ(rig.factory.gamesMade, gameBuilt ? 1 : 0) << c.what;
        if (gameBuilt) {
            // The failed game has to be gone by the time the title is back, and nothing more may
            // have been asked of it.
            EXPECT_EQ(rig.factory.log.back(), "game destroyed") << c.what;
        }
    }
}

TEST(TitleMenuScene, ConfigLauncherWaitsForItsOverlay) {
    TitleRig rig;
    rig.factory.overlays = true;
    rig.enteredTitle();
    rig.click(600, 150);
    ASSERT_TRUE(rig.passUntilCurrent("configLauncher"));
    ASSERT_NE(rig.scenes.overlay(), nullptr);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(rig.pass());
    EXPECT_EQ(rig.scenes.next(), nullptr);
    rig.factory.closeOverlay = true;
    ASSERT_TRUE(rig.passUntilCurrent("title"));
    // A single entry shows that the overlay was made once, although the launcher ran for several
    // passes, and that no game was built.
    EXPECT_EQ(rig.factory.log, (std::vector<std::string>{"config overlay"}));
}

} // namespace

namespace {

TEST(TitleMenuScene, PlaysItsMusicAndWaitsForItToFadeOut) {
    TitleRig rig;
    rig.addSound();
    rig.settings.setVolumeBGM(40);
    // Other music is started first and repeats, so it can't end by itself and only the title can
    // make it fade.
    const int before =
        rig.sound->Play(5, "other.ogg", 44100, 2, SoundSystem::Looping::Repeat, 100, 0, nullptr);
    ASSERT_GE(before, 0);
    auto made = rig.make();
    // The old music fades as soon as the title is built, before it is scheduled or a pass has run.
    EXPECT_EQ(rig.sound->Channel(before)->State(), SoundState::FadingOut)
        << "what played before makes way";
    ASSERT_TRUE(rig.scenes.schedule(std::move(made)));
    TitleMenuScene& title = *static_cast<TitleMenuScene*>(rig.scenes.next());
    // The title's own music starts in this pass; only then is its place valid.
    ASSERT_TRUE(rig.pass());
    const int place = title.musicPlace();
    ASSERT_GE(place, 0);
    const SoundChannel* music = rig.sound->Channel(place);
    EXPECT_EQ(music->Name(), "BGM_22.ogg");
    // The volume of the settings is taken over as it is, and the length of the fade-out below
    // depends on it.
    EXPECT_EQ(music->Volume(), 40);
    ASSERT_TRUE(rig.passUntilCurrent("title"));

    rig.click(700, 240);
    // Both clicks come before the next pass, so the second replaces the choice of the first. If
    // Exit still counted, the loop would end and the pass below would return false.
    rig.click(600, 60); // the last choice counts
    int passes = 0;
    while (rig.scenes.current()->typeName() == "title") {
        ASSERT_TRUE(rig.pass());
        ASSERT_LT(++passes, 1000);
    }
    // 40 percent at one percent every two ticks outlasts the 64-tick fade of
    // the picture.
    EXPECT_GT(passes, 70);
    // Asks for the channel again instead of using `music`, because Reap() frees a finished channel
    // and the old pointer is no longer good.
    EXPECT_EQ(rig.sound->Channel(place), nullptr);
}

TEST(TitleMenuScene, MutedMusicIsNotPlayedOrWaitedFor) {
    TitleRig rig;
    rig.addSound();
    // Set before the title is entered, so that its music is never started and no place is taken.
    rig.settings.setMuteBGM(true);
    TitleMenuScene& title = rig.enteredTitle();
    EXPECT_EQ(title.musicPlace(), -1);
    EXPECT_EQ(rig.sound->BusyPlaces(), 0);
    rig.click(600, 60);
    int passes = 0;
    while (rig.scenes.current()->typeName() == "title") {
        ASSERT_TRUE(rig.pass());
        ASSERT_LT(++passes, 1000);
    }
    // One pass acts on the choice and 64 fade the picture. More would mean that the title waits
    // for music that isn't playing.
    EXPECT_EQ(passes, 65) << "the scheduling pass and the picture's 64-tick fade";
}

} // namespace
