/*
 * Drives a whole Program over a headless platform and a virtual timer, so that start-up, input,
 * questions and shutdown can be checked pass by pass without a display. HeadlessRun owns the
 * temporary game folder and the devices, make() builds the Program over them, and runPasses()
 * fires one tick before each pass. Tests queue events and box answers on the platform, then run
 * the passes that read them. Results are read back from the scene's log, the captured trace, the
 * platform's state and the files in the save folder.
 */
#include "app/Program.h"
#include "app/WindowCommands.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/archive/PazWriter.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/SeenPictureRegistry.h"
#include "script/VariableStore.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "support/TestPaths.h"
#include "util/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quilla;
using platform::InputEvent;
using platform::MouseButton;

namespace {

// An event of the window without position or text.
InputEvent event(InputEvent::Type type, int key = 0, bool alt = false) {
    // Fields not set here keep InputEvent's own defaults.
    InputEvent e;
    e.type = type;
    e.key = key;
    e.alt = alt;
    return e;
}

// Writes the eight base archives (empty) into `dir`, leaving out `skip`.
void writeArchives(const std::filesystem::path& dir, std::string_view skip = {}) {
    auto keys = KeyTable::embedded();
    // A failed ASSERT leaves only this helper, which has to return void for it; the calling test
    // goes on with the archives written so far.
    ASSERT_TRUE(keys);
    for (std::string_view base : {"scr", "bg", "st", "sys", "bgm", "voice", "se", "mov"}) {
        if (base == skip)
            continue;
        // The writer is made for the archive's base name, so one writer can't be reused for all
        // eight.
        auto writer = PazWriter::forArchive(*keys, base, 7);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->writeTo(dir / (std::string(base) + ".paz")));
    }
}

// A scene that counts its passes and ends the program after `passes` updates.
class CountingScene : public Scene {
public:
    // The log is held by reference and must outlive the scene.
    CountingScene(int passes, std::vector<std::string>& log) : passes_(passes), log_(log) {}
    // With passes 50, updates 1 to 49 return true and the 50th returns false, which ends the
    // program.
    bool update() override { return ++updates_ < passes_; }
    void onMouse(int x, int y, ButtonState state, MouseMotion motion) override {
        // Plain pointer moves are dropped, so the log holds presses and releases alone and can be
        // compared exactly.
        if (motion == MouseMotion::Button)
            log_.push_back("mouse " + std::to_string(x) + "," + std::to_string(y) + " " +
                           std::to_string(static_cast<int>(state)));
    }
    bool onKeyUp(int key) override {
        log_.push_back("keyup " + std::to_string(key));
        return true;
    }
    void systemCommand(std::string_view name) override { log_.push_back("command " + std::string(name)); }
    void onScreenModeChanged(bool fullScreen) override { log_.push_back(fullScreen ? "full screen" : "window"); }
    std::string_view typeName() const override { return "counting"; }

private:
    int passes_;
    int updates_ = 0;
    std::vector<std::string>& log_;
};

// Everything one Program needs, in an order that matters: members are destroyed last to first, so
// the Program goes while the devices, trace, log and folder it uses still exist.
struct HeadlessRun {
    test::TempDir dir;
    platform::HeadlessPlatform platform;
    platform::VirtualTimerDevice timer;
    std::string traceText;
    Trace trace;
    std::vector<std::string> log;
    std::unique_ptr<Program> program;

    // Pass false to write the archives by hand, for instance with one left out.
    explicit HeadlessRun(bool archives = true) {
        if (archives)
            writeArchives(dir.path());
        // The trace writes into traceText from here on, which is why the string is declared before
        // it.
        trace.captureToString(&traceText);
    }
    Program& make() {
        ProgramOptions options;
        options.gameDirectory = dir.path();
        // The new Program is built before the assignment destroys the old one. A test that makes
        // two must shut the first down itself, or the second would start before the first has
        // finished with the save folder.
        program = std::make_unique<Program>(platform, timer, trace, options);
        return *program;
    }
    // Runs passes until the loop ends or `limit` passes went by; one virtual
    // tick per pass, as the runner does.
    int runPasses(int limit) {
        int passes = 0;
        while (passes < limit) {
            // The tick comes before the pass, so the pass already sees the new time and the clock
            // equals the number of passes run.
            timer.fire();
            // Counted before the result is looked at, so the pass that ends the loop is included.
            // A result equal to the limit normally means the program is still running.
            ++passes;
            if (!program->pass())
                break;
        }
        return passes;
    }
};

} // namespace

TEST(Program, RunsASceneForItsTicksAndEndsCleanly) {
    HeadlessRun run;
    Program& program = run.make();
    program.setFirstScene(std::make_unique<CountingScene>(50, run.log));
    ASSERT_TRUE(program.start());
    // The limit is far above the 51 passes expected, so the scene ends the loop and not the limit.
    int passes = run.runPasses(1000);
    EXPECT_EQ(passes, 51); // one pass to enter, fifty updates
    program.shutdown();
    EXPECT_EQ(program.clock().now(), 51u);
    EXPECT_NE(run.traceText.find("\tscene\tcounting\n"), std::string::npos);
    // The text is five characters long, tab and newline included, so this checks that the end mark
    // is the very last thing traced.
    EXPECT_EQ(run.traceText.substr(run.traceText.size() - 5), "\tend\n");
    EXPECT_TRUE(std::filesystem::is_directory(run.dir / "save"));
    // The save folder is made during the run, but no test.tst may be left lying in it.
    EXPECT_FALSE(std::filesystem::exists(run.dir / "save" / "test.tst"));
}

// Both failures come before there is a window, so the message goes to the platform's own box and
// is counted there.
TEST(Program, StartUpFailuresShowTheirStringAndEnd) {
    struct Case {
        const char* name;
        const char* missingArchive;
        bool saveIsAFile;
        int expectedString;
    } cases[] = {
        {"missing archive", "voice", false, 110},
        {"unusable save directory", nullptr, true, 118},
    };
    for (const auto& c : cases) {
        HeadlessRun run(false);
        writeArchives(run.dir.path(), c.missingArchive ? c.missingArchive : "");
        // With "save" taken by a file, the save directory would move to the
        // user's data folder; pointing that at the same file leaves nowhere.
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        // Copied at once, because the pointer from getenv may no longer be valid after setenv
        // changes the variable.
        const std::string keptDataHome = dataHome ? dataHome : "";
        if (c.saveIsAFile) {
            test::writeFile(run.dir / "save", "not a directory");
            setenv("XDG_DATA_HOME", (run.dir / "save").c_str(), 1);
        }
        Program& program = run.make();
        EXPECT_FALSE(program.start()) << c.name;
        // Put back before the ASSERT below, which would leave the test early and pass the changed
        // variable on to later tests. A variable that was not set before is removed, not set to an
        // empty text.
        if (dataHome)
            setenv("XDG_DATA_HOME", keptDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        ASSERT_EQ(run.platform.shownBoxes().size(), 1u) << c.name;
        // The tabs on both sides make the number match as a whole field.
        EXPECT_NE(run.traceText.find("\tbox\t" + std::to_string(c.expectedString) + "\tok"), std::string::npos)
            << c.name;
        EXPECT_FALSE(run.platform.hasWindow()) << c.name; // no window was shown
    }
}

TEST(Program, SmallDesktopsAskBeforeStarting) {
    struct Case {
        platform::DesktopInfo desktop;
        platform::MessageBoxAnswer answer;
        bool starts;
        int screenMode;
        const char* box;
    } cases[] = {
        {{640, 480, 640, 450, 3, 24}, platform::MessageBoxAnswer::No, false, 0, "\tbox\t112\tno"},
        // A screen of exactly 800 x 600 holds the picture but not the framed window.
        {{800, 600, 800, 570, 3, 24}, platform::MessageBoxAnswer::Yes, true, 1, "\tbox\t115\tyes"},
        {{800, 600, 800, 570, 3, 24}, platform::MessageBoxAnswer::No, false, 0, "\tbox\t115\tno"},
    };
    for (const auto& c : cases) {
        HeadlessRun run;
        run.platform.setDesktop(c.desktop);
        // Queued before start(), yet it is not used there: the question is still open afterwards
        // and takes the answer in a later pass.
        run.platform.pushAnswer(c.answer);
        Program& program = run.make();
        program.setFirstScene(std::make_unique<CountingScene>(50, run.log));
        // The program draws the question, so it asks once the picture exists
        // and the start goes on with the answer.
        ASSERT_TRUE(program.start()) << c.box;
        EXPECT_TRUE(program.window().modalOpen()) << c.box;
        EXPECT_EQ(program.scenes().next() != nullptr, false) << "no scene before the answer";
        // The scene would last 51 passes, so all 20 are used only if the start went on; answering
        // No ends the loop sooner.
        const int passes = run.runPasses(20);
        EXPECT_EQ(passes == 20, c.starts) << c.box;
        EXPECT_NE(run.traceText.find(c.box), std::string::npos) << run.traceText;
        if (c.starts) {
            EXPECT_TRUE(program.state().windowedUnavailable);
            EXPECT_EQ(run.platform.screenMode(), platform::ScreenMode::FullScreen);
            // Read from the file by a separate object, so it shows what was saved and not just
            // what the program holds in memory.
            SystemParams stored(run.dir / "save" / "sysparams.txt");
            EXPECT_EQ(stored.screenMode(), c.screenMode);
        } else {
            EXPECT_FALSE(run.platform.hasWindow());
        }
    }
}

TEST(Program, CloseQuestionNoKeepsRunningYesEnds) {
    HeadlessRun run;
    Program& program = run.make();
    program.setFirstScene(std::make_unique<CountingScene>(1000, run.log));
    ASSERT_TRUE(program.start());
    run.runPasses(3);
    run.platform.pushEvent(event(InputEvent::Type::CloseRequested));
    // No answer is queued yet. The loop must keep returning true while the question is open, or
    // closing would not wait for the player.
    EXPECT_EQ(run.runPasses(5), 5) << "the question waits for its answer";
    EXPECT_TRUE(program.window().modalOpen());
    // A second close request while it is open does nothing.
    run.platform.pushEvent(event(InputEvent::Type::CloseRequested));
    // Had this request opened a second question, the No below would be traced twice or leave one
    // still open.
    EXPECT_EQ(run.runPasses(1), 1);
    // Taken by the question that is already open, so no new close request is needed.
    run.platform.pushAnswer(platform::MessageBoxAnswer::No);
    EXPECT_EQ(run.runPasses(10), 10);
    EXPECT_FALSE(program.window().modalOpen());
    run.platform.pushAnswer(platform::MessageBoxAnswer::Yes);
    run.platform.pushEvent(event(InputEvent::Type::CloseRequested));
    // The first pass reads the request and opens the question, the second takes the waiting Yes
    // and ends the loop, and both are counted.
    EXPECT_EQ(run.runPasses(10), 2) << "shown for one pass, answered at the next";
    // First and last match at the same place means one match. Two misses would be equal as well,
    // so the next line checks that there is a match at all.
    EXPECT_EQ(run.traceText.find("\tbox\t114\tno\n"), run.traceText.rfind("\tbox\t114\tno\n")) << "asked once";
    EXPECT_NE(run.traceText.find("\tbox\t114\tno\n"), std::string::npos);
    EXPECT_NE(run.traceText.find("\tbox\t114\tyes\n"), std::string::npos);
    EXPECT_FALSE(run.platform.hasWindow());
    EXPECT_EQ(program.scenes().current(), nullptr);
    EXPECT_TRUE(run.platform.shownBoxes().empty()) << "the platform's own box is not used";
}

TEST(Program, AltF4AsksLikeTheCloseBox) {
    HeadlessRun run;
    Program& program = run.make();
    program.setFirstScene(std::make_unique<CountingScene>(1000, run.log));
    ASSERT_TRUE(program.start());
    run.platform.pushAnswer(platform::MessageBoxAnswer::Yes);
    run.platform.pushEvent(event(InputEvent::Type::KeyDown, platform::vk::F4, true));
    // The same two passes as for the close request: one to ask, one to answer.
    EXPECT_EQ(run.runPasses(10), 2);
    EXPECT_NE(run.traceText.find("\tbox\t114\tyes\n"), std::string::npos);
}

TEST(Program, ClickThatActivatesTheWindowIsSwallowed) {
    HeadlessRun run;
    Program& program = run.make();
    program.setFirstScene(std::make_unique<CountingScene>(1000, run.log));
    ASSERT_TRUE(program.start());
    run.runPasses(2);
    run.log.clear(); // the start-up mode the scene heard
    // Each click has its own x, so the log tells which of the three got through.
    auto button = [](InputEvent::Type type, int x) {
        InputEvent e;
        e.type = type;
        e.x = x;
        e.y = 5;
        return e;
    };
    run.platform.pushEvent(event(InputEvent::Type::Deactivated));
    run.platform.pushEvent(button(InputEvent::Type::ButtonDown, 1)); // inactive: ignored
    run.runPasses(1);
    run.platform.pushEvent(event(InputEvent::Type::Activated));
    run.platform.pushEvent(button(InputEvent::Type::ButtonDown, 2)); // activates only
    // The release has to be swallowed with its press, or the scene would see a button let go that
    // it never saw go down.
    run.platform.pushEvent(button(InputEvent::Type::ButtonUp, 2));
    run.runPasses(1);
    run.platform.pushEvent(button(InputEvent::Type::ButtonDown, 3));
    run.platform.pushEvent(button(InputEvent::Type::ButtonUp, 3));
    run.runPasses(1);
    // Only the click at x 3 arrives, as state 1 for the press and 0 for the release.
    EXPECT_EQ(run.log, (std::vector<std::string>{"mouse 3,5 1", "mouse 3,5 0"}));
}

TEST(Program, AcceleratorsReachTheScene) {
    HeadlessRun run;
    Program& program = run.make();
    program.setFirstScene(std::make_unique<CountingScene>(1000, run.log));
    ASSERT_TRUE(program.start());
    run.runPasses(2);
    auto key = [](int k, bool alt) {
        InputEvent e;
        e.type = InputEvent::Type::KeyDown;
        e.key = k;
        e.alt = alt;
        return e;
    };
    // All four keys are read in a single pass, so the log also proves that they are handled in the
    // order they were pressed.
    run.platform.pushEvent(key('A', true));
    run.platform.pushEvent(key('Q', true));
    run.platform.pushEvent(key('H', true));
    run.platform.pushEvent(key(platform::vk::Return, true));
    run.runPasses(1);
    // The leading "window" is the start-up mode, as the log was not cleared. The other entries
    // match the keys one for one.
    EXPECT_EQ(run.log,
              (std::vector<std::string>{"window", "command auto", "command qsave", "command hideMessage",
                                        "full screen"}));
    // Alt+Enter switched to full screen and stored it.
    EXPECT_EQ(run.platform.screenMode(), platform::ScreenMode::FullScreen);
    EXPECT_EQ(program.settings().screenMode(), 1);
    // Deactivation in full screen returns to a window and stores that.
    run.platform.pushEvent(event(InputEvent::Type::Deactivated));
    run.runPasses(1);
    EXPECT_EQ(run.platform.screenMode(), platform::ScreenMode::Window);
    EXPECT_EQ(program.settings().screenMode(), 0);
}

TEST(Program, BackspaceHidesAndRestoringShowsAgain) {
    HeadlessRun run;
    Program& program = run.make();
    program.setFirstScene(std::make_unique<CountingScene>(1000, run.log));
    ASSERT_TRUE(program.start());
    run.runPasses(2);
    EXPECT_EQ(run.log, std::vector<std::string>{"window"}); // the start-up mode
    run.log.clear();
    // Hiding acts on the release of the key, so no KeyDown is needed.
    run.platform.pushEvent(event(InputEvent::Type::KeyUp, platform::vk::Back));
    run.runPasses(1);
    EXPECT_TRUE(program.state().hiddenInTray);
    EXPECT_TRUE(run.platform.minimised());
    // Stands for the user bringing the window back; the program has to undo its own hidden state
    // in answer.
    run.platform.pushEvent(event(InputEvent::Type::Restored));
    run.runPasses(1);
    EXPECT_FALSE(program.state().hiddenInTray);
    EXPECT_TRUE(program.state().visible);
    // Backspace never reached the scene; the window mode it kept is not a
    // switch.
    EXPECT_TRUE(run.log.empty());
}

TEST(Program, ContextMenuStandsTheSceneStillAndRunsTheChosenCommand) {
    HeadlessRun run;
    Program& program = run.make();
    program.setFirstScene(std::make_unique<CountingScene>(1000, run.log));
    ASSERT_TRUE(program.start());
    run.runPasses(2);
    auto press = [&](InputEvent::Type type, platform::MouseButton button) {
        InputEvent e;
        e.type = type;
        e.button = button;
        e.x = 100;
        e.y = 100;
        run.platform.pushEvent(e);
    };
    press(InputEvent::Type::ButtonDown, platform::MouseButton::Right);
    // A right click is sent as press and release together, and the menu is open after the one pass
    // that reads both.
    press(InputEvent::Type::ButtonUp, platform::MouseButton::Right);
    run.runPasses(1);
    EXPECT_TRUE(program.window().modalOpen());
    EXPECT_NE(run.traceText.find("\tmenu\topen\n"), std::string::npos);
    // Esc closes the menu; nothing runs.
    run.platform.pushEvent(event(InputEvent::Type::KeyDown, platform::vk::Escape));
    // The scene logs key releases, so a release that slipped past the closing menu would show up
    // in the final comparison as a "keyup" entry.
    run.platform.pushEvent(event(InputEvent::Type::KeyUp, platform::vk::Escape));
    run.runPasses(1);
    EXPECT_FALSE(program.window().modalOpen());
    EXPECT_NE(run.traceText.find("\tmenu\tcancel\n"), std::string::npos);
    // The screen-mode item by its mnemonic: Alt-less "F" inside the menu.
    press(InputEvent::Type::ButtonDown, platform::MouseButton::Right);
    press(InputEvent::Type::ButtonUp, platform::MouseButton::Right);
    run.runPasses(1);
    run.platform.pushEvent(event(InputEvent::Type::KeyDown, 'F'));
    run.platform.pushEvent(event(InputEvent::Type::KeyUp, 'F'));
    run.runPasses(1);
    // The trace gives the id of the chosen command where a dismissed menu gives "cancel".
    EXPECT_NE(run.traceText.find("\tmenu\t32772\n"), std::string::npos) << run.traceText;
    EXPECT_EQ(run.platform.screenMode(), platform::ScreenMode::FullScreen);
    // No key reached the scene while the menu was open; only the switch did.
    EXPECT_EQ(run.log, (std::vector<std::string>{"window", "full screen"}));
}

TEST(Program, VersionDialogOpensAndClosesWithEnter) {
    HeadlessRun run;
    Program& program = run.make();
    program.setFirstScene(std::make_unique<CountingScene>(1000, run.log));
    ASSERT_TRUE(program.start());
    // Run directly instead of through the menu, so the dialog is open before any pass has gone by.
    program.window().runCommand(command::VersionDialog, true);
    EXPECT_TRUE(program.window().modalOpen());
    run.platform.pushEvent(event(InputEvent::Type::KeyDown, platform::vk::Return));
    run.platform.pushEvent(event(InputEvent::Type::KeyUp, platform::vk::Return));
    run.runPasses(1);
    EXPECT_FALSE(program.window().modalOpen());
}

TEST(Program, WritesTheEnvironmentReportOnceAndNotWithShiftHeld) {
    {
        HeadlessRun run;
        run.platform.pushEvent(event(InputEvent::Type::KeyDown, platform::vk::Shift));
        InputEvent e;
        // The platform counts a key as held once its event has been polled. Polling here, before
        // the Program exists, makes Shift held throughout start().
        ASSERT_TRUE(run.platform.pollEvent(e)); // Shift is now held
        Program& program = run.make();
        ASSERT_TRUE(program.start());
        EXPECT_FALSE(std::filesystem::exists(run.dir / "save" / "report.txt"));
    }
    // A new folder and platform, so neither the held key nor the first save folder has any effect
    // on this half.
    HeadlessRun run;
    Program& program = run.make();
    ASSERT_TRUE(program.start());
    std::string report = test::readFile(run.dir / "save" / "report.txt");
    EXPECT_FALSE(report.empty());
    // The report names the platform it ran on.
    EXPECT_NE(report.find("headless"), std::string::npos);
}

TEST(Program, SystemVariablesAndSeenPicturesSurviveTheProgram) {
    // One run for both programs: they share the temporary folder, which is how the second finds
    // the first one's file.
    HeadlessRun run;
    {
        Program& program = run.make();
        ASSERT_TRUE(program.start());
        program.engine().systemVariables->Set("clearOru", "1");
        // Added in capitals and looked up below in small letters, so a seen picture has to be
        // found whatever the case of its name.
        program.engine().seenPictures->Add("BG_01.png");
        // The values are expected on disk after this call, which also has to come before make() is
        // used again.
        program.shutdown();
    }
    EXPECT_TRUE(std::filesystem::exists(run.dir / "save" / "system.dat"));
    // Taken between the two programs, so that any write by the second would change it.
    auto stamp = std::filesystem::last_write_time(run.dir / "save" / "system.dat");
    Program& again = run.make();
    ASSERT_TRUE(again.start());
    // The value has to come back as the same text that was set, through a Program that never set
    // it itself.
    EXPECT_EQ(again.engine().systemVariables->Get("clearOru"), std::optional<std::string>("1"));
    EXPECT_TRUE(again.engine().seenPictures->Seen("bg_01.png"));
    again.shutdown();
    // Nothing changed in the second run, so the file was not written again.
    EXPECT_EQ(std::filesystem::last_write_time(run.dir / "save" / "system.dat"), stamp);
}

// Leaving full screen depends on whether a window mode exists. With one, both events switch to it
// and only Backspace also minimises; without one, both keep full screen and minimise, and the
// scene is told nothing because no switch took place.
TEST(Program, EveryScreenModeSwitchIsToldAndWithoutAWindowModeDeactivationMinimises) {
    struct Case {
        const char* name;
        bool windowedUnavailable;
        std::vector<InputEvent> events; // after Alt+Enter has gone full screen
        std::vector<std::string> log;
        platform::ScreenMode mode;
        bool minimised;
    } cases[] = {
        // The first entry of each log is the start-up mode, told to the
        // first scene once it is current.
        {"deactivation", false, {event(InputEvent::Type::Deactivated)}, {"window", "full screen", "window"},
         platform::ScreenMode::Window, false},
        {"Backspace", false, {event(InputEvent::Type::KeyUp, platform::vk::Back)},
         {"window", "full screen", "window"},
         platform::ScreenMode::Window, true},
        {"deactivation, no window mode", true, {event(InputEvent::Type::Deactivated)}, {"window", "full screen"},
         platform::ScreenMode::FullScreen, true},
        {"Backspace, no window mode", true, {event(InputEvent::Type::KeyUp, platform::vk::Back)},
         {"window", "full screen"}, platform::ScreenMode::FullScreen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessRun run;
        Program& program = run.make();
        program.setFirstScene(std::make_unique<CountingScene>(1000, run.log));
        ASSERT_TRUE(program.start());
        run.runPasses(2);
        run.platform.pushEvent(event(InputEvent::Type::KeyDown, platform::vk::Return, true));
        run.runPasses(1);
        ASSERT_EQ(run.platform.screenMode(), platform::ScreenMode::FullScreen);
        // Set after the switch to full screen, so that all four cases start alike and no
        // small-desktop question gets in the way of start-up.
        program.state().windowedUnavailable = c.windowedUnavailable;
        for (const InputEvent& e : c.events)
            run.platform.pushEvent(e);
        run.runPasses(1);
        EXPECT_EQ(run.log, c.log);
        EXPECT_EQ(run.platform.screenMode(), c.mode);
        EXPECT_EQ(run.platform.minimised(), c.minimised);
        // Full screen stays stored when it was kept.
        EXPECT_EQ(program.settings().screenMode(), c.mode == platform::ScreenMode::FullScreen ? 1 : 0);
    }
}

TEST(Program, EveryMouseEventKeepsTheCursorInSightAlsoUnderAPopup) {
    HeadlessRun run;
    Program& program = run.make();
    // The test runs well over a thousand passes, so the scene is given enough updates not to end
    // first.
    program.setFirstScene(std::make_unique<CountingScene>(10000, run.log));
    ASSERT_TRUE(program.start());
    run.runPasses(2);
    run.platform.pushEvent(event(InputEvent::Type::KeyDown, platform::vk::Return, true)); // full screen
    run.runPasses(1);
    auto mouse = [](InputEvent::Type type, MouseButton button = MouseButton::Left) {
        InputEvent e;
        e.type = type;
        e.x = 100;
        e.y = 100;
        e.button = button;
        return e;
    };
    run.platform.pushEvent(mouse(InputEvent::Type::ButtonDown, MouseButton::Right));
    run.platform.pushEvent(mouse(InputEvent::Type::ButtonUp, MouseButton::Right));
    run.runPasses(1);
    ASSERT_TRUE(program.window().modalOpen()) << "the context menu is open";
    // Every 200 ticks the pointer moves over the menu: the cursor never hides.
    for (int i = 0; i < 4; ++i) {
        // Each stretch of 200 is short enough alone, but two without a move between them would be
        // long enough to hide the cursor.
        run.runPasses(200);
        EXPECT_TRUE(run.platform.cursorVisible()) << i;
        // Queued after the check, so the first pass of the next stretch reads it and the idle time
        // starts over there.
        run.platform.pushEvent(mouse(InputEvent::Type::MouseMove));
    }
    // A question box open: a wheel turn counts as well.
    run.platform.pushEvent(event(InputEvent::Type::KeyUp, platform::vk::Escape)); // closes the menu
    run.platform.pushEvent(event(InputEvent::Type::CloseRequested));
    // The last move from the loop, the Escape and the close request are all read in the first of
    // these passes.
    run.runPasses(200);
    ASSERT_TRUE(program.window().modalOpen()) << "the close question is open";
    run.platform.pushEvent(mouse(InputEvent::Type::Wheel));
    // By the end about 400 passes have gone by since the last pointer move, so only the wheel turn
    // can have kept the cursor visible.
    run.runPasses(200);
    EXPECT_TRUE(run.platform.cursorVisible());
    // Three seconds without the mouse, and it hides.
    run.runPasses(150);
    // Roughly 350 passes since the wheel turn, with the 200 before still in sight. The open
    // question does not stop the hiding.
    EXPECT_FALSE(run.platform.cursorVisible());
    run.platform.pushEvent(mouse(InputEvent::Type::MouseMove));
    // One pass is enough for a move to bring the cursor back.
    run.runPasses(1);
    EXPECT_TRUE(run.platform.cursorVisible());
}

// When the other copy was raised the player already sees it, so the start ends without a word. In
// the other two cases nothing would appear, and a box has to say why.
TEST(Program, AnotherCopyEndsTheStartQuietlyOrWithString120) {
    struct Case {
        platform::InstanceCheck check;
        bool box;
    } cases[] = {
        {platform::InstanceCheck::OtherRaised, false},
        {platform::InstanceCheck::OtherUser, true},
        {platform::InstanceCheck::OtherUnreachable, true},
    };
    for (const Case& c : cases) {
        HeadlessRun run;
        run.platform.setInstanceCheck(c.check);
        Program& program = run.make();
        EXPECT_FALSE(program.start());
        EXPECT_FALSE(run.platform.hasWindow());
        // Compares two truths, so a box that should not be there fails the test just as a missing
        // one does.
        EXPECT_EQ(run.traceText.find("\tbox\t120\tok\n") != std::string::npos, c.box);
        EXPECT_EQ(run.platform.shownBoxes().size(), c.box ? 1u : 0u);
    }
}

TEST(Program, AWindowOrRendererThatCannotBeMadeShowsString113) {
    HeadlessRun run;
    // Makes creating the window fail, which leaves the program nothing to draw a message in; the
    // platform's own box has to show it.
    run.platform.setWindowFails(true);
    Program& program = run.make();
    EXPECT_FALSE(program.start());
    ASSERT_EQ(run.platform.shownBoxes().size(), 1u);
    EXPECT_EQ(run.platform.shownBoxes()[0].style, platform::MessageBoxStyle::Error);
    EXPECT_NE(run.traceText.find("\tbox\t113\tok\n"), std::string::npos);
}
