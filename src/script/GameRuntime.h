#pragma once

#include "script/CommandRegistry.h"
#include "script/GameHooks.h"

#include <cstdint>
#include <initializer_list>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

struct Engine;
class GameClock;
class ScriptPool;
class ScriptSource;
class SystemParams;
class Trace;
class VariableStore;

// The interpreter's run states. Every state except Ready waits for something
// and moves on once it is over.
enum class RunState : int {
    Ready = 0,
    PageEndWait = 1,
    VoiceWait = 2,
    PreTextDelay = 3,
    TextReveal = 4,
    TimedWait = 5,
    TimerWait = 7,
    ScrollWait = 8,
    ChoiceWait = 9,
    MessageEndWait = 10,
    BacklogOpening = 11,
    Backlog = 12,
    BacklogClosing = 13,
    TransitionWait = 15,
    PanelWait = 17,
    PanelWaitEnded = 18,
    Resumed = 19,
    RotateBgWait = 20,
    RotateFgWait = 21,
    AnimationWait = 22,
    AnimationWaitClickable = 23,
    AnimationWaitClicked = 24,
    MusicWait = 25,
};

enum class PlayMode { Normal = 0, Auto = 1, Skip = 2 };

// The game runtime: the installed script pool and the interpreter that walks
// it, one command or one wait poll per main-loop pass. Commands are bound to
// it and reach the program's services (clock, settings, variable stores,
// trace) through it.
class GameRuntime {
  public:
    // Time in ticks after which an animation wait gives up, so that a
    // looping animation never holds the script forever.
    static constexpr std::uint32_t kAnimationWaitLimit = 1000;
    // Pre-text delay before a message is revealed, and the pause of "\w".
    static constexpr std::uint32_t kPreTextDelay = 10;
    static constexpr std::uint32_t kShortWait = 10;
    // How long the save notices stay.
    static constexpr std::uint32_t kNoticeTicks = 500;

    // Builds the parts of the game around the interpreter for a new runtime.
    using HooksFactory = std::function<std::unique_ptr<GameHooks>(GameRuntime&)>;

    // `engine` must provide the clock, the settings and both variable
    // stores. `makeHooks` builds the parts around the interpreter (the
    // program's one assembly of a play); it must give hooks.
    GameRuntime(Engine& engine, ScriptSource& scripts, CommandSet commands,
                const HooksFactory& makeHooks);
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    // --- services ---
    Engine& engine() const { return engine_; }
    GameClock& clock() const;
    SystemParams& settings() const;
    VariableStore& gameVariables() const;
    VariableStore& systemVariables() const;
    Trace* trace() const;
    GameHooks& hooks() const { return *hooks_; }
    const CommandSet& commands() const { return commands_; }

    // --- scripts ---
    // Loads `name` ("file" or "file#label", split at the last "#") into a new
    // pool and installs it, starting at the label when given and found. On
    // failure the running pool stays and false is returned.
    [[nodiscard]] bool StartScript(std::string_view name);
    // One main-loop pass: polls the current wait, or executes one command.
    // False once the script has ended and nothing follows.
    [[nodiscard]] bool Step();
    ScriptPool* pool() const { return pool_.get(); }

    // --- interpreter state ---
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index) { currentIndex_ = index; }
    // A saved game resumes: `file` is installed unless it is the script in
    // use, and the game goes on at the command at `pointer` when that one
    // carries message `id`, else at the first command carrying it, else at
    // the start. False, with nothing changed, when the script cannot be
    // loaded.
    [[nodiscard]] bool ResumeSaved(std::string_view file, int pointer, int id);
    // Jumps to a label of the current pool; false (no change) when absent.
    bool JumpToLabel(std::string_view label);
    const Command* currentCommand() const { return currentCommand_; }
    int currentMessage() const { return currentMessage_; }
    RunState state() const { return state_; }
    void SetState(RunState state);
    PlayMode playMode() const { return playMode_; }
    void SetPlayMode(PlayMode mode);
    bool IsSkipping() const;
    // Ticks from now until the next step can do anything without input.
    RestTicks restTicks() const;
    bool skipAllowed() const { return skipAllowed_; }
    void setSkipAllowed(bool allowed) { skipAllowed_ = allowed; }
    bool controlDisabled() const { return controlDisabled_; }
    void setControlDisabled(bool disabled);
    bool advanceRequested() const { return advanceRequested_; }
    void setAdvanceRequested(bool requested) { advanceRequested_ = requested; }
    bool backlogRequested() const { return backlogRequested_; }
    void setBacklogRequested(bool requested) { backlogRequested_ = requested; }
    // The corner of the game menu was touched while the text was being
    // revealed: the message completes at once, each page after a page wait
    // too. Cleared at the end of the text, when a message starts and when
    // the menu opens.
    bool finishRequested() const { return finishRequested_; }
    void setFinishRequested(bool requested) { finishRequested_ = requested; }
    // States 11 to 13: the backlog view opening, open or closing.
    bool backlogShown() const;
    std::uint64_t commandsExecuted() const { return commandsExecuted_; }
    // A save was written: the automatic save counts commands from here.
    void ResetAutoSaveCount() { commandsSinceAutoSave_ = 0; }

    // --- what commands start ---
    // Waits `ticks` in `state` (countdown A): the timed wait and the
    // pre-text delay.
    void StartCountdown(RunState state, std::uint32_t ticks);
    // Waits in `state` until a condition on `target` holds (timer, music and
    // animation waits).
    void StartTargetWait(RunState state, int target);
    // Waits for sequence animation `number` (-1: any) to finish; a click
    // ends the clickable form. Gives up after kAnimationWaitLimit ticks.
    void StartAnimationWait(int number, bool clickable);
    // A stage transition runs: the game waits in its transition state until
    // the stage says it is over; a click or skipping from now on finishes it.
    void BeginTransitionWait();
    // A message starts: the previous message becomes read, skip mode stops
    // at an unread one, and the message is shown and revealed.
    void BeginMessage(int number, std::string_view voice, std::string_view speaker,
                      std::string_view text);
    // The shared clean-up of `.end` and `.chain`.
    void EndCleanup();
    // The number of the next message command after the current position,
    // -1 when none follows.
    int NextMessageNumber() const;
    // Whether the message on screen was read before; how many "\p" it has
    // reached.
    bool messageRead() const { return messageRead_; }
    int pageCount() const { return pageCount_; }

    // --- notices from the text being revealed ---
    void NoticeNoWait();    // "\a": the script goes on when the text ends
    void NoticePageWait();  // "\p": a click wait in the middle of the text
    void NoticeShortWait(); // "\w": a pause of kShortWait ticks
    void NoticeVoiceWait(); // "\v": the reveal waits for the voice

    // A choice list is on screen: the choice wait, and an automatic save.
    void BeginChoice();
    // An automatic save when none of the game variables forbids it; the
    // notice shows and the command count restarts only when it was written.
    bool MakeAutoSave();

    // The value of a command argument that may name a variable: a token
    // starting with a digit, or "-" and a digit, is itself; otherwise the game
    // variable of that name, else the system variable; else none.
    std::optional<std::string> ResolveValue(std::string_view token) const;

    // --- player input (already filtered by the game scene) ---
    // A left press. True when it was consumed.
    bool Click();
    // A key press (virtual-key code). True when it was consumed.
    bool KeyDown(int key);
    // A wheel turn: 120 a notch, up positive.
    void Wheel(int delta);
    // A request for the backlog view, scrolled by `amount` lines.
    void RequestBacklog(int amount);
    // Whether auto or skip was running (it is stopped then).
    bool StopPlayMode();

    // The system commands by number: 0 play, 1 quick save, 2 configuration,
    // 3 load, 4 save, 6 skip, 7 auto, 8 hide the message panel.
    enum class SystemCommand {
        Play = 0,
        QuickSave = 1,
        Config = 2,
        Load = 3,
        Save = 4,
        Skip = 6,
        Auto = 7,
        HideMessage = 8,
    };
    // A name of the menus ("qsave", "config", "load", "save", "skip", "auto",
    // "hideMessage"); none for any other.
    static std::optional<SystemCommand> SystemCommandNamed(std::string_view name);
    void RunSystemCommand(SystemCommand command);

    void traceEvent(std::string_view name,
                    std::initializer_list<std::string_view> fields = {}) const;

  private:
    [[nodiscard]] bool executeNext();
    [[nodiscard]] bool chainToNext();
    // Loads and installs a new pool; `chaining` saves the old pool's flags
    // first.
    enum class Install { Start, Chain };
    [[nodiscard]] bool loadAndInstall(std::string_view file, std::string_view label, Install how);
    // The click waits (states 1 and 10): true when the state moved on.
    bool pollClickWait();
    // A state whose subsystem is not built: moves on at once, saying so.
    void passThrough(RunState next, std::string_view missing);
    bool countdownRunning() const;
    // The timed reveal of state 4: true when the pass ends here.
    bool pollReveal(MessageHooks& window, bool skipping);
    // The text is complete: the backlog records it (once), and the script
    // goes on or waits for the click that ends the message.
    void finishMessage(MessageHooks& window);
    bool pollChoice(MessageHooks& window);
    // States 11 to 13; true when the pass ends here.
    bool pollBacklog();
    void quickSave();
    bool overlayOpen() const;
    bool saveLoadForbidden() const;

    Engine& engine_;
    ScriptSource& scripts_;
    CommandSet commands_;
    std::unique_ptr<GameHooks> hooks_;
    std::unique_ptr<ScriptPool> pool_;

    int currentIndex_ = 0;
    const Command* currentCommand_ = nullptr;
    int currentMessage_ = -1;
    int shownMessage_ = -1; // the message whose text is on screen
    RunState state_ = RunState::Ready;
    RunState savedState_ = RunState::Ready;
    RunState returnState_ = RunState::Ready;
    bool advanceRequested_ = false;
    bool backlogRequested_ = false;
    bool finishRequested_ = false;
    PlayMode playMode_ = PlayMode::Normal;
    bool skipAllowed_ = true;
    bool controlDisabled_ = false;
    int waitTarget_ = 0;
    std::uint32_t countdown_ = 0; // countdown A, timed on the Wait stopwatch
    std::uint64_t commandsExecuted_ = 0;
    std::uint64_t commandsSinceAutoSave_ = 0;
    // Message state: read before, "\a" seen, "\p" reached, recorded.
    bool messageRead_ = false;
    bool noWait_ = false;
    int pageCount_ = 0;
    bool messageRecorded_ = false;
    std::uint32_t revealDelay_ = 0; // on the TextReveal stopwatch
    int backlogScroll_ = 0;
    int lastQuickSaveIndex_ = -1;
};

} // namespace quilla
