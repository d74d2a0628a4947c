// The game read aloud: what a player who has the "selfVoicing" setting on
// hears (the runner's "speak" and "speakStop" trace lines), from small games
// played through the program's assembly with real keys and pointer moves;
// the V key and its setting; a machine without speech-dispatcher; and the
// text reaching a private speech-dispatcher daemon.
#include "game/GamePlay.h"

#include "app/GameWorld.h"
#include "app/PopupMenu.h"
#include "app/TitleMenuScene.h"
#include "core/StringTable.h"
#include "media/sound/SoundFixtures.h"
#include "platform/speechd/SpeechDispatcherOutput.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <tuple>

// Plays small scripted games through GamePlay with timed input and compares the speak and
// speakStop trace lines, in order, with the expected ones. voicedGame supplies files and settings,
// spoken picks out the speech lines, and world reaches the running scene when a test needs a
// widget's position. Two tests hand GamePlay a SpeechDispatcherOutput instead, with SpeechAddress
// pointing libspeechd at a socket: one where no daemon answers and one served by
// PrivateSpeechDaemon. There the address is set, and the daemon's socket awaited, before the game
// starts to speak.
extern char** environ;

// libspeechd's open keeps a copy of a string it made when no daemon answers
// (19 bytes, once per attempt); that is the library's, not the program's. The
// quick stack of the report ends in glib, which nothing else here uses.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its unmangled name, hence the C linkage. Each line
    // of the string is one pattern, matched against the module names in a leak's stack.
    return "leak:libspeechd.so\nleak:libglib-2.0.so\n";
}

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

namespace {

// Texts appear at once, nothing saves by itself.
const std::string kSettings = "messageSpeedTBR\t0\nmessageSpeedRead\t0\nautoSaveCycle\t0\n";
// Built from kSettings while the program starts, so it has to stay below it: constants of one
// source file are initialised in the order they are written.
const std::string kVoicing = kSettings + "selfVoicing\t1\n";

// The script is passed as UTF-8 and stored as Shift-JIS, behind a ".panel 1" line that each test's
// script therefore leaves out. The files come back by value, so a test can add pictures or replace
// the settings before it starts the game.
GameFiles voicedGame(const std::string& script, const std::string& settings = kVoicing) {
    GameFiles files;
    files.script("start.sc", sjis::fromUtf8(".panel 1\n" + script))
        .picture("sys", "msgPanel.png", test::solid(800, 200, 0xFF404040u));
    for (const char* name : {"SelectBlur.png", "SelectFocus.png", "SelectActive.png"})
        files.picture("sys", name, test::solid(400, 40, 0xFF303030u));
    files.save["sysparams.txt"] = settings;
    return files;
}

// What was said and cut off, in order.
std::vector<std::string> spoken(const GamePlay& play) {
    // No tab after "speak": the prefix has to match "speakStop" as well as "speak" with its text.
    return play.lines("\tspeak");
}

// Goes from the current scene to its runtime, whose hooks are the GameWorld. The cast to a
// reference throws std::bad_cast if they are of another type.
GameWorld& world(GamePlay& play) {
    auto* scene = dynamic_cast<GameScene*>(play.program().scenes().current());
    EXPECT_NE(scene, nullptr);
    return dynamic_cast<GameWorld&>(scene->runtime()->hooks());
}

// Gives "x y" as the "move" action takes it. A rectangle from 100 to 500 across and 200 to 240
// down becomes "300 220".
std::string centre(const Rect& r) {
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

// A speaker with a display name, ruby, a colour code and a line break.
const char* kTwoMessages = ".message 1 * Taro=太郎 「灯{とう}台の\\#FF0000光\\#FFFFFF」\\n二行目\n"
                           ".message 2 * * 地の文。\n"
                           ".wait 3000\n";

} // namespace

// The display name after "=" is said in place of "Taro", ruby and colour codes are dropped, and
// the line break becomes a space. The first message has nothing to cut off, so the list opens
// without a speakStop.
TEST(SelfVoicingPlay, EachMessageIsSpokenSpeakerFirstAndTheNextCutsItOff) {
    GamePlay play(voicedGame(kTwoMessages), "start.sc", "100 advance\n");
    play.runUntil(200);
    EXPECT_EQ(spoken(play), (std::vector<std::string>{"speak\t太郎: 「灯台の光」 二行目",
                                                      "speakStop", "speak\t地の文。"}))
        << play.trace();
    // Said as the message appears.
    EXPECT_EQ(play.tickOf("\tspeak\t太郎"), play.tickOf("\tmessage\t1"));

    // Off (the default, or written so): nothing is said.
    for (const std::string& settings : {kSettings, kSettings + "selfVoicing\t0\n"}) {
        GamePlay quiet(voicedGame(kTwoMessages, settings), "start.sc", "100 advance\n");
        quiet.runUntil(200);
        // Both messages were shown, so the empty list below means silence and not a script that
        // stopped early.
        EXPECT_EQ(quiet.lines("\tmessage\t").size(), 2u);
        EXPECT_TRUE(spoken(quiet).empty()) << quiet.trace();
    }
}

TEST(SelfVoicingPlay, TheBacklogViewReadsEachMessageItComesTo) {
    GameFiles files = voicedGame(".message 1 * A 一{いち}つ目\n.message 2 * B 二つ目\n"
                                 ".message 3 * C 三つ目\n.wait 3000\n");
    files.picture("sys", "fullPanel.png", test::solid(800, 600, 0xFF000000u));
    // By tick 150 all three messages have been shown. The Up at 250 opens the view on message 2,
    // the Up at 300 goes back to message 1, and the wheel at 350 returns to message 2.
    GamePlay play(files, "start.sc",
                  "100 advance\n150 advance\n250 key Up\n300 key Up\n350 wheel -120\n");
    play.runUntil(400);
    // One opening only: the second Up moved within the view instead of opening it again.
    ASSERT_EQ(play.lines("\tbacklog\topen").size(), 1u) << play.trace();
    const std::vector<std::string> said = spoken(play);
    ASSERT_GE(said.size(), 5u) << play.trace();
    // After the three messages: the one before the current, the oldest, then
    // forward again.
    EXPECT_EQ(std::vector<std::string>(said.end() - 6, said.end()),
              (std::vector<std::string>{"speakStop", "speak\tB: 二つ目", "speakStop",
                                        "speak\tA: 一つ目", "speakStop", "speak\tB: 二つ目"}))
        << play.trace();
}

// Ctrl goes down at 150, while message 2 is being read, and is not released. Its speech is cut
// off, and messages 3 and 4 pass without a speak line.
TEST(SelfVoicingPlay, SkippingStopsTheSpeechAndTheSkippedMessagesAreNotRead) {
    GamePlay play(voicedGame(".message 1 * * 一。\n.message 2 * * 二。\n.message 3 * * 三。\n"
                             ".message 4 * * 四。\n.wait 3000\n"),
                  "start.sc", "100 advance\n150 keydown Ctrl\n");
    play.runUntil(300);
    // All four messages must have been shown, or the missing speech for the last two would prove
    // nothing.
    ASSERT_EQ(play.lines("\tmessage\t").size(), 4u) << play.trace();
    EXPECT_EQ(spoken(play),
              (std::vector<std::string>{"speak\t一。", "speakStop", "speak\t二。", "speakStop"}))
        << play.trace();
}

TEST(SelfVoicingPlay, ChoicesAreReadWhenShownAndAgainUnderThePointerOrTheKeyboard) {
    GamePlay play(voicedGame(".message 1 * * どちらへ？\n.select 左へ:L1 右へ:L2\n.wait 3000\n"
                             "*L1\n.wait 3000\n*L2\n.wait 3000\n"),
                  "start.sc", "100 advance\n");
    play.runUntil(150);
    // The labels wait for the question before them: no cut between.
    EXPECT_EQ(spoken(play),
              (std::vector<std::string>{"speak\tどちらへ？", "speak\t左へ", "speak\t右へ"}))
        << play.trace();
    // Buttons count from 0, so 1 is the right-hand choice. Its place is known only once the
    // choices are on screen, which is why the moves are sent with act and not listed at the start.
    const auto right = world(play).text()->choices().buttonRect(1);
    ASSERT_TRUE(right);
    play.act("move " + centre(*right));
    play.runUntil(160);
    play.act("move " + centre(*right)); // still on it: nothing more to say
    play.runUntil(170);
    play.act("key Up");
    play.runUntil(180);
    const std::vector<std::string> said = spoken(play);
    // Leaves out the three lines already checked. Exactly four may follow, two for the first move
    // and two for the key, so a repeat caused by the second move would fail here.
    EXPECT_EQ(std::vector<std::string>(said.begin() + 3, said.end()),
              (std::vector<std::string>{"speakStop", "speak\t右へ", "speakStop", "speak\t左へ"}))
        << play.trace();
}

TEST(SelfVoicingPlay, TheTitlesButtonsAreReadByTheirWordsUnderThePointerAndTheKeyboard) {
    GameFiles files = voicedGame(".wait 3000\n");
    files.picture("sys", "topmenu.png", test::solid(800, 600, 0xFF202020u));
    // Takes the picture names from the scene's own table, so a button added there gets its picture
    // here without a change.
    for (const auto& button : TitleMenuScene::kButtons)
        files.picture("sys", std::string(button.picture), test::solid(220, 42, 0xFF8080C0u));
    // No route is finished: "Memories" is disabled, and said so.
    GamePlay play(files, "",
                  "100 move 690 65\n110 key Down\n120 key Down\n130 key Down\n140 key Down\n");
    play.runUntil(150);
    // The pointer reads the first button and four Downs read the other four. The disabled one is
    // not stepped over: it takes its turn, with 使用不可 after its name.
    EXPECT_EQ(spoken(play), (std::vector<std::string>{
                                "speak\tはじめから", "speakStop", "speak\tつづきから", "speakStop",
                                "speak\tシステム設定", "speakStop", "speak\t思い出 使用不可",
                                "speakStop", "speak\tゲーム終了"}))
        << play.trace();

    // Turned on over a button: the news is not cut off by the button's name.
    files.save["sysparams.txt"] = kSettings;
    // V is pressed while the pointer already rests on the first button. Only the announcement is
    // said then; the Down at 120 cuts it off and reads the second button.
    GamePlay later(files, "", "100 move 690 65\n110 key V\n120 key Down\n");
    later.runUntil(130);
    EXPECT_EQ(spoken(later), (std::vector<std::string>{"speak\t音声読み上げ オン", "speakStop",
                                                       "speak\tつづきから"}))
        << later.trace();
}

TEST(SelfVoicingPlay, TheConfigurationScreensControlsAreReadWithTheirValues) {
    GameFiles files = voicedGame(".wait 30000\n");
    // The first entry names std::tuple so that the list's element type can be deduced; the bare
    // braces after it convert to that same type.
    for (const auto& [name, w, h] : {std::tuple{"configBase.png", 800, 600},
                                     {"knob.png", 16, 20},
                                     {"checkmark.png", 28, 28},
                                     {"checkmark_small.png", 18, 18},
                                     {"circle.png", 112, 54}})
        files.picture("sys", name, test::solid(w, h, 0xFF203040u));
    // All-zero sample data, so the three test sounds are silent.
    for (const char* name : {"BGMtest.wav", "VOICEtest.wav", "SEtest.wav"})
        files.file("sys", name, test::wavBytes(std::vector<std::uint8_t>(2000, 0), 1, 22050, 16));
    // The shadow switch (on), clicked off; the game's widgets under the
    // screen are not read; OK.
    GamePlay play(files, "start.sc",
                  "10 key Alt+C\n120 move 400 288\n140 click 400 288\n160 move 600 534\n");
    play.runUntil(180);
    ASSERT_EQ(play.lines("\toverlay\topen\tconfig").size(), 1u) << play.trace();
    // The click changes the switch under a resting pointer, yet the control is read again, because
    // its value changed. Moving on to OK then cuts that off.
    EXPECT_EQ(spoken(play),
              (std::vector<std::string>{"speak\t文字の影 オン", "speakStop", "speak\t文字の影 オフ",
                                        "speakStop", "speak\tOK"}))
        << play.trace();
}

TEST(SelfVoicingPlay, TheLoadScreensSlotsAreReadAsTheArrowsSelectThem) {
    // The message gives the game something to show when Alt+Q saves at 50, well before Alt+L opens
    // the screen at 100.
    GameFiles files = voicedGame(".message 1 * * 一。\n.wait 30000\n");
    files.picture("sys", "saveloadBase0.png", test::solid(800, 600, 0xFF203040u));
    GamePlay play(files, "start.sc", "50 key Alt+Q\n100 key Alt+L\n200 key Down\n210 key Down\n");
    play.runUntil(230);
    ASSERT_EQ(play.lines("\toverlay\topen\tsaveLoad").size(), 1u) << play.trace();
    // Alt+Q made quick save 1 before the screen opened: its comment is read.
    const std::vector<std::string> said = spoken(play);
    ASSERT_GE(said.size(), 4u) << play.trace();
    // Only the two slots reached by the arrows are compared, not what was said before them. The
    // autosave slot is empty because kSettings keeps the game from saving by itself.
    EXPECT_EQ(std::vector<std::string>(said.end() - 4, said.end()),
              (std::vector<std::string>{"speakStop", "speak\tオートセーブ 空き", "speakStop",
                                        "speak\tクイックセーブ 1 クイックセーブ"}))
        << play.trace();
}

TEST(SelfVoicingPlay, AQuestionIsReadWithItsButtonAndEachButtonTheFocusComesTo) {
    // Left moves the focus from No to Yes, and N still answers no: the letter chooses its own
    // button whatever has the focus.
    GamePlay play(voicedGame(".wait 3000\n"), "start.sc", "50 close\n80 key Left\n100 key N\n");
    play.runUntil(150);
    EXPECT_EQ(play.lines("\tbox\t"), (std::vector<std::string>{"box\t114\tno"}));
    // The exit question's default is No.
    EXPECT_EQ(spoken(play),
              (std::vector<std::string>{"speak\t" + std::string(stringText(StringId::ConfirmExit)),
                                        "speak\tいいえ", "speakStop", "speak\tはい"}))
        << play.trace();
}

TEST(SelfVoicingPlay, ContextMenuItemsAreReadWithoutTheirMnemonicsAsTheKeyboardMovesOnThem) {
    GamePlay play(voicedGame(".message 1 * * 一。\n.wait 3000\n"), "start.sc",
                  "50 key Apps\n60 key Down\n70 key Down\n80 key Down\n90 key Esc\n");
    // Stops between the first two Downs, while the menu is still open; the Esc at 90 closes it.
    // Opening the menu reads nothing, and the first Down reads the first item.
    play.runUntil(65);
    ASSERT_NE(play.program().window().popup(), nullptr) << play.trace();
    play.runUntil(150);
    EXPECT_EQ(spoken(play),
              (std::vector<std::string>{"speak\t一。", "speakStop", "speak\tメッセージパネルを隠す",
                                        "speakStop", "speak\tオートプレイ", "speakStop",
                                        "speak\tスキップ"}))
        << play.trace();
}

TEST(SelfVoicingPlay, TheCornerMenusItemsAreReadUnderThePointer) {
    GameFiles files = voicedGame(".message 1 * * 一。\n.wait 3000\n");
    // The menu's background covers 634 to 794 across and 425 to 585 down, so the move to (780,
    // 580) lands inside it but on no item.
    const int w = 160, h = 160, left = 794 - w, top = 585 - h;
    files.picture("sys", "gameMenuBack.png", test::solid(w, h, 0xFF3050A0u))
        .picture("sys", "gameMenuBackAuto.png", test::solid(w, h, 0xFF50A030u));
    for (const char* name : {"gameMenuSkip.png", "gameMenuAuto.png", "gameMenuQSave.png",
                             "gameMenuSystem.png", "gameMenuLoad.png", "gameMenuSave.png"})
        files.picture("sys", name, test::solid(30, 20, 0xFFFF0000u));
    // Quick save (item 1) sits at (100, 22) of the background, auto play
    // (item 0, "playMode" 1) at (23, 41).
    const std::string quickSave = std::to_string(left + 115) + " " + std::to_string(top + 32);
    // Aims at the middle of the 30 by 20 item picture: 23 + 15 = 38 and 41 + 10 = 51 from the
    // background's corner, which is (672, 476) on screen. Quick save works out the same way to
    // (749, 457).
    const std::string autoPlay = std::to_string(left + 38) + " " + std::to_string(top + 51);
    GamePlay play(files, "start.sc",
                  "50 move 780 580\n100 move " + quickSave + "\n120 move " + autoPlay +
                      "\n140 move 700 500\n160 move " + autoPlay + "\n");
    play.runUntil(200);
    // The move to (700, 500) leaves the item without leaving the background, so coming back to
    // auto play reads it a second time.
    EXPECT_EQ(spoken(play), (std::vector<std::string>{
                                "speak\t一。", "speakStop", "speak\tクイックセーブ", "speakStop",
                                "speak\tオートプレイ", "speakStop", "speak\tオートプレイ"}))
        << play.trace();
}

TEST(SelfVoicingPlay, VTogglesReadingAloudSaysSoAndKeepsTheSetting) {
    GamePlay play(
        voicedGame(".message 1 * * 一。\n.message 2 * * 二。\n.message 3 * * 三。\n.wait 3000\n",
                   kSettings),
        "start.sc", "50 key V\n100 advance\n150 key V\n200 advance\n");
    const auto settingsFile = play.gameDir() / "save" / "sysparams.txt";
    play.runUntil(120);
    // The setting is on disk while the game still runs. voicedGame wrote the file without this
    // entry and with plain line feeds, so the line found here is the program's own.
    EXPECT_NE(test::readFile(settingsFile).find("selfVoicing\t1\r\n"), std::string::npos);
    play.runUntil(250);
    EXPECT_EQ(play.lines("\tmessage\t").size(), 3u);
    // Message 1 came before V and message 3 after the second V, so neither is read. Both
    // announcements are spoken, including the one that turns speech off.
    EXPECT_EQ(spoken(play),
              (std::vector<std::string>{"speak\t音声読み上げ オン", "speakStop", "speak\t二。",
                                        "speakStop", "speak\t音声読み上げ オフ"}))
        << play.trace();
    EXPECT_NE(test::readFile(settingsFile).find("selfVoicing\t0\r\n"), std::string::npos);
}

namespace {

// Points libspeechd at `address` while it lives.
class SpeechAddress {
  public:
    explicit SpeechAddress(const std::string& address) {
        // Copied at once, because the setenv that follows may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("SPEECHD_ADDRESS")) old_ = old;
        ::setenv("SPEECHD_ADDRESS", address.c_str(), 1);
    }
    // The environment belongs to the whole process: without this, later tests in the same run
    // would inherit the address.
    ~SpeechAddress() {
        if (old_.empty())
            ::unsetenv("SPEECHD_ADDRESS");
        else
            ::setenv("SPEECHD_ADDRESS", old_.c_str(), 1);
    }

  private:
    // The address found at construction; empty stands for a variable that was not set, which the
    // destructor then removes again.
    std::string old_;
};

} // namespace

TEST(SelfVoicingPlay, WithoutASpeechDaemonOneLineSaysSoAndTheGamePlaysOn) {
    test::TempDir nowhere;
    SpeechAddress address("unix_socket:" + (nowhere / "no-daemon.sock").string());
    // With autospawn the library could start a daemon of its own, and the missing one would never
    // be noticed.
    platform::SpeechDispatcherOutput speech(platform::SpeechAutospawn::No);
    testing::internal::CaptureStderr();
    {
        // The inner block ends the game before the captured text is read, so anything printed
        // while it shuts down is counted too.
        GamePlay play(voicedGame(kTwoMessages), "start.sc", "100 advance\n", {}, {}, &speech);
        play.runUntil(200);
        EXPECT_EQ(play.lines("\tmessage\t").size(), 2u) << play.trace();
        EXPECT_TRUE(spoken(play).empty());
        EXPECT_TRUE(play.program().settings().selfVoicing()) << "the setting stays";
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Two messages were shown but only one line is allowed: the failure is not reported again for
    // the second.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("cannot read the game aloud"), std::string::npos) << err;
}

namespace {

// Tries each PATH entry in turn and returns the first executable match, or an empty path.
// posix_spawn does no PATH search itself, so the daemon needs the full path.
std::filesystem::path findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        // find gives npos at the last entry, and min turns that into the end of the string. For
        // "/usr/bin:/bin", 13 characters long, end is 8 and then 13; start becomes 9 and then 14,
        // which ends the loop.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// A speech-dispatcher of the test's own: its configuration, socket and logs
// in a temporary folder, espeak-ng as its only output module, sound into
// ALSA's null device, everything it receives in its log.
class PrivateSpeechDaemon {
  public:
    explicit PrivateSpeechDaemon(const std::filesystem::path& binary) {
        std::filesystem::create_directories(dir_ / "conf" / "modules");
        std::filesystem::create_directories(dir_ / "log");
        // The last test searches the log for the queued text, so the log level must stay high
        // enough for that line to be written.
        test::writeFile(dir_ / "conf" / "speechd.conf",
                        "LogLevel 5\nLogDir \"" + (dir_ / "log").string() +
                            "\"\nAudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                            "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                            "DefaultModule espeak-ng\n");
        test::writeFile(dir_ / "conf" / "modules" / "espeak-ng.conf", "");
        const std::string conf = (dir_ / "conf").string(), sock = socket().string(),
                          log = (dir_ / "log").string(), pid = (dir_ / "pid").string();
        // It ends by itself 30 s after its last client, should the test die.
        std::vector<std::string> args = {
            binary.string(), "-s", "-C", conf, "-S", sock, "-L", log, "-P", pid, "-t", "30"};
        // Holds pointers into the strings of args, so args must not change between here and the
        // spawn. The closing null marks the end of the list.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Its own chatter goes to a file beside its logs, not into the test's.
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const std::string out = (dir_ / "log" / "output.txt").string();
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // The child carries out these actions in the order they were added. Descriptor 1 is
        // already the file when 2 is copied from it; the other way round, errors would still go to
        // the test's own output.
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        // posix_spawn returns its error number and may leave the pid unspecified on failure, so
        // pid_ is set back to -1 for started and stop to rely on.
        if (::posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~PrivateSpeechDaemon() { stop(); }
    // Can be called more than once: the last test stops the daemon itself and the destructor calls
    // this again. waitpid returns after the process has ended, and the -1 keeps a later call from
    // signalling an unrelated process that got the same pid.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Says only that the process was launched. Whether it takes clients yet shows in its socket,
    // which the caller waits for.
    bool started() const { return pid_ > 0; }
    std::filesystem::path socket() const { return dir_ / "speechd.sock"; }
    // Waits (real time) until `pred` holds, at most `seconds`.
    template <class Pred> static bool waitFor(Pred pred, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // The condition is tested before the clock, so it gets at least one try even with a limit
        // of 0 seconds, and one more after each sleep.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    // Joins every file in the log folder, the daemon's redirected output included. Their order is
    // unspecified, so a search should look for text within one file. A folder that cannot be
    // opened gives an empty string.
    std::string log() const {
        std::string all;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "log", ec))
            all += test::readFile(entry.path());
        return all;
    }

  private:
    // Destroyed after the destructor's body has run stop, so the daemon has ended before its
    // folder goes.
    test::TempDir dir_;
    pid_t pid_ = -1;
};

} // namespace

TEST(SelfVoicingPlay, TheTextReachesAPrivateSpeechDispatcherAsUtf8AndItsEndIsNoEndOfTheGame) {
    const auto binary = findProgram("speech-dispatcher");
    if (binary.empty()) GTEST_SKIP() << "speech-dispatcher is not installed";
    PrivateSpeechDaemon daemon(binary);
    ASSERT_TRUE(daemon.started());
    ASSERT_TRUE(
        PrivateSpeechDaemon::waitFor([&] { return std::filesystem::exists(daemon.socket()); }, 10))
        << daemon.log();
    // Declared after the daemon and before the output and the game, so that destruction runs
    // backwards: game, output, address, daemon. GamePlay is given only a pointer to the output,
    // which has to outlive it.
    SpeechAddress address("unix_socket:" + daemon.socket().string());
    platform::SpeechDispatcherOutput speech(platform::SpeechAutospawn::No);
    GamePlay play(voicedGame(kTwoMessages), "start.sc", "", {}, {}, &speech);
    testing::internal::CaptureStderr();
    play.runUntil(50);
    ASSERT_TRUE(speech.isOpen());
    const std::string said = "太郎: 「灯台の光」 二行目";
    // The daemon is another process and logs in its own time, so this waits on the real clock and
    // not on game ticks. The bars on both sides make the whole text match, with nothing added or
    // lost.
    EXPECT_TRUE(PrivateSpeechDaemon::waitFor(
        [&] { return daemon.log().find("Queueing message |" + said + "|") != std::string::npos; },
        10))
        << daemon.log().substr(0, 4000);

    // The daemon goes away: the next message finds out, says so once, and
    // the game plays on silently.
    daemon.stop();
    // stop has already waited for the process to end, so this message is certain to meet a dead
    // connection.
    play.act("advance");
    play.runUntil(play.now() + 50);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(play.lines("\tmessage\t").size(), 2u) << play.trace();
    EXPECT_FALSE(speech.isOpen());
    // The capture began before the first message, so this single line also shows that nothing was
    // reported while the daemon was still answering.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no longer read aloud"), std::string::npos) << err;
}
