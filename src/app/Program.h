#pragma once

#include "core/AppState.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/SceneManager.h"
#include "core/StringTable.h"
#include "core/SystemParams.h"
#include "app/WindowHandler.h"
#include "platform/AudioOutput.h"
#include "platform/Platform.h"
#include "platform/SpeechOutput.h"
#include "platform/TimerDevice.h"
#include "util/Random.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace quilla {

class KeyTable;
namespace font {
class FontLibrary;
}
class DisplayModeManager;
class DisplayDevice;
class DirtyRegion;
class LayerList;
class Surface;
class SoundSystem;
class VariableStore;
class SeenPictureRegistry;
class NoticeStrip;
class TextPictures;
class MoviePlayer;
class TextOutput;
class PlayModeBadge;
class ExtrasTables;
class DecodedPictureStore;
class SelfVoicing;

struct ProgramOptions {
    std::filesystem::path gameDirectory;
    // Empty: the game directory + "save", or the user's data folder's save
    // directory for the game when its folder is read-only (SaveLocation).
    std::filesystem::path saveDirectory;
    // A script to start a game on directly (the runner's --script); empty
    // starts as the program does.
    std::string startScript;
    std::string startLabel;
    std::uint32_t randomSeed = 1;
    // A folder of loose files read before the archives (authors' edits):
    // DIR/<archive base name>/<entry name>. Empty: archives only.
    std::filesystem::path looseDirectory;
    // The sound device; none gives the headless mixer, which decodes in step
    // with the virtual clock and is pulled by the runner.
    platform::AudioOutput* audio = nullptr;
    // Where the text of every message shown goes: "-" standard output, else
    // a file it is appended to; empty for nowhere.
    std::filesystem::path textOutput;
    // The speech synthesiser the game is read aloud through; none gives
    // the tracing one of headless runs ("speak" events in the trace).
    platform::SpeechOutput* speech = nullptr;
    // Archive slots open over the game directory and a font library, to use
    // instead of the program's own; they outlive the program (a process that
    // runs many programs over one game opens them once). The archives were
    // opened with the embedded key table.
    ArchiveSlots* archives = nullptr;
    font::FontLibrary* fonts = nullptr;
    // With `archives`: the pictures decoded from them, kept across the
    // programs that use them, so that each is decoded once.
    DecodedPictureStore* decodedPictures = nullptr;
};

// The program object: builds the program-wide services, runs the entry
// sequence, the main loop and the shutdown. The platform and the timer device
// decide whether it is the windowed program or a headless run.
class Program {
public:
    // Called at the start of every main-loop pass (the headless runner feeds
    // its input and advances the virtual clock there). False ends the loop.
    class PassHook {
    public:
        virtual ~PassHook() = default;
        virtual bool beforePass(Program& program) = 0;
    };

    Program(platform::Platform& platform, platform::TimerDevice& timer, Trace& trace, ProgramOptions options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Entry, main loop, shutdown. Returns the exit code (0).
    int run(PassHook* hook = nullptr);

    // The pieces of run(), for tests.
    [[nodiscard]] bool start();
    // One main-loop pass. False when the loop ends.
    bool pass();
    void shutdown();
    // Ticks from now until anything the program shows or polls changes on
    // its own (see RestTicks): how long a pass that found nothing to do rests.
    RestTicks restTicks() const;

    // Replaces the first scene the entry sequence schedules (tests, tools).
    void setFirstScene(std::unique_ptr<Scene> scene) { firstScene_ = std::move(scene); }

    // Shows one of the program's strings in a message box owned by the
    // window, with the window title as caption.
    platform::MessageBoxAnswer showStringMessage(StringId id, platform::MessageBoxStyle style);

    Engine& engine() { return engine_; }
    GameClock& clock() { return clock_; }
    SceneManager& scenes() { return scenes_; }
    SystemParams& settings() { return settings_; }
    AppState& state() { return state_; }
    WindowHandler& window() { return window_; }
    platform::Platform& platform() { return platform_; }
    // The composed screen (valid once the entry sequence has run).
    Surface* screen() { return screen_.get(); }
    SoundSystem* sound() { return sound_.get(); }

private:
    class Factory;

    bool openArchives();
    // Start-up after the graphics: the desktop questions (112, 115), then
    // the report, the screen mode and the first scene.
    void checkDesktop();
    void checkFramedWindow();
    void finishStart();
    bool startGraphics();
    void startSound();
    // The speech the game is read aloud through, connected when the
    // setting is on.
    void startReadingAloud();
    void writeReport();
    void scheduleFirstScene();
    // Dispatches the waiting events; `handled` is set when there were any.
    bool pumpEvents(bool& handled);
    // The end of a pass: a short sleep, or a rest until an event or the tick
    // at which something is next due when the pass found nothing to do.
    void rest(std::uint32_t passTick, bool eventsHandled);

    platform::Platform& platform_;
    platform::TimerDevice& timer_;
    Trace& trace_;
    ProgramOptions options_;

    AppState state_;
    SystemParams settings_;
    GameClock clock_;
    Random random_;
    SceneManager scenes_;
    Engine engine_;
    WindowHandler window_;
    std::unique_ptr<Factory> factory_;
    std::unique_ptr<KeyTable> keys_;
    // The archives in use: the program's own, or those of the options.
    std::unique_ptr<ArchiveSlots> ownArchives_;
    ArchiveSlots* archives_ = nullptr;
    std::unique_ptr<ExtrasTables> extras_;
    std::unique_ptr<DisplayModeManager> displayModes_;
    // The composed screen (a stage transition draws into it too).
    std::unique_ptr<Surface> screen_;
    std::unique_ptr<DirtyRegion> dirty_;
    std::unique_ptr<LayerList> layers_;
    std::unique_ptr<DisplayDevice> display_;
    std::unique_ptr<font::FontLibrary> fonts_;
    // The save notices rise and sink on this strip, advanced every pass.
    std::unique_ptr<TextPictures> noticePictures_;
    std::unique_ptr<NoticeStrip> notices_;
    std::unique_ptr<SoundSystem> sound_;
    std::unique_ptr<MoviePlayer> movies_;
    std::unique_ptr<TextOutput> textOutput_;
    std::unique_ptr<PlayModeBadge> playModeBadge_;
    std::unique_ptr<platform::SpeechOutput> tracedSpeech_; // when the options name none
    std::unique_ptr<SelfVoicing> selfVoicing_;
    std::unique_ptr<VariableStore> systemVariables_;
    std::unique_ptr<VariableStore> gameVariables_;
    std::unique_ptr<SeenPictureRegistry> seenPictures_;
    std::unique_ptr<Scene> firstScene_;
    bool started_ = false;
    bool shutDown_ = false;
};

} // namespace quilla
