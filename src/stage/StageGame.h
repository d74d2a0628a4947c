#pragma once

#include "save/SaveStateRecord.h"
#include "stage/PictureSource.h"
#include "stage/Stage.h"
#include "stage/StageCommands.h"
#include "stage/StageHost.h"

#include <functional>
#include <memory>
#include <string_view>

namespace quilla {

struct Engine;
class GameRuntime;

// Plugs the stage into a game: builds the stage when the game runtime is
// made, answers the stage's questions from the runtime and carries out the
// stage commands. The program's assembly of a play (GameWorld) answers the
// interpreter's stage hooks from stage(). The save-state record lives here.
class StageGame final : public StageAccess, public StageHost {
  public:
    // `source` supplies pictures; none reads the engine's archive slots.
    explicit StageGame(Engine& engine, std::unique_ptr<PictureSource> source = nullptr);
    ~StageGame() override;

    // Builds the stage for `runtime`, and releases it again.
    void begin(GameRuntime& runtime);
    void end();

    Stage* stage() override { return stage_.get(); }
    SaveStateRecord& record() { return record_; }

    // --- StageHost ---
    // Where the mouths read the voice's level and the speaker from (the
    // game's sound and message window); without them mouths stay closed.
    void setVoiceSource(std::function<VoiceLevel()> voice) { voice_ = std::move(voice); }
    void setSpeakerSource(std::function<std::string_view()> speaker) { speaker_ = std::move(speaker); }
    VoiceLevel voiceLevel() const override { return voice_ ? voice_() : VoiceLevel{}; }
    std::string_view speaker() const override { return speaker_ ? speaker_() : std::string_view{}; }

    // How the stage closes the game menu: a stage being built lets it
    // shrink away, a shake closes it at once.
    void setMenuHold(std::function<void(bool immediately)> hold) { menuHold_ = std::move(hold); }
    void holdGameMenu() override {
        if (menuHold_) menuHold_(false);
    }
    void closeGameMenu() override {
        if (menuHold_) menuHold_(true);
    }

    bool skipping() const override;
    bool animating() const override;
    void returnToRunning() override;
    bool beginTransitionWait() override;
    bool takeClick() override;
    void beginCameraWait() override;
    void beginRotationWait(RotationTarget which) override;

  private:
    Engine& engine_;
    std::unique_ptr<PictureSource> source_;
    SaveStateRecord record_;
    GameRuntime* runtime_ = nullptr;
    std::unique_ptr<Stage> stage_;
    std::function<VoiceLevel()> voice_;
    std::function<std::string_view()> speaker_;
    std::function<void(bool)> menuHold_;
};

} // namespace quilla
