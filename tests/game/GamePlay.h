#pragma once

// Plays a small game made in the test through the program's own assembly:
// the Program on the headless platform, driven by the same HeadlessRunner as
// quilla-run, so that what passes here is what players and authors run.

#include "app/HeadlessRunner.h"
#include "app/Program.h"
#include "media/surface/Surface.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualTimerDevice.h"
#include "support/Pictures.h"
#include "support/TestPaths.h"
#include "util/Trace.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quilla {
class GameScene;
class GameWorld;
} // namespace quilla

namespace quilla::test {

// The contents of a game's archives, by archive base name ("scr", "bg", "st",
// "sys", "bgm", "voice", "se", "mov"). Scripts are Shift-JIS (ASCII in most
// tests); pictures are written as PNG.
struct GameFiles {
    std::map<std::string, std::string> scripts;
    std::map<std::string, std::vector<std::pair<std::string, Surface>>> pictures;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> files;
    // Files of the save directory by name (the settings file
    // "sysparams.txt" with "key<TAB>value" lines, say), written before the
    // program starts.
    std::map<std::string, std::string> save;

    GameFiles& script(std::string name, std::string text);
    GameFiles& picture(const std::string& archive, std::string name, Surface picture);
    GameFiles& file(const std::string& archive, std::string name, std::string bytes);
};

class GamePlay {
  public:
    // Writes the archives and starts the program on `start` ("NAME[#LABEL]";
    // empty: the title menu, as a player starts). `input` is a runner script
    // ("TICK verb args" lines). `loose` is a folder of loose files read
    // before the archives, as with the --loose option. `textOutput` is where
    // the text of the messages goes, as with the --text-out option.
    // `speech` is the synthesiser the game is read aloud through; none
    // traces what would be said, as quilla-run does.
    GamePlay(const GameFiles& files, const std::string& start = "start.sc",
             const std::string& input = "", const std::filesystem::path& loose = {},
             const std::filesystem::path& textOutput = {},
             platform::SpeechOutput* speech = nullptr);
    ~GamePlay();

    // Hands input now, as a player does who watches the screen: runner-script
    // lines without their tick ("click 400 300", "key Enter").
    void act(const std::string& lines);

    // Runs passes until the clock reaches `tick` or the program ends.
    void runUntil(std::uint32_t tick);
    // Runs until `what` appears in the trace `count` times (at most `limit`
    // ticks more); the tick of that line, or -1.
    long runUntilTraced(const std::string& what, std::uint32_t limit = 5000, int count = 1);
    bool ended() const { return ended_; }
    std::uint32_t now();

    // The trace so far, and its lines without the tick that contain `what`.
    const std::string& trace() const { return traced_; }
    std::vector<std::string> lines(const std::string& what) const;
    // The tick of the `nth` (0-based) line containing `what`; -1 when absent.
    long tickOf(const std::string& what, int nth = 0) const;
    // The composed screen's pixel (XRGB).
    std::uint32_t pixel(int x, int y);
    // Records the mixed sound from the next tick on, as quilla-run's --audio
    // does; recordedAudio() closes the file and gives its interleaved
    // stereo samples.
    void recordAudio();
    std::vector<std::int16_t> recordedAudio();
    platform::HeadlessPlatform& platform() { return platform_; }

    Program& program() { return *program_; }
    // The game being played and its assembly; none while another scene is
    // current.
    GameScene* gameScene();
    GameWorld* gameWorld();
    const std::filesystem::path& gameDir() const { return dir_.path(); }

  private:
    TempDir dir_;
    std::string traced_;
    Trace trace_;
    platform::HeadlessPlatform platform_;
    platform::VirtualTimerDevice timer_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<HeadlessRunner> runner_;
    bool ended_ = false;
};

} // namespace quilla::test
