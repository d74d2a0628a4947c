// The game scene's share of the player's input: the right button as Esc, the
// middle button as Space, the wheel, presses on a hidden panel, widgets first.
#include "GameTextFixture.h"

#include "script/GameScene.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

using test::sj;

class GameSceneInputTest : public ::testing::Test {
  protected:
    test::ScriptHarness h;
    std::unique_ptr<GameScene> scene;

    void SetUp() override {
        test::addTextParts(h);
        auto scripts = std::make_unique<MemoryScriptSource>();
        scripts->add("test.sc", sj(".panel 10\n.message 1 * * あ\n.message 2 * * い\n"
                                   ".message 3 * * う\n"));
        GameSetup setup = GameWorld::setup(h.engine);
        setup.scripts = std::move(scripts);
        scene = std::make_unique<GameScene>(h.engine, std::move(setup));
        ASSERT_TRUE(scene->enter());
    }

    GameRuntime& runtime() { return *scene->runtime(); }
    GameText& text() {
        GameText* part = dynamic_cast<TextHost&>(runtime().hooks()).text();
        EXPECT_NE(part, nullptr);
        return *part;
    }
    // At least one pass, then passes until the runner is in `state`.
    void runUntil(RunState state) {
        for (int i = 0; i < 2000; ++i) {
            h.timer.fire();
            ASSERT_TRUE(scene->update());
            h.afterStep();
            if (runtime().state() == state) return;
        }
        FAIL() << "state " << static_cast<int>(state) << " not reached";
    }
    void pass() {
        h.timer.fire();
        (void)scene->update();
        h.afterStep();
    }
    std::string lastMessage() {
        auto messages = h.events("message");
        return messages.empty() ? "" : messages.back();
    }
};

TEST_F(GameSceneInputTest, RightButtonIsEscMiddleIsSpace) {
    runUntil(RunState::MessageEndWait);
    // Hidden panel: the right button shows it and opens no menu.
    scene->systemCommand("hideMessage");
    EXPECT_TRUE(text().panelHidden());
    EXPECT_TRUE(scene->onRightButton());
    EXPECT_FALSE(text().panelHidden());
    // Auto play: the first right button stops it, the second opens the menu.
    scene->systemCommand("auto");
    EXPECT_EQ(runtime().playMode(), PlayMode::Auto);
    EXPECT_TRUE(scene->onRightButton());
    EXPECT_EQ(runtime().playMode(), PlayMode::Normal);
    EXPECT_FALSE(scene->onRightButton());
    // The middle button hides the panel as Space does; a press shows it
    // again without advancing.
    EXPECT_TRUE(scene->onMiddleButton());
    EXPECT_TRUE(text().panelHidden());
    scene->onMouse(300, 500, ButtonState::Pressed, MouseMotion::Button);
    scene->onMouse(300, 500, ButtonState::None, MouseMotion::Button);
    EXPECT_FALSE(text().panelHidden());
    pass();
    EXPECT_EQ(lastMessage(), "message\t1\t\t\t0");
    // A click on the text advances; so does a notch of the wheel down.
    scene->onMouse(300, 500, ButtonState::Pressed, MouseMotion::Button);
    runUntil(RunState::MessageEndWait);
    EXPECT_EQ(lastMessage(), "message\t2\t\t\t0");
    scene->onWheel(300, 500, -120);
    runUntil(RunState::MessageEndWait);
    EXPECT_EQ(lastMessage(), "message\t3\t\t\t0");
    // Unknown system commands do nothing.
    scene->systemCommand("bogus");
    EXPECT_EQ(runtime().playMode(), PlayMode::Normal);
}

TEST_F(GameSceneInputTest, WidgetsComeFirstAndTheRunnerFindsTheText) {
    runUntil(RunState::MessageEndWait);
    ASSERT_NE(scene->widgets(), nullptr);
    EXPECT_NE(scene->widgets()->FindByName("button04"), nullptr);
    // A click on a button is the button's, not the text's.
    scene->onMouse(720, 460, ButtonState::Pressed, MouseMotion::Button);
    scene->onMouse(720, 460, ButtonState::None, MouseMotion::Button);
    pass();
    EXPECT_EQ(runtime().state(), RunState::MessageEndWait);
    EXPECT_EQ(lastMessage(), "message\t1\t\t\t0");

    int x = 0, y = 0;
    ASSERT_TRUE(scene->automationPoint("advance", "", x, y));
    // Inside the mode-10 text area, away from the buttons.
    EXPECT_GE(x, 17 + 13);
    EXPECT_LT(x, 17 + 675);
    EXPECT_GE(y, 412 + 44);
    EXPECT_LT(y, 412 + 174);
    EXPECT_FALSE(scene->automationPoint("choice", "none", x, y));
    scene->onMouse(x, y, ButtonState::Pressed, MouseMotion::Button);
    runUntil(RunState::MessageEndWait);
    EXPECT_EQ(lastMessage(), "message\t2\t\t\t0");
}

} // namespace
} // namespace quilla
