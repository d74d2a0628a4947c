#include "GameTextFixture.h"

#include "core/GameClock.h"
#include "core/SystemParams.h"
#include "platform/Events.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

using test::sj;

class GameTextTest : public test::GameTextFixture {
  protected:
    // Passes until the text box's cursor has moved `count` times; the ticks
    // at which it moved.
    std::vector<std::uint32_t> revealTicks(int count, int limit = 2000) {
        std::vector<std::uint32_t> ticks;
        int lastX = window().textBox().x();
        for (int i = 0; i < limit && static_cast<int>(ticks.size()) < count; ++i) {
            if (!h.pass()) break;
            if (window().textBox().x() != lastX) {
                lastX = window().textBox().x();
                ticks.push_back(h.clock.now());
            }
        }
        return ticks;
    }
};

TEST_F(GameTextTest, RevealTakesOneUnitPerFifthOfTheSpeedAndStopsAtPageWaits) {
    start(".panel 10\n.message 1 * * あいう\\pえお\n.message 2 * * 次\n");
    h.runUntil(RunState::TextReveal);
    const int top = window().textBox().y();
    // Speed 50: 10 ticks a character, the first at once.
    const auto ticks = revealTicks(3);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[1] - ticks[0], 10u);
    EXPECT_EQ(ticks[2] - ticks[1], 10u);
    h.runUntil(RunState::PageEndWait);
    EXPECT_EQ(runtime().pageCount(), 1);
    // The mark comes right after the third character.
    h.pass();
    const TextBox& box = window().textBox();
    ASSERT_TRUE(box.pageWaitDrawn());
    EXPECT_EQ(box.pageWaitRect().left, (box.x() + 5) & ~1);
    const int afterThree = box.x();

    click();
    h.pass();
    EXPECT_FALSE(box.pageWaitDrawn());
    revealTicks(1);
    EXPECT_GT(box.x(), afterThree); // the fourth on the same line
    EXPECT_EQ(box.y(), top);
    h.runUntil(RunState::MessageEndWait);
    EXPECT_EQ(runtime().pageCount(), 0);
}

TEST_F(GameTextTest, SpeedsBelowFiveShowTheTextUpToThePageWaitInOnePass) {
    h.settings.setMessageSpeedTBR(4);
    start(".panel 10\n.message 1 * * あいう\\pえお\n");
    h.runUntil(RunState::TextReveal);
    const int left = window().textBox().x();
    h.pass();
    EXPECT_EQ(state(), RunState::PageEndWait);
    EXPECT_GT(window().textBox().x(), left);
    click();
    h.pass();
    EXPECT_EQ(state(), RunState::MessageEndWait);
    EXPECT_TRUE(window().textBox().atEnd());
}

TEST_F(GameTextTest, HowAMessageEnds) {
    struct Case {
        const char* line;
        RunState after; // the state once the text is complete
    };
    const Case cases[] = {
        {".message 1 * * *", RunState::MessageEndWait},        // empty text: at once
        {".message 1 * * あ\\a", RunState::Ready},             // no end wait
        {".message 1 * * \\aあ\\w", RunState::MessageEndWait}, // "\w" cancels "\a"
        {".message 5", RunState::MessageEndWait},              // one argument: id -1, empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        h.traced.clear();
        start(std::string(".panel 10\n") + c.line + "\n.wait 1000\n");
        h.runUntil(RunState::TextReveal);
        RunState seen = state();
        for (int i = 0; i < 200 && (seen == RunState::TextReveal || seen == RunState::PreTextDelay);
             ++i) {
            h.pass();
            seen = state();
        }
        // "Ready" shows as the wait command that ran at once after it.
        EXPECT_EQ(seen == RunState::TimedWait ? RunState::Ready : seen, c.after);
    }
    EXPECT_EQ(h.events("message").back(), "message\t-1\t\t\t0");
}

TEST_F(GameTextTest, VoiceWaitHoldsTheRevealUntilTheVoiceStops) {
    h.addSound();
    for (const char* body : {"あ\\vい", "あい\\v"}) {
        SCOPED_TRACE(body);
        start(std::string(".panel 10\n.message 1 or0001.ogg * ") + body + "\n.wait 1000\n");
        h.runUntil(RunState::VoiceWait);
        // The message's voice (three seconds) holds the reveal while it plays.
        ASSERT_TRUE(h.gameSound().voicePlaying());
        int passes = 0;
        while (h.gameSound().voicePlaying() && passes < 1000) {
            ASSERT_EQ(state(), RunState::VoiceWait) << passes;
            h.pass();
            ++passes;
        }
        EXPECT_GT(passes, 50);
        h.runUntil(RunState::MessageEndWait);
        EXPECT_TRUE(window().textBox().atEnd());
    }
}

TEST_F(GameTextTest, FullScreenPanelsStackMessagesOfOneIdOnAPage) {
    start(".panel 2\n.message 1 * Ａ あ\n.message 1 * Ｂ い\n.message 2 * Ｃ う\n");
    h.runUntil(RunState::MessageEndWait);
    const TextBox& box = window().textBox();
    const TextBox& name = window().nameBox();
    EXPECT_EQ(box.y(), 12);
    EXPECT_EQ(window().currentPageWaitMark(), window().pageWaitMark()); // the next has this id
    click();
    h.runUntil(RunState::MessageEndWait);
    EXPECT_EQ(box.y(), 12 + box.lineHeight());
    EXPECT_EQ(name.y(), box.y()); // the second name beside the second message
    EXPECT_EQ(text().textY(), box.y());
    EXPECT_EQ(window().currentPageWaitMark(), window().nextPageWaitMark());
    click();
    h.runUntil(RunState::MessageEndWait);
    EXPECT_EQ(box.y(), 12); // a new id clears the page
}

TEST_F(GameTextTest, SpeakerNamesByTheirMarks) {
    start(".panel 1\n.wait 10000\n");
    h.runUntil(RunState::TimedWait);
    ASSERT_EQ(window().mode(), 1);
    // The width of a name as the name box draws it (no shadow).
    auto measure = [&](const std::string& utf8) {
        TextBox box(test::sharedFonts());
        box.setShadow(false);
        box.setText(sj(utf8));
        int width = 0;
        (void)box.step(Reveal::Continuous, LineEnd::Check, &width, Notices::Off);
        return width;
    };
    struct Case {
        const char* name;
        const char* shown; // what the name box draws, "" for nothing
        const char* key;   // the speaker key lip-sync gets
        bool result;
    };
    const Case cases[] = {
        {"ミーナ", "【ミーナ】", "ミーナ", true},
        {"@謎の声", "【？？？】", "謎の声", true},
        {"#ナレーション", "", "ナレーション", false},
        {"駅員=老人", "【老人】", "駅員=老人", true},
        {"ミー ナ　さん", "【ミー ナ　さん】", "ミーナさん", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextBox& name = window().nameBox();
        EXPECT_EQ(
            window().setMessage(sj(c.name), sj("本文"), MessageWindow::Page::New, Notices::On),
            c.result);
        EXPECT_EQ(name.x() - name.left(), std::string(c.shown).empty() ? 0 : measure(c.shown));
        EXPECT_EQ(text().speaker(), sj(c.key));
        // Mode 1 puts the text on the line below a name it shows.
        const TextBox& body = window().textBox();
        EXPECT_EQ(body.y(), body.top() + (std::string(c.shown).empty() ? 0 : body.lineHeight()));
    }
    // The protagonist leaves the speaker as it was.
    (void)window().setMessage(sj("主"), sj("本文"), MessageWindow::Page::New, Notices::On);
    EXPECT_EQ(text().speaker(), sj("ミーナさん"));
    // Mode 10 never draws a name.
    window().setPanel(10);
    window().commitPanel();
    EXPECT_TRUE(
        window().setMessage(sj("ミーナ"), sj("本文"), MessageWindow::Page::New, Notices::On));
    EXPECT_EQ(window().nameBox().target(), nullptr);
}

TEST_F(GameTextTest, PanelStylesAndTheirChanges) {
    start(
        ".panel 10\n.panel 10\n.panel 1 0 -\n.panel 3 * nothere.png\n.panel 1 * otherPanel.png\n");
    h.runToEnd();
    // The second ".panel 10" changed nothing: one panel wait per real change.
    std::vector<std::string> waits;
    for (const auto& e : h.events("state"))
        if (e == "state\t17") waits.push_back(e);
    EXPECT_EQ(waits.size(), 4u);
    EXPECT_EQ(window().mode(), 1);
    EXPECT_EQ(window().panelName(), "otherPanel.png");
    EXPECT_EQ(window().panelLayer()->y(), 600 - 180);

    MessageWindow& w = window();
    EXPECT_FALSE(w.setPanel(1, -1, "otherPanel.png"));
    // "-": a bare panel of msgPanel's size; a fade speed of 0 is 16.
    ASSERT_TRUE(w.setPanel(1, 0, "-"));
    EXPECT_EQ(w.fadeSpeed(), 16);
    EXPECT_TRUE(w.fade(15));
    EXPECT_FALSE(w.fade(16));
    w.commitPanel();
    EXPECT_EQ(w.panelName(), "-");
    EXPECT_EQ(w.workingPicture()->height(), 200);
    EXPECT_EQ(w.workingPicture()->GetPixelRaw(5, 5), 0u);
    // A picture the archive lacks is the mode's own.
    ASSERT_TRUE(w.setPanel(3, -1, "nothere.png"));
    EXPECT_EQ(w.panelName(), "BLACK800x75.png");
    w.commitPanel();
    EXPECT_EQ(w.panelLayer()->y(), 525);
    EXPECT_EQ(w.stripLayer()->y(), 0); // the second copy on top
}

TEST_F(GameTextTest, ModeTenRecoloursThePanelAndRegistersItsButtons) {
    h.settings.setPlayMode(false);
    start(".panel 10\n");
    h.runToEnd();
    MessageWindow& w = window();
    // 0x80 alpha keeps 0x80 x 255 >> 8 = 0x7F; the colour is the window's.
    EXPECT_EQ(w.workingPicture()->GetPixelRaw(0, 0), 0x7F7799FFu);
    EXPECT_EQ(w.panelLayer()->x(), 17);
    EXPECT_EQ(w.panelLayer()->y(), 412);
    WidgetGroup& group = *text().widgets();
    for (int i = 0; i < 5; ++i) {
        const std::string name = "button0" + std::to_string(i);
        Widget* b = group.FindByName(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_TRUE(b->IsEnabled());
    }
    // Play mode off: button 3 shows btn03.
    EXPECT_EQ(group.FindByName("button03")->NormalPicture()->GetPixelRaw(0, 0), 0xFF000003u);
    const int y3 = 537 + 5;
    EXPECT_TRUE(group.Mouse(710, y3, Press::Up));

    // The face and shadow settings reach the boxes; the name never has one.
    h.settings.setShadow(false);
    h.settings.setFontName(sj("ＭＳ 明朝"));
    text().settingsChanged();
    EXPECT_FALSE(w.textBox().shadow());
    h.settings.setShadow(true);
    text().settingsChanged();
    EXPECT_TRUE(w.textBox().shadow());
    EXPECT_FALSE(w.nameBox().shadow());

    // Another style takes the buttons away.
    w.setPanel(1);
    w.commitPanel();
    EXPECT_EQ(group.FindByName("button00"), nullptr);
    EXPECT_FALSE(group.Mouse(710, y3, Press::Up));
}

TEST_F(GameTextTest, ButtonThreeTogglesAutoPlayOrWithWindThePlayMode) {
    struct Case {
        bool wind;
        bool playMode;
        PlayMode expected;
    };
    for (const Case c : {Case{false, false, PlayMode::Auto}, Case{true, true, PlayMode::Auto},
                         Case{true, false, PlayMode::Skip}}) {
        if (c.wind)
            h.systemVariables.Set("Wind", "1");
        else
            h.systemVariables.Erase("Wind");
        h.settings.setPlayMode(c.playMode);
        start(".panel 10\n.message 1 * * あ\n");
        h.runUntil(RunState::MessageEndWait);
        // Button 3's picture follows the play mode only with "Wind".
        const Surface* normal = text().widgets()->FindByName("button03")->NormalPicture();
        EXPECT_EQ(normal->GetPixelRaw(0, 0) & 0xFF, c.playMode ? 5u : 3u);
        clickAt(720, 545);
        EXPECT_EQ(runtime().playMode(), c.expected) << c.wind << c.playMode;
        clickAt(720, 545);
        EXPECT_EQ(runtime().playMode(), PlayMode::Normal);
    }
}

TEST_F(GameTextTest, ChoicesSplitAtTheLastColonAndJump) {
    start(".select 右へ:L1 a:b:c:L2 nocolon\n.message 1 * * 落ちた\n.end\n"
          ".label L1\n.message 2 * * 右\n.end\n.label L2\n.message 3 * * 左\n.end\n");
    h.runUntil(RunState::ChoiceWait);
    // The automatic save into slot 0, and its notice.
    EXPECT_EQ(h.events("save"), std::vector<std::string>{"save\t" + saveName(0)});
    EXPECT_TRUE(saved(0));
    EXPECT_EQ(noticeWidths(), std::vector<int>{test::kAutoSaveNoticeWidth});
    ChoiceList& choices = text().choices();
    ASSERT_EQ(choices.labels(), (std::vector<std::string>{sj("右へ"), "a:b:c"}));
    const auto first = choices.buttonRect(0);
    const auto second = choices.buttonRect(1);
    ASSERT_TRUE(first && second);
    // Centred across the screen and in the upper 410 pixels, A above B.
    EXPECT_EQ(*first, (Rect{200, (410 - 80) / 2, 600, (410 - 80) / 2 + 40}));
    EXPECT_EQ(second->top, first->bottom);
    // The label is drawn into all three state pictures, centred.
    const Surface* blur = choices.statePicture(1, WidgetState::Normal);
    int leftmost = -1;
    for (int x = 0; x < 400 && leftmost < 0; ++x)
        for (int y = 0; y < 40; ++y)
            if (blur->GetPixelRaw(x, y) != 0xFF101010u) {
                leftmost = x;
                break;
            }
    EXPECT_GT(leftmost, 150);
    EXPECT_LT(leftmost, 200);

    // The wheel never picks a choice.
    runtime().Wheel(-120);
    h.pass();
    EXPECT_EQ(state(), RunState::ChoiceWait);

    clickAt(400, second->top + 10);
    h.runUntil(RunState::MessageEndWait);
    EXPECT_EQ(h.events("message").back(), "message\t3\t\t\t0");
    EXPECT_EQ(h.events("choice").back(), "choice\ttake\t1\ta:b:c");
    EXPECT_FALSE(choices.shown());
    EXPECT_EQ(text().widgets()->FindByName("SELECT0"), nullptr);
}

TEST_F(GameTextTest, ChoicesByArrowsAndEnterAndTargetsThatAreNotThere) {
    start(".select 一:L1 二:nowhere\n.message 1 * * 続き\n.end\n.label L1\n.message 2 * * "
          "一\n.end\n");
    h.runUntil(RunState::ChoiceWait);
    WidgetGroup& group = *text().widgets();
    EXPECT_TRUE(runtime().KeyDown(platform::vk::Down));
    EXPECT_TRUE(runtime().KeyDown(platform::vk::Down));
    EXPECT_EQ(group.Focus()->Name(), "SELECT1");
    EXPECT_TRUE(runtime().KeyDown(platform::vk::Return));
    EXPECT_TRUE(text().offerKeyUp(platform::vk::Return));
    h.runUntil(RunState::MessageEndWait);
    // "nowhere" is no label: the script goes on after the choice.
    EXPECT_EQ(h.events("message").back(), "message\t1\t\t\t0");
}

TEST_F(GameTextTest, AChoiceWithoutUsableArgumentsGoesOnAtOnce) {
    start(".select nocolon\n.message 1 * * 続き\n");
    h.runUntil(RunState::MessageEndWait);
    EXPECT_TRUE(h.events("choice").empty());
    EXPECT_TRUE(h.events("save").empty());
    EXPECT_FALSE(saved(0));
    EXPECT_EQ(h.notices->count(), 0u);
}

TEST_F(GameTextTest, SkippingShowsReadTextsAtOnceAndStopsAtAnUnreadOne) {
    start(".panel 10\n.message 1 * * あ\\pい\n.message 2 * * う\n.message 3 * * え\n");
    runtime().pool()->SetRead(1, true);
    runtime().pool()->SetRead(2, true);
    runtime().RunSystemCommand(GameRuntime::SystemCommand::Skip);
    EXPECT_EQ(runtime().playMode(), PlayMode::Skip);
    h.runUntil(RunState::TextReveal);
    // Message 3 is unread: skip mode fell back to normal there, after the
    // first two went by without a wait.
    EXPECT_EQ(runtime().playMode(), PlayMode::Normal);
    EXPECT_EQ(h.events("message").size(), 3u);
    for (const auto& e : h.events("state")) {
        EXPECT_NE(e, "state\t1");
        EXPECT_NE(e, "state\t10");
    }
}

TEST_F(GameTextTest, HiddenPanelAutoAndSkipConsumeTheFirstInput) {
    start(".panel 10\n.message 1 * * あ\n.message 2 * * い\n");
    h.runUntil(RunState::MessageEndWait);
    runtime().RunSystemCommand(GameRuntime::SystemCommand::HideMessage);
    EXPECT_TRUE(text().panelHidden());
    EXPECT_FALSE(layers.IsShown(*window().panelLayer()));
    // A right click (Esc) shows the panel and opens no menu; the page stays.
    EXPECT_TRUE(runtime().KeyDown(platform::vk::Escape));
    EXPECT_FALSE(text().panelHidden());
    h.pass();
    EXPECT_EQ(state(), RunState::MessageEndWait);

    runtime().RunSystemCommand(GameRuntime::SystemCommand::Auto);
    EXPECT_EQ(runtime().playMode(), PlayMode::Auto);
    EXPECT_TRUE(runtime().KeyDown(platform::vk::Escape)); // stops auto
    EXPECT_EQ(runtime().playMode(), PlayMode::Normal);
    EXPECT_FALSE(runtime().KeyDown(platform::vk::Escape)); // now the menu may open

    // Space hides the panel in a click wait; the wheel down advances.
    EXPECT_TRUE(runtime().KeyDown(platform::vk::Space));
    EXPECT_TRUE(text().panelHidden());
    runtime().Click(); // only shows it again
    h.pass();
    EXPECT_EQ(state(), RunState::MessageEndWait);
    runtime().Wheel(-120);
    h.runUntil(RunState::MessageEndWait);
    EXPECT_EQ(h.events("message").back(), "message\t2\t\t\t0");
}

TEST_F(GameTextTest, QuickSaveOncePerPositionAndTheNumberCycles) {
    start(".panel 10\n.message 1 * * あ\n.message 2 * * い\n.message 3 * * う\n");
    h.runUntil(RunState::MessageEndWait);
    for (int i = 0; i < 8; ++i)
        h.settings.advanceQuickSaveFileNumber(); // 9 next
    runtime().RunSystemCommand(GameRuntime::SystemCommand::QuickSave);
    runtime().RunSystemCommand(GameRuntime::SystemCommand::QuickSave);
    EXPECT_EQ(h.events("save"), std::vector<std::string>{"save\t" + saveName(9)});
    EXPECT_TRUE(saved(9));
    EXPECT_EQ(h.settings.quickSaveFileNumber(), 1);
    EXPECT_EQ(noticeWidths(), std::vector<int>{test::kQuickSaveNoticeWidth});
    click();
    h.runUntil(RunState::MessageEndWait);
    runtime().RunSystemCommand(GameRuntime::SystemCommand::QuickSave);
    EXPECT_EQ(h.events("save"),
              (std::vector<std::string>{"save\t" + saveName(9), "save\t" + saveName(1)}));

    // "prohibitSaveLoad" forbids it; a failed save changes nothing.
    h.gameVariables.Set("prohibitSaveLoad", "1");
    click();
    h.runUntil(RunState::MessageEndWait);
    runtime().RunSystemCommand(GameRuntime::SystemCommand::QuickSave);
    EXPECT_EQ(h.events("save").size(), 2u);
    EXPECT_FALSE(saved(2));
}

TEST_F(GameTextTest, AutomaticSavesAfterTheCommandCycleUnlessForbidden) {
    // The cycle is a setting read from the file; 200 by default. A script
    // of 201 commands reaches it at its last message.
    std::string script = ".panel 10\n";
    for (int i = 0; i < 200; ++i)
        script += ".set x = 1\n";
    script += ".message 1 * * あ\n";
    start(script);
    h.runUntil(RunState::TextReveal, 1000);
    EXPECT_EQ(h.events("save"), std::vector<std::string>{"save\t" + saveName(0)});
    EXPECT_TRUE(saved(0));

    h.traced.clear();
    h.gameVariables.Set("prohibitAutoSave", "1");
    start(script);
    h.runUntil(RunState::TextReveal, 1000);
    EXPECT_TRUE(h.events("save").empty());
}

} // namespace
} // namespace quilla
