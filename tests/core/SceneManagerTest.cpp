/*
 * Checks the order in which SceneManager calls, switches and destroys scenes and overlays. The
 * fakes append each logged call to a list shared by the test, and the tests compare that list with
 * the exact sequence expected. Pass counts make a scene's enter or leave, or an overlay's life,
 * last over several steps. The tests clear the list after their setup where only the later calls
 * matter.
 */
#include "core/SceneManager.h"
#include "util/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilla;

namespace {

// A scene that logs every call and can be told how many passes its enter and
// leave need.
class LoggingScene : public Scene {
public:
    // With the defaults, enter() and leave() succeed at their first call and update() returns
    // true.
    LoggingScene(std::string name, std::vector<std::string>& log, int enterPasses = 1, int leavePasses = 1,
                 bool updateResult = true)
        : name_(std::move(name)), log_(log), enterPasses_(enterPasses), leavePasses_(leavePasses),
          updateResult_(updateResult) {}
    // Destruction writes to the log as well, so a test must declare its log before the
    // SceneManager that owns the scenes; locals are destroyed in reverse order.
    ~LoggingScene() override { log_.push_back(name_ + ".destroy"); }
    bool update() override {
        log_.push_back(name_ + ".update");
        return updateResult_;
    }
    bool enter() override {
        log_.push_back(name_ + ".enter");
        // Counts down per call: with 3 passes the first two calls return false and the third true.
        return --enterPasses_ <= 0;
    }
    bool leave() override {
        log_.push_back(name_ + ".leave");
        return --leavePasses_ <= 0;
    }
    void onOverlayClosed() override { log_.push_back(name_ + ".overlayClosed"); }
    bool onRightButton() override { return false; }
    void onMouse(int, int, ButtonState, MouseMotion) override { log_.push_back(name_ + ".mouse"); }
    std::string_view typeName() const override { return name_; }

private:
    std::string name_;
    std::vector<std::string>& log_;
    int enterPasses_;
    int leavePasses_;
    bool updateResult_;
};

// An overlay that finishes after a given number of updates and either keeps mouse events or lets
// them through.
class LoggingOverlay : public Overlay {
public:
    LoggingOverlay(std::vector<std::string>& log, int passes, bool consumeMouse)
        : log_(log), passes_(passes), consume_(consumeMouse) {}
    ~LoggingOverlay() override { log_.push_back("overlay.destroy"); }
    bool onMouse(int, int, ButtonState, MouseMotion) override {
        log_.push_back("overlay.mouse");
        return consume_;
    }
    bool onRightButton() override { return true; }
    bool onKeyUp(int) override { return false; }
    void update() override {
        log_.push_back("overlay.update");
        --passes_;
    }
    bool finished() const override { return passes_ <= 0; }
    void onScreenModeChanged(bool) override {}
    std::string_view typeName() const override { return "overlay"; }

private:
    std::vector<std::string>& log_;
    int passes_;
    bool consume_;
};

} // namespace

TEST(SceneManager, NothingToRunEndsTheLoop) {
    SceneManager scenes;
    EXPECT_FALSE(scenes.step());
}

TEST(SceneManager, EnterIsRetriedUntilItSucceeds) {
    std::vector<std::string> log;
    SceneManager scenes;
    ASSERT_TRUE(scenes.schedule(std::make_unique<LoggingScene>("a", log, 3)));
    EXPECT_TRUE(scenes.step());
    EXPECT_TRUE(scenes.step());
    // Two of the three passes are used up, so the scene is still waiting and is not yet current.
    EXPECT_EQ(scenes.current(), nullptr);
    EXPECT_TRUE(scenes.step());
    ASSERT_NE(scenes.current(), nullptr);
    EXPECT_EQ(scenes.next(), nullptr);
    // No "a.update" appears: the step in which a scene finishes entering does not update it as
    // well.
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.enter", "a.enter"}));
}

TEST(SceneManager, SwitchUpdatesCurrentThenLeavesBeforeNextEnters) {
    std::vector<std::string> log;
    std::string trace;
    Trace t;
    t.captureToString(&trace);
    SceneManager scenes(&t);
    ASSERT_TRUE(scenes.schedule(std::make_unique<LoggingScene>("a", log, 1, 2)));
    scenes.step();
    // Drops "a.enter", so the list below starts with the switch.
    log.clear();
    ASSERT_TRUE(scenes.schedule(std::make_unique<LoggingScene>("b", log, 2)));
    // Only one scene can wait to follow.
    EXPECT_FALSE(scenes.schedule(std::make_unique<LoggingScene>("c", log)));
    scenes.step(); // a updates while the switch is pending; its leave needs another pass
    scenes.step(); // a leaves, is destroyed, b enters (not yet done)
    scenes.step(); // b enters again and becomes current
    // "c.destroy" comes first because the refused scene is destroyed inside schedule(), before any
    // step. The current scene is still updated in both steps in which it is asked to leave.
    EXPECT_EQ(log, (std::vector<std::string>{"c.destroy", "a.update", "a.leave", "a.update", "a.leave",
                                             "a.destroy", "b.enter", "b.enter"}));
    EXPECT_EQ(scenes.current()->typeName(), "b");
    // The leading tab is the one after the tick, so the check does not depend on the tick's value.
    EXPECT_NE(trace.find("\tscene\ta\n"), std::string::npos);
    EXPECT_NE(trace.find("\tscene\tb\n"), std::string::npos);
}

TEST(SceneManager, FalseUpdateEndsUnlessASceneIsScheduled) {
    std::vector<std::string> log;
    SceneManager scenes;
    scenes.schedule(std::make_unique<LoggingScene>("a", log, 1, 1, false));
    // The false of a's update() plays no part yet, since this step only enters the scene.
    EXPECT_TRUE(scenes.step()); // entering
    scenes.schedule(std::make_unique<LoggingScene>("b", log));
    // In this one step a updates, leaves and is destroyed, and b enters, as both need a single
    // pass.
    EXPECT_TRUE(scenes.step()); // a's false is overridden by the switch
    EXPECT_TRUE(scenes.step()); // b's update returns true
}

TEST(SceneManager, FinishedOverlayIsDestroyedAndSceneTold) {
    std::vector<std::string> log;
    SceneManager scenes;
    scenes.schedule(std::make_unique<LoggingScene>("a", log));
    scenes.step();
    ASSERT_TRUE(scenes.openOverlay(std::make_unique<LoggingOverlay>(log, 2, true)));
    // Refused because one overlay is already open; the refused one is destroyed at once, and
    // clearing the log removes its "overlay.destroy".
    EXPECT_FALSE(scenes.openOverlay(std::make_unique<LoggingOverlay>(log, 1, true)));
    log.clear();
    scenes.routeMouse(1, 1, ButtonState::Pressed, MouseMotion::Button); // consumed by the overlay
    scenes.step();
    scenes.step();
    EXPECT_EQ(scenes.overlay(), nullptr);
    // The scene updates before the overlay in each step. The overlay's 2 passes run out in the
    // second step, where it is destroyed before the scene is told. No "a.mouse" appears, as the
    // overlay consumed the event.
    EXPECT_EQ(log, (std::vector<std::string>{"overlay.mouse", "a.update", "overlay.update", "a.update",
                                             "overlay.update", "overlay.destroy", "a.overlayClosed"}));
    log.clear();
    // With the overlay gone, the same event reaches the scene.
    scenes.routeMouse(1, 1, ButtonState::Pressed, MouseMotion::Button);
    EXPECT_EQ(log, (std::vector<std::string>{"a.mouse"}));
}

TEST(SceneManager, ShutdownDestroysInOrderAndIsSafeTwice) {
    std::vector<std::string> log;
    SceneManager scenes;
    scenes.schedule(std::make_unique<LoggingScene>("a", log));
    scenes.step();
    scenes.schedule(std::make_unique<LoggingScene>("b", log));
    // With 5 passes left the overlay is still open at shutdown, so all three kinds of object are
    // there to be destroyed.
    scenes.openOverlay(std::make_unique<LoggingOverlay>(log, 5, false));
    log.clear();
    scenes.shutdown();
    scenes.shutdown();
    // The waiting scene b is destroyed without a leave, as it never entered, while the current
    // scene a leaves first. The second shutdown() adds nothing to the log.
    EXPECT_EQ(log, (std::vector<std::string>{"overlay.destroy", "b.destroy", "a.leave", "a.destroy"}));
    EXPECT_FALSE(scenes.step());
}
