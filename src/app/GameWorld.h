#pragma once

#include "app/BacklogAndMenu.h"
#include "app/GameSaves.h"
#include "script/GameHooks.h"
#include "script/GameScene.h"
#include "script/MovieCommands.h"
#include "script/GameSound.h"
#include "script/ScriptSource.h"
#include "stage/StageGame.h"
#include "text/GameText.h"

#include <memory>

namespace quilla {

struct Engine;
class GameRuntime;
class Stage;

// The one assembly of a play: the parts each subsystem builds for a game (the
// stage, the message window and choices, the game's sounds, the saves) put
// together in one place, for the program, the headless runner and every test
// that plays a script. The interpreter reaches them through the GameHooks,
// all of which are answered here; a subsystem's commands reach their own part
// through the interface that subsystem declares (found on runtime.hooks()).
//
// A part the engine was built without is left out, not faked: without fonts
// there is no message window (texts are complete at once), without a sound
// system nothing sounds, without archives the stage draws nothing.
class GameWorld final : public GameHooks, public SoundHost, public TextHost, public MovieHost {
public:
    GameWorld(Engine& engine, GameRuntime& runtime, std::shared_ptr<StageGame> stage);
    ~GameWorld() override;
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // The setup the scene factory hands to a new GameScene: every
    // subsystem's commands in the keyword table, and this assembly as the
    // hooks of each runtime the scene builds. `stage` lets a caller keep
    // hold of the stage part to look at it (tests); none makes a new one.
    static GameSetup setup(Engine& engine, std::shared_ptr<StageGame> stage = nullptr);

    // --- sound ---
    GameSound& gameSound() override { return *sound_; }
    bool voicePlaying() override { return sound_->voicePlaying(); }
    // Stopping the voice also stops the lip-sync of the standing pictures
    // (the sound tells the stage through its listener).
    void stopVoice() override { sound_->stopVoice(); }
    // A message starts: its voice plays, unless the game is skipping.
    void showMessage(int number, std::string_view voice, std::string_view speaker,
                     std::string_view text, bool read) override;

    // --- text: the message window, choices and the game's input ---
    GameText* text() override { return text_.get(); }
    MessageHooks* messages() override { return text_.get(); }
    bool messageHidden() override { return text_ && text_->panelHidden(); }
    void pageDone() override;
    void animateWaitMark(std::uint32_t now) override;
    RestTicks clickWaitRest(std::uint32_t now) override;
    void showNotice(std::string_view picture, std::uint32_t ticks) override;
    bool openConfig() override;
    void overlayClosed() override;
    void addMenuItems(ContextMenu& menu) override;

    // --- stage ---
    void clearCutins() override;
    // `.end` and `.chain` with "Wind": the stage's filters and the message
    // window.
    void clearForWindEnd() override;
    void emptyPictureCaches() override;
    void finishRotations() override;
    bool cameraPass(bool finishNow) override;
    bool rotationRunning(int which) override;
    bool transitionPass(bool finishNow) override;
    bool animationRunning(int number) override;
    // Animations, the screen effect and the camera move once per pass.
    void eachPass() override;

    // --- movies ---
    // The game makes way for a movie: notices off the screen, music,
    // effects and voice stopped, the automatic save; then the program's
    // player takes over until the movie is over.
    void playMovie(const MovieRequest& request) override;
    // --- backlog view and game menu ---
    BacklogHooks* backlog() override { return aids_->view(); }
    bool menuPointer(int x, int y, bool pressed) override;
    bool menuCovers(int x, int y) override;
    BacklogAndMenu& aids() { return *aids_; }
    StageGame& stageGame() { return *stage_; }

    // --- saved games ---
    void messageCommandStarts() override;
    bool autoSave() override;
    bool quickSave(int number) override;
    void openSaveScreen(SaveScreen screen) override;
    bool saveGame(const Scene::SaveRequest& request) override;
    bool loadGame(const std::string& file) override;

private:
    Stage* stage() { return stage_->stage(); }

    Engine& engine_;
    GameRuntime& runtime_;
    std::unique_ptr<GameSound> sound_;
    std::unique_ptr<GameText> text_;
    std::shared_ptr<StageGame> stage_;
    std::unique_ptr<GameSaves> saves_;
    std::unique_ptr<BacklogAndMenu> aids_;
};

} // namespace quilla
