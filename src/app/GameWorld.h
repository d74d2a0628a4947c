#pragma once

#include "app/GameSaves.h"
#include "script/GameHooks.h"
#include "script/GameScene.h"
#include "script/GameSound.h"
#include "script/ScriptSource.h"
#include "stage/StageGame.h"
#include "text/GameText.h"

#include <memory>

namespace quilla {

struct Engine;
class GameRuntime;

// The live game around the interpreter: the parts each subsystem builds for
// one play (the stage, the message window and choices, the game's sounds)
// put together in one place. The interpreter reaches them through the
// GameHooks it calls; a subsystem's commands reach their own part through the
// interface that subsystem declares (they find it on runtime.hooks()).
//
// Each subsystem adds its part here: a member, its construction in the
// constructor, the forwarding of the hooks it answers, and its commands in
// registerCommands().
class GameWorld final : public GameHooks, public SoundHost, public TextHost {
public:
    GameWorld(Engine& engine, GameRuntime& runtime, std::shared_ptr<StageGame> stage);
    ~GameWorld() override;
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Puts every subsystem's commands into the keyword table.
    static void registerCommands(CommandSet& commands, StageGame& stage);
    // The setup the scene factory hands to a new GameScene.
    static GameSetup setup(Engine& engine);

    // --- sound ---
    GameSound& gameSound() override { return *sound_; }
    bool voicePlaying() override { return sound_->voicePlaying(); }
    void stopVoice() override { sound_->stopVoice(); }
    // A message starts: its voice plays, unless the game is skipping.
    void showMessage(int number, std::string_view voice, std::string_view speaker,
                     std::string_view text, bool read) override;

    // --- text: the message window, choices and the game's input ---
    // Without fonts (a bare test engine) there is no window: texts are
    // complete at once.
    GameText* text() override { return text_.get(); }
    MessageHooks* messages() override { return text_.get(); }
    void showNotice(std::string_view picture, std::uint32_t ticks) override;
    void openConfig() override;
    void addMenuItems(ContextMenu& menu) override;
    // `.end` and `.chain` with "Wind": the message window's part (the stage
    // clears its own part here too).
    void clearForWindEnd() override;
    void emptyPictureCaches() override;
    bool animationRunning(int number) override;
    bool transitionPass(bool finishNow) override;

    // --- saved games ---
    void messageCommandStarts() override;
    bool autoSave() override;
    bool quickSave(int number) override;
    void openSaveScreen(SaveScreen screen) override;
    bool saveGame(const Scene::SaveRequest& request) override;
    bool loadGame(const std::string& file) override;
    void eachPass() override;

private:
    [[maybe_unused]] Engine& engine_;
    [[maybe_unused]] GameRuntime& runtime_;
    std::unique_ptr<GameSound> sound_;
    std::unique_ptr<GameText> text_;
    std::shared_ptr<StageGame> stage_;
    std::unique_ptr<GameSaves> saves_;
};

} // namespace quilla
