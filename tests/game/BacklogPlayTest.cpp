// The backlog played through the program's own assembly: what is recorded
// when, the view's steps, the reveal going on after it, voices replayed,
// saves holding the history, and one backlog page on screen.
#include "game/GamePlay.h"

#include "app/GameWorld.h"
#include "core/SceneManager.h"
#include "media/sound/SoundFixtures.h"
#include "save/SaveFile.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "text/Backlog.h"
#include "text/BacklogView.h"
#include "text/GameText.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

constexpr std::uint32_t kDark = 0x202020;

// Texts appear at once, nothing saves by itself.
const std::string kSettings = "messageSpeedTBR\t0\nmessageSpeedRead\t0\nautoSaveCycle\t0\n";

GameFiles backlogGame(const std::string& script) {
    GameFiles files;
    files.script("start.sc", ".stage * dark.png 0 0\n" + script)
        .picture("bg", "dark.png", test::solid(800, 600, 0xFF000000u | kDark))
        .picture("bg", "light.png", test::solid(800, 600, 0xFFE0E0E0u))
        .picture("sys", "msgPanel.png", test::solid(800, 200, 0xFF404040u))
        .picture("sys", "fullPanel.png", test::solid(800, 600, 0xFF000000u));
    files.save["sysparams.txt"] = kSettings;
    return files;
}

GameWorld& world(GamePlay& play) {
    auto* scene = dynamic_cast<GameScene*>(play.program().scenes().current());
    EXPECT_NE(scene, nullptr);
    return dynamic_cast<GameWorld&>(scene->runtime()->hooks());
}

Backlog& backlogOf(GamePlay& play) {
    return *world(play).aids().backlog();
}

RunState stateOf(GamePlay& play) {
    return dynamic_cast<GameScene*>(play.program().scenes().current())->runtime()->state();
}

std::string messages(const std::string& id, int n, const std::string& name = "Mika") {
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += ".message " + id + " * " + name + " line" + std::to_string(i) + "\n";
    return out;
}

// Clicks on the text at the given ticks.
std::string advances(std::initializer_list<int> ticks) {
    std::string out;
    for (int t : ticks)
        out += std::to_string(t) + " advance\n";
    return out;
}

// Each of red, green and blue within 2 of `c` (blended layers may round a
// step).
bool near(std::uint32_t p, std::uint32_t c) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((p >> shift) & 0xFF);
        const int b = static_cast<int>((c >> shift) & 0xFF);
        if (a < b - 2 || a > b + 2) return false;
    }
    return true;
}

// How many trace lines (without their tick) are exactly `text`.
int exactLines(const GamePlay& play, const std::string& text) {
    int n = 0;
    for (const std::string& line : play.lines(text))
        n += line == text;
    return n;
}

TEST(BacklogPlay, MessagesSharingAnIdShareAnEntryOnlyOnAFullScreenPage) {
    struct Case {
        int panel;
        int entries;
        int messagesInNewest;
    };
    for (const Case& c : {Case{2, 1, 3}, Case{1, 3, 1}}) {
        SCOPED_TRACE(c.panel);
        GamePlay play(backlogGame(".panel " + std::to_string(c.panel) + "\n" + messages("7", 3) +
                                  ".wait 3000\n"),
                      "start.sc", advances({100, 150, 200}));
        play.runUntil(260);
        ASSERT_EQ(play.lines("\tmessage\t7").size(), 3u) << play.trace();
        const Backlog& backlog = backlogOf(play);
        ASSERT_EQ(backlog.count(), c.entries);
        EXPECT_EQ(backlog.get(-1)->messageCount(), c.messagesInNewest);
        EXPECT_EQ(backlog.get(-1)->message(-1).text, "line3");
        EXPECT_EQ(backlog.get(0)->message(0).text, "line1");
        EXPECT_EQ(backlog.get(0)->id, 7);
    }
}

TEST(BacklogPlay, OpenedInTheEndWaitItShowsThePreviousMessageAndStepsForwardOutOfTheView) {
    const std::string script = ".panel 1\n.message 1 * A one\n.message 2 * B two\n"
                               ".message 3 * C three\n.wait 3000\n";
    GamePlay play(backlogGame(script), "start.sc",
                  advances({100, 150}) + "250 key Up\n300 wheel -120\n350 wheel -120\n");
    play.runUntil(280);
    ASSERT_EQ(stateOf(play), RunState::Backlog) << play.trace();
    ASSERT_EQ(play.lines("\tbacklog\topen\t3").size(), 1u) << play.trace();
    // The message before the current one comes first.
    EXPECT_EQ(world(play).aids().view()->currentEntry(), 1);
    ASSERT_EQ(play.lines("\tbacklog\tentry").front(), "backlog\tentry\t1\t0");
    play.runUntil(330);
    EXPECT_EQ(world(play).aids().view()->currentEntry(), 2);
    EXPECT_EQ(stateOf(play), RunState::Backlog);
    // A step forward from the newest entry closes the view.
    play.runUntil(380);
    EXPECT_EQ(play.lines("\tbacklog\tclose").size(), 1u) << play.trace();
    EXPECT_EQ(stateOf(play), RunState::MessageEndWait);
    EXPECT_EQ(backlogOf(play).count(), 3);
}

TEST(BacklogPlay, StepsTakenInOneFrameFromASingleEntryMoveByEntriesNotByTheMessagesOfAPage) {
    // Entries: 0 a single message, 1 a page of three, 2 and 3 single ones.
    const std::string script = ".panel 1\n.message 1 * * one\\a\n.panel 2\n"
                               ".message 4 * * a\\a\n.message 4 * * b\\a\n.message 4 * * c\\a\n"
                               ".panel 1\n.message 5 * * five\\a\n.message 6 * * six\n.wait 3000\n";
    struct Case {
        const char* name;
        std::string keys; // after opening at entry 2
        int entry, message;
    };
    const Case cases[] = {
        // Three back from entry 2: below entry 0, which it stays at.
        {"back", "400 key Up\n400 key Up\n400 key Up\n", 0, 0},
        // Two forward from entry 0: entry 2, past the page's messages.
        {"forward", "400 key Home\n450 key Down\n450 key Down\n", 2, 0},
        // From the page, steps still go message by message.
        {"from a page", "400 key Up\n450 key Up\n450 key Up\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePlay play(backlogGame(script), "start.sc", "300 key Up\n" + c.keys);
        play.runUntil(350);
        BacklogView& view = *world(play).aids().view();
        ASSERT_TRUE(view.isOpen()) << play.trace();
        ASSERT_EQ(backlogOf(play).count(), 4);
        ASSERT_EQ(backlogOf(play).get(1)->messageCount(), 3);
        ASSERT_EQ(view.currentEntry(), 2);
        play.runUntil(500);
        EXPECT_EQ(view.currentEntry(), c.entry) << play.trace();
        EXPECT_EQ(view.currentMessage(), c.message);
    }
}

TEST(BacklogPlay, ClosedInAPageWaitTheRevealGoesOnWithTheNextPage) {
    const std::string script = ".panel 1\n.message 1 * A before\n"
                               ".message 2 * B page1\\ppage2\\ppage3\n.wait 3000\n";
    GamePlay play(backlogGame(script), "start.sc",
                  advances({100}) + "200 key PageUp\n250 key Esc\n300 advance\n400 advance\n");
    play.runUntil(230);
    ASSERT_EQ(stateOf(play), RunState::Backlog) << play.trace();
    // The part shown so far is in the history while the view is open.
    ASSERT_EQ(backlogOf(play).count(), 2);
    EXPECT_EQ(backlogOf(play).get(-1)->message(0).text, "page1\\p");
    play.runUntil(280);
    EXPECT_EQ(stateOf(play), RunState::PageEndWait) << play.trace();
    EXPECT_EQ(backlogOf(play).count(), 1);
    // The next click shows page two and the one after it page three: page
    // waits for page one, for it again after the view, and for page two.
    play.runUntil(350);
    EXPECT_EQ(exactLines(play, "state\t1"), 3) << play.trace();
    EXPECT_EQ(stateOf(play), RunState::PageEndWait);
    play.runUntil(450);
    EXPECT_EQ(stateOf(play), RunState::MessageEndWait);
    ASSERT_EQ(backlogOf(play).count(), 2);
    EXPECT_EQ(backlogOf(play).get(-1)->message(0).text, "page1\\ppage2\\ppage3");
}

TEST(BacklogPlay, ASaveKeepsTheNewestHundredAndALoadDoesNotRecordTheResumedMessageTwice) {
    std::string script = ".panel 1\n";
    for (int i = 1; i <= 120; ++i)
        script += ".message " + std::to_string(i) + " * * text" + std::to_string(i) + "\\a\n";
    script += ".message 121 * * last\n.wait 5000\n";
    GamePlay play(backlogGame(script));
    ASSERT_GE(play.runUntilTraced("\tmessage\t121", 4000), 0) << play.trace();
    play.runUntil(play.now() + 30);
    ASSERT_EQ(backlogOf(play).count(), 121);

    auto* scene = dynamic_cast<GameScene*>(play.program().scenes().current());
    const auto file = saveFilePath(play.program().engine().saveDirectory, 12);
    Scene::SaveRequest request;
    request.file = file.string();
    request.thumbnailFile = thumbnailPath(play.program().engine().saveDirectory, 12).string();
    request.comment = "limit";
    request.backlogLimit = 100;
    ASSERT_TRUE(scene->saveToFile(request));
    // The block holds the newest 100 entries.
    SaveFileReader reader;
    ASSERT_TRUE(reader.open(file));
    int entries = 0;
    std::string firstId;
    while (auto line = reader.nextLine()) {
        if (*line == "ZZ") ++entries;
        if (firstId.empty() && line->starts_with("L0\t")) firstId = line->substr(3);
    }
    EXPECT_EQ(entries, 100);
    EXPECT_EQ(firstId, "22");

    ASSERT_TRUE(scene->loadFromFile(file.string()));
    // The resumed message is recorded again when it ends, once.
    EXPECT_EQ(backlogOf(play).count(), 99);
    play.runUntil(play.now() + 50);
    const Backlog& backlog = backlogOf(play);
    ASSERT_EQ(backlog.count(), 100);
    EXPECT_EQ(backlog.get(-1)->id, 121);
    EXPECT_EQ(backlog.get(backlog.count() - 2)->id, 120);
    EXPECT_EQ(backlog.get(0)->id, 22);
}

TEST(BacklogPlay, ASaveWithoutABacklogBlockLoadsWithAnEmptyBacklog) {
    GamePlay play(backlogGame(".panel 1\n.message 1 * * one\n.message 2 * * two\n.wait 3000\n"),
                  "start.sc", advances({100}));
    play.runUntil(150);
    ASSERT_EQ(backlogOf(play).count(), 2);
    const auto file = saveFilePath(play.program().engine().saveDirectory, 20);
    SaveHeader header;
    header.comment = "old";
    ASSERT_TRUE(writeSave(file, {}, header,
                          "<begin variables>\n!script_Filename\tstart.sc\n!script_ID\t1\n"
                          "!panel_Mode\t1\n<end variables>\n",
                          nullptr));
    auto* scene = dynamic_cast<GameScene*>(play.program().scenes().current());
    ASSERT_TRUE(scene->loadFromFile(file.string())) << play.trace();
    EXPECT_EQ(backlogOf(play).count(), 0);
    EXPECT_GE(play.tickOf("no backlog in quil0020.sav"), 0) << play.trace();
    play.runUntil(play.now() + 30);
    // The resumed first message is the one entry once it has been shown.
    EXPECT_EQ(backlogOf(play).count(), 1) << play.trace();
}

TEST(BacklogPlay, TheChoicesAndTheCutinGoWhileTheViewIsOpenAndComeBackAfter) {
    GameFiles files = backlogGame(".panel 1\n.message 1 * * one\n.message 2 * * two\n"
                                  ".cutin present cut.png\n.select left:L1 right:L2\n"
                                  ".wait 3000\n*L1\n.wait 3000\n*L2\n.wait 3000\n");
    for (const char* name : {"SelectBlur.png", "SelectFocus.png", "SelectActive.png"})
        files.picture("sys", name, test::solid(400, 40, 0xFF303030u));
    // A small cut-in picture in the top-left corner.
    files.picture("bg", "cut.png", test::solid(100, 100, 0xFF2040A0u));
    GamePlay play(files, "start.sc", advances({100, 150}) + "250 wheel 120\n300 key Esc\n");
    play.runUntil(240);
    ASSERT_EQ(stateOf(play), RunState::ChoiceWait) << play.trace();
    const ChoiceList& choices = world(play).text()->choices();
    ASSERT_TRUE(choices.layer().shown());
    EXPECT_TRUE(near(play.pixel(50, 50), 0x2040A0u)) << std::hex << play.pixel(50, 50);
    play.runUntil(290);
    ASSERT_EQ(stateOf(play), RunState::Backlog) << play.trace();
    EXPECT_FALSE(choices.layer().shown());
    EXPECT_TRUE(near(play.pixel(50, 50), kDark)) << std::hex << play.pixel(50, 50);
    play.runUntil(340);
    EXPECT_EQ(stateOf(play), RunState::ChoiceWait) << play.trace();
    EXPECT_TRUE(choices.layer().shown());
    EXPECT_TRUE(near(play.pixel(50, 50), 0x2040A0u)) << std::hex << play.pixel(50, 50);
}

TEST(BacklogPlay, VoicesReplayByThemselvesOnlyWhenTheSettingIsOnButEnterAlwaysReplays) {
    const int rate = 44100;
    for (const bool playback : {true, false}) {
        SCOPED_TRACE(playback);
        GameFiles files = backlogGame(".panel 1\n.message 1 v1.ogg A one\n"
                                      ".message 2 v2.ogg B two\n.wait 3000\n");
        const std::string voice = test::encodeOgg(test::makeTone(rate / 10, 1, rate), 1, rate);
        files.file("voice", "v1.ogg", voice).file("voice", "v2.ogg", voice);
        files.save["sysparams.txt"] =
            kSettings + "backlogVoicePlayback\t" + (playback ? "1" : "0") + "\n";
        GamePlay play(files, "start.sc", advances({100}) + "300 key Up\n500 key Enter\n");
        play.runUntil(490);
        ASSERT_EQ(play.lines("\tbacklog\topen").size(), 1u) << play.trace();
        const auto replayed = play.lines("\tbacklog\tvoice\tv1.ogg");
        EXPECT_EQ(replayed.size(), playback ? 1u : 0u) << play.trace();
        if (playback) {
            // Not before the 500-ms wait after the entry was drawn.
            const long drawn = play.tickOf("\tbacklog\tentry");
            EXPECT_GE(play.tickOf("\tbacklog\tvoice"), drawn + 50);
        }
        play.runUntil(520);
        EXPECT_EQ(play.lines("\tbacklog\tvoice\tv1.ogg").size(), replayed.size() + 1)
            << play.trace();
    }
}

TEST(BacklogPlay, TheGaugeKnobAndItsZones) {
    // Knob tops for entry i of n: i x 138 / n - 7, held within 0..124, plus 3.
    struct Knob {
        int index, count, top;
    };
    for (const Knob& k : {Knob{0, 1, 3}, Knob{0, 100, 3}, Knob{50, 100, 65}, Knob{99, 100, 127},
                          Knob{9, 10, 120}, Knob{5, 0, 3}}) {
        EXPECT_EQ(BacklogGauge::knobTop(k.index, k.count), k.top) << k.index << "/" << k.count;
    }
    // An 18 x 144 gauge at (782, 456), a 14 x 14 knob at entry 50 of 100
    // (top 65): rows above, on and below it.
    struct Zone {
        int x, y;
        BacklogGauge::Hit hit;
    };
    for (const Zone& z : {Zone{781, 500, BacklogGauge::Outside}, Zone{790, 455, BacklogGauge::Outside},
                          Zone{790, 600, BacklogGauge::Outside}, Zone{790, 456, BacklogGauge::Above},
                          Zone{790, 520, BacklogGauge::Above}, Zone{790, 521, BacklogGauge::Knob},
                          Zone{784, 534, BacklogGauge::Knob}, Zone{783, 530, BacklogGauge::Outside},
                          Zone{798, 530, BacklogGauge::Outside}, Zone{790, 535, BacklogGauge::Below},
                          Zone{799, 599, BacklogGauge::Below}}) {
        EXPECT_EQ(BacklogGauge::hit(z.x, z.y, 50, 100, 18, 144, 14, 14), z.hit)
            << z.x << "," << z.y;
    }
    // Pointer rows to entries: (y - 463) held within 0..130, times n / 124.
    EXPECT_EQ(BacklogGauge::positionToIndex(400, 100, 144), 0);
    EXPECT_EQ(BacklogGauge::positionToIndex(463 + 62, 100, 144), 50);
    EXPECT_EQ(BacklogGauge::positionToIndex(700, 100, 144), 104);
}

TEST(BacklogPlay, ClicksAboveAndBelowTheKnobPageByFiftyAndTheKnobDrags) {
    std::string script = ".panel 1\n";
    for (int i = 1; i <= 120; ++i)
        script += ".message " + std::to_string(i) + " * * text" + std::to_string(i) + "\\a\n";
    script += ".message 121 * * last\n.wait 5000\n";
    GameFiles files = backlogGame(script);
    files.picture("sys", "ball.png", test::solid(14, 14, 0xFF00FF00u));
    // Open at 1500 (entry 119), above the knob: 69; below: 119; drag to the top: 0.
    GamePlay play(files, "start.sc",
                  "1500 key Up\n1550 click 790 460\n1600 click 790 595\n"
                  "1650 press 790 " +
                      std::to_string(456 + BacklogGauge::knobTop(119, 121) + 5) +
                      "\n1660 move 790 300\n1670 release 790 300\n");
    play.runUntil(1540);
    BacklogView& view = *world(play).aids().view();
    ASSERT_EQ(view.currentEntry(), 119) << play.trace();
    play.runUntil(1590);
    EXPECT_EQ(view.currentEntry(), 69);
    play.runUntil(1640);
    EXPECT_EQ(view.currentEntry(), 119);
    play.runUntil(1700);
    EXPECT_EQ(view.currentEntry(), 0);
}

TEST(BacklogPlay, ABacklogPageShowsTheCurrentMessageBrightTheOthersDimAndTheGauge) {
    // Three messages on one full-screen page; opening at the end steps back
    // to the second. No gauge picture: the red stand-in, with a green knob.
    const std::string script = ".panel 2\n" + messages("4", 3, "*") + ".message 5 * * next\n"
                               ".wait 3000\n";
    GameFiles files = backlogGame(script);
    files.picture("sys", "ball.png", test::solid(14, 14, 0xFF00FF00u));
    files.save["sysparams.txt"] = kSettings + "shadow\t0\n";
    GamePlay play(files, "start.sc",
                  advances({100, 150, 200}) + "300 key Up\n320 key Up\n");
    play.runUntil(360);
    BacklogView& view = *world(play).aids().view();
    ASSERT_TRUE(view.isOpen()) << play.trace();
    ASSERT_EQ(view.currentEntry(), 0);
    ASSERT_EQ(view.currentMessage(), 1);
    const BacklogEntry& page = *backlogOf(play).get(0);
    ASSERT_EQ(page.messageCount(), 3);

    // Each message's band of the text area holds full-coverage pixels of its
    // colour only: 0xRRGGBB of (250, 250, 100) for the current one, of
    // (160, 160, 60) for the others (the blended panel may round a step).
    const std::uint32_t bright = 0xFAFA64, dim = 0xA0A03C;
    for (int j = 0; j < 3; ++j) {
        const int top = page.messages[static_cast<std::size_t>(j)].textY;
        int brightCount = 0, dimCount = 0;
        for (int y = top; y < top + 22; ++y)
            for (int x = 114; x < 400; ++x) {
                const std::uint32_t p = play.pixel(x, y);
                brightCount += near(p, bright);
                dimCount += near(p, dim);
            }
        SCOPED_TRACE(j);
        EXPECT_GT(j == 1 ? brightCount : dimCount, 10) << brightCount << " " << dimCount;
        EXPECT_EQ(j == 1 ? dimCount : brightCount, 0);
    }
    // The gauge: red around the knob, green on it at entry 0 of 2 (top 3).
    const int top = BacklogGauge::knobTop(0, 2);
    EXPECT_TRUE(near(play.pixel(782 + 1, 456 + 100), 0xFF0000u));
    EXPECT_TRUE(near(play.pixel(782 + 2 + 7, 456 + top + 7), 0x00FF00u));
    EXPECT_TRUE(near(play.pixel(782 + 1, 456 + top + 7), 0xFF0000u));
    EXPECT_TRUE(near(play.pixel(782 + 17, 456 + 143), 0xFF0000u));
    // Closed, the gauge goes and the stage shows there again.
    play.program().scenes().current()->onKeyDown(27);
    play.runUntil(play.now() + 5);
    EXPECT_EQ(play.pixel(782 + 1, 456 + 100) , 0x000000u);
}

} // namespace
