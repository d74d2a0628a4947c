// Plays the demo game headless as a player would: "NewGame" on the title,
// clicks on the message text, one choice, and on to the end of the route.
#include "app/TitleMenuScene.h"
#include "media/movie/FfmpegLibrary.h"
#include "media/picture/PngCodec.h"
#include "media/surface/Surface.h"
#include "script/SeenPictureRegistry.h"
#include "script/VariableStore.h"
#include "support/TestPaths.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quilla {
namespace {

namespace fs = std::filesystem;

std::string tool(const char* name) {
    return (test::binaryDir() / "tools" / name).string();
}

int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The trace lines without their ticks.
std::vector<std::string> traceEvents(const fs::path& file) {
    std::vector<std::string> events;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        events.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return events;
}

// A copy of the demo game in `dir`/game.
fs::path buildDemo(const test::TempDir& dir) {
    const fs::path game = dir / "game";
    EXPECT_TRUE(test::copyDemoGame(game));
    return game;
}

// An input script's first line: "NewGame" on the title.
std::string newGameClick() {
    const Rect newGame = TitleMenuScene::kButtons[0].hitArea;
    return "100 click " + std::to_string((newGame.left + newGame.right) / 2) + " " +
           std::to_string((newGame.top + newGame.bottom) / 2) + "\n";
}

// Plays `game` headless until `until` with the input script `input`.
std::vector<std::string> play(const test::TempDir& dir, const fs::path& game,
                              const std::string& input, int until) {
    test::writeFile(dir / "input.txt", input);
    const fs::path trace = dir / "trace.txt";
    EXPECT_EQ(run("'" + tool("quilla-run") + "' '" + game.string() + "' --input '" +
                  (dir / "input.txt").string() + "' --until " + std::to_string(until) +
                  " --trace '" + trace.string() + "'"),
              0);
    return traceEvents(trace);
}

bool has(const std::vector<std::string>& events, const std::string& event) {
    for (const auto& e : events)
        if (e == event) return true;
    return false;
}

TEST(DemoPlay, NewGameToTheEndOfARouteByClicksAndOneChoice) {
    test::TempDir dir;
    const fs::path game = buildDemo(dir);
    // "NewGame" on the title, then a click on the text every two seconds and
    // the harbour light whenever choices are up.
    std::ostringstream input;
    input << newGameClick();
    for (int tick = 400; tick < 40000; tick += 200)
        input << tick << " advance\n" << tick + 100 << " choose \"港の灯りへ\"\n";
    const auto events = play(dir, game, input.str(), 40000);

    EXPECT_TRUE(has(events, "scene\tgame"));
    // The prologue's messages come one by one, read for the first time.
    EXPECT_TRUE(has(events, "message\t1\t\t\t0"));
    EXPECT_TRUE(has(events, "message\t7\tミーナ\tmi0002.ogg\t0"));
    EXPECT_TRUE(has(events, "message\t28\t\t\t0"));
    EXPECT_TRUE(has(events, "choice\toffer\t港の灯りへ\t灯台の灯りへ\t駅の灯りへ\t雪の丘の灯りへ"));
    EXPECT_TRUE(has(events, "choice\ttake\t0\t港の灯りへ"));
    EXPECT_TRUE(has(events, "chain\toru.sc\t"));
    EXPECT_TRUE(has(events, "var\tsystem\tclearOru\t1"));
    // The route ends and the title comes back.
    const auto end = std::find(events.begin(), events.end(), "end");
    ASSERT_NE(end, events.end());
    EXPECT_NE(std::find(end, events.end(), "scene\ttitle"), events.end());

    // The clear flag is in "system.dat".
    VariableStore system(VariableScope::System);
    system.SetPath(game / "save", "system.dat");
    ASSERT_TRUE(system.Load());
    EXPECT_EQ(system.Get("clearOru").value_or(""), "1");
}

// A quick save in the prologue, more reading, then the load screen from
// the keyboard: the game comes back at the message it was saved on.
TEST(DemoPlay, QuickSaveThenLoadResumesAtTheSavedMessage) {
    test::TempDir dir;
    const fs::path game = buildDemo(dir);
    std::ostringstream input;
    input << newGameClick();
    for (int tick = 400; tick < 2000; tick += 200)
        input << tick << " advance\n";
    input << "2100 key Alt+Q\n";
    for (int tick = 2200; tick < 4000; tick += 200)
        input << tick << " advance\n";
    // Quick-save slot 1 is the second slot of the first page.
    input << "4100 key Alt+L\n"
          << "4300 dclick 200 180\n";
    const auto events = play(dir, game, input.str(), 4600);
    const std::string trace = test::readFile(dir / "trace.txt");
    const auto saved = std::find(events.begin(), events.end(), "save\tquil0001.sav");
    ASSERT_NE(saved, events.end()) << trace;
    EXPECT_TRUE(fs::exists(game / "save" / "quil0001.sav"));
    EXPECT_TRUE(fs::exists(game / "save" / "quil0001.png"));
    const auto loaded = std::find(saved, events.end(), "load\tquil0001.sav");
    ASSERT_NE(loaded, events.end()) << trace;

    auto messageId = [](const std::string& event) {
        const auto rest = event.substr(event.find('\t') + 1);
        return rest.substr(0, rest.find('\t'));
    };
    auto isMessage = [](const std::string& e) { return e.rfind("message\t", 0) == 0; };
    const auto before = std::find_if(std::make_reverse_iterator(saved), events.rend(), isMessage);
    ASSERT_NE(before, events.rend());
    // Reading went on past the saved message before the load.
    const auto later = std::find_if(std::make_reverse_iterator(loaded), events.rend(), isMessage);
    EXPECT_NE(messageId(*later), messageId(*before));
    const auto after = std::find_if(loaded, events.end(), isMessage);
    ASSERT_NE(after, events.end()) << trace;
    EXPECT_EQ(messageId(*after), messageId(*before));

    // Started again, the title's "Load" opens the same screen, and the game
    // starts from the save.
    const Rect load = TitleMenuScene::kButtons[1].hitArea;
    const std::string again = "100 click " + std::to_string((load.left + load.right) / 2) + " " +
                              std::to_string((load.top + load.bottom) / 2) + "\n" +
                              "400 dclick 200 180\n";
    const auto fromTitle = play(dir, game, again, 800);
    const auto resumed = std::find(fromTitle.begin(), fromTitle.end(), "load\tquil0001.sav");
    ASSERT_NE(resumed, fromTitle.end()) << test::readFile(dir / "trace.txt");
    EXPECT_NE(std::find(resumed, fromTitle.end(), "scene\tgame"), fromTitle.end());
    const auto first = std::find_if(resumed, fromTitle.end(), isMessage);
    ASSERT_NE(first, fromTitle.end());
    EXPECT_EQ(messageId(*first), messageId(*before));
}

// The event replay of the movies: the opening, the film reel (AVI) and the
// ending, one after the other. A frame taken during the reel's first second
// shows its seven colour bars, and its tone is in the recorded sound.
TEST(DemoPlay, TheMovieReplayShowsTheReelsColourBarsAndPlaysItsTone) {
    test::TempDir dir;
    const fs::path game = buildDemo(dir);
    const fs::path frames = dir / "frames";
    fs::create_directories(frames);
    const fs::path trace = dir / "trace.txt";
    const fs::path wav = dir / "sound.wav";
    ASSERT_EQ(run("'" + tool("quilla-run") + "' '" + game.string() + "' --script evMov.sc --until 1200" +
                  " --trace '" + trace.string() + "' --frames '" + frames.string() + "' --every 10" +
                  " --audio '" + wav.string() + "' --save '" + (dir / "save").string() + "'"),
              0);
    const auto events = traceEvents(trace);
    for (const char* name : {"op.mpg", "reel.avi", "ed.mpg"})
        EXPECT_TRUE(has(events, std::string("movie\tend\t") + name + "\tplayed")) << name;
    long start = -1;
    {
        std::ifstream in(trace);
        std::string line;
        while (std::getline(in, line))
            if (line.find("\tmovie\tstart\treel.avi") != std::string::npos) start = std::stol(line);
    }
    ASSERT_GT(start, 0);

    // A frame 30 to 40 ticks into the reel: 640 x 480 centred at (80, 60).
    const long tick = (start + 39) / 10 * 10;
    char name[32];
    std::snprintf(name, sizeof name, "frame%08ld.png", tick);
    Surface shot;
    ASSERT_TRUE(DecodePngBytes(shot, test::readFile(frames / name), AlphaMode::Keep));
    const std::uint32_t bars[] = {0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000, 0xC000C0, 0xC00000, 0x0000C0};
    for (int i = 0; i < 7; ++i) {
        const std::uint32_t p = shot.GetPixelRaw(80 + (2 * i + 1) * 640 / 14, 300) & 0xFFFFFF;
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((p >> shift) & 0xFF), int((bars[i] >> shift) & 0xFF), 24) << i << " " << std::hex << p;
    }

    // The bars' 1 kHz tone at a quarter of full scale, during their second.
    const std::string sound = test::readFile(wav);
    const auto data = sound.find("data");
    ASSERT_NE(data, std::string::npos);
    double sum = 0;
    long n = 0;
    for (long f = (start + 20) * 441; f < (start + 80) * 441; ++f, ++n) {
        std::int16_t v = 0;
        const std::size_t at = data + 8 + std::size_t(f) * 4;
        ASSERT_LT(at + 2, sound.size());
        std::memcpy(&v, sound.data() + at, 2);
        sum += double(v) * v;
    }
    EXPECT_NEAR(std::sqrt(sum / double(n)), 0.25 * 32767 / std::sqrt(2.0), 400);
}

// A machine without FFmpeg's libraries still plays the game: the movies end
// as failed, at once, and the script goes on past them.
TEST(DemoPlay, WithoutTheMovieLibrariesTheMoviesFailAndTheGameGoesOn) {
    test::TempDir dir;
    const fs::path game = buildDemo(dir);
    // Files of the libraries' names that are no libraries, found first.
    const fs::path broken = dir / "broken-libraries";
    fs::create_directories(broken);
    for (const char* file : FfmpegLibrary::libraryFiles())
        std::ofstream(broken / file) << "not a library";
    const fs::path trace = dir / "trace.txt";
    ASSERT_EQ(run("LD_LIBRARY_PATH='" + broken.string() + "' '" + tool("quilla-run") + "' '" +
                  game.string() + "' --script evMov.sc --until 400 --trace '" + trace.string() +
                  "' --save '" + (dir / "save").string() + "'"),
              0);
    const auto events = traceEvents(trace);
    for (const char* name : {"op.mpg", "reel.avi", "ed.mpg"})
        EXPECT_TRUE(has(events, std::string("movie\tend\t") + name + "\tfailed")) << name;
    // The replay's end takes the player back to the event list.
    EXPECT_TRUE(has(events, "end")) << test::readFile(trace);
}

// A player who has finished Oru's route opens "Memories": the route's event
// list, a replay left through the window's return to the title (back to the
// list), and the music room playing two tracks and stopping, as quilla-run
// traces them.
TEST(DemoPlay, MemoriesReplayAnEventAndPlayTheMusicRoom) {
    test::TempDir dir;
    const fs::path game = buildDemo(dir);
    fs::create_directories(game / "save");
    VariableStore system(VariableScope::System);
    system.SetPath(game / "save", "system.dat");
    system.Set("clearOru", "1");
    system.Set("B_004", "1");
    ASSERT_TRUE(system.Save());

    const Rect memories = TitleMenuScene::kButtons[3].hitArea;
    const std::string input =
        "100 click " + std::to_string((memories.left + memories.right) / 2) + " " +
        std::to_string((memories.top + memories.bottom) / 2) + "\n" +
        "700 click 400 100\n"   // Oru's tile
        "1000 click 170 190\n"  // Event
        "1300 click 210 45\n"   // the first event
        "1600 answer yes\n1600 key Ctrl+Shift+Alt+M\n"
        "2000 click 760 577\n"  // Exit to the route's menu
        "2300 click 760 577\n"  // and to the selection
        "2600 click 100 100\n"  // the music room
        "2900 click 200 75\n2910 click 634 200\n" // row 2, Play
        "3200 click 704 205\n"  // Next
        "3400 click 760 184\n"  // Stop
        "3600 click 760 577\n"; // Exit
    const auto events = play(dir, game, input, 3900);
    const std::string trace = test::readFile(dir / "trace.txt");
    std::vector<std::string> scenes;
    for (const auto& e : events)
        if (e.rfind("scene\t", 0) == 0) scenes.push_back(e.substr(6));
    EXPECT_EQ(scenes, (std::vector<std::string>{"title", "extras", "extrasMenu", "eventList",
                                                "game", "eventList", "extrasMenu", "extras",
                                                "musicRoom", "extras"}))
        << trace;
    EXPECT_TRUE(has(events, "var\tgame\texitFromEvent\t0")) << trace;
    EXPECT_TRUE(has(events, "box\t117\tyes")) << trace;
    const auto room = std::find(events.begin(), events.end(), "scene\tmusicRoom");
    std::vector<std::string> music;
    for (auto e = room; e != events.end(); ++e)
        if (e->rfind("musicRoom\t", 0) == 0) music.push_back(e->substr(10));
    EXPECT_EQ(music, (std::vector<std::string>{"select\t2", "play\t2", "play\t3", "select\t3",
                                               "stop"}))
        << trace;
    // The tracks really started on the sound channels.
    for (const std::string track : {"BGM_02.ogg", "BGM_03.ogg"})
        EXPECT_NE(std::find_if(room, events.end(),
                               [&](const std::string& e) {
                                   return e.rfind("sound\tstart\t", 0) == 0 &&
                                          e.size() > track.size() &&
                                          e.compare(e.size() - track.size(), track.size(),
                                                    track) == 0;
                               }),
                  events.end())
            << track << "\n" << trace;
}

// The prologue played with --text-out: every message shown is one record of
// UTF-8 text in the file, speaker first, the markup (ruby, waits, gaiji,
// line breaks) turned into plain text.
TEST(DemoPlay, TheTextOutputHasTheWordsOfEveryMessageShown) {
    test::TempDir dir;
    const fs::path game = buildDemo(dir);
    std::ostringstream input;
    input << newGameClick();
    for (int tick = 400; tick < 5000; tick += 200)
        input << tick << " advance\n";
    test::writeFile(dir / "input.txt", input.str());
    const fs::path text = dir / "text.txt";
    const fs::path trace = dir / "trace.txt";
    ASSERT_EQ(run("'" + tool("quilla-run") + "' '" + game.string() + "' --input '" +
                  (dir / "input.txt").string() + "' --until 5000 --trace '" + trace.string() +
                  "' --text-out '" + text.string() + "'"),
              0);
    // Through Shift-JIS and back, as the game's scripts are stored.
    auto sj = [](const char* utf8) { return sjis::toUtf8(sjis::fromUtf8(utf8)); };
    const std::string prologue = sj("窓の外を、雪が流れていく。白い野原、黒い林、また白い野原。\n"
                                    "十年ぶりに帰る町の名前を、僕は小さく口の中で繰り返した。\n"
                                    "――ベレトン。海と、灯台と、冬しかない町。\n"
                                    "車掌: 次は、終点ベレトン。\n"
                                    "\tお忘れ物のないよう、ご注意ください。\n"
                                    "改札を出ると、踏切の警報が鳴っていた。\n"
                                    "赤い光が、雪の上で交互に瞬いている。昔と、何も変わっていない。\n"
                                    "ミーナ: 「お兄ちゃん！　おかえりなさい！」\n"
                                    "レン: 「ミーナ……大きくなったな」\n"
                                    "ミーナ: 「もう十四だよ。〓\n"
                                    "\tお兄ちゃんがいない間に、背もこんなに伸びたんだから」\n");
    const std::string written = test::readFile(text);
    ASSERT_EQ(written.substr(0, prologue.size()), prologue) << written;
    // One record (a line without a leading tab) per message in the trace.
    int records = 0, messages = 0;
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);)
        records += line.empty() || line[0] != '\t';
    for (const auto& event : traceEvents(trace))
        messages += event.rfind("message\t", 0) == 0;
    EXPECT_GT(messages, 9);
    EXPECT_EQ(records, messages);
}

} // namespace
} // namespace quilla
