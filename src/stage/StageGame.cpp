#include "stage/StageGame.h"

#include "app/Engine.h"
#include "app/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "media/archive/KeyTable.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "stage/ArchivePictureSource.h"

namespace quilla {

// The interpreter's hooks: the stage's own, the rest passed on.
class StageGame::Hooks final : public GameHooks {
  public:
    Hooks(StageGame& game, std::unique_ptr<GameHooks> inner)
        : game_(game), inner_(inner ? std::move(inner) : std::make_unique<GameHooks>()) {}
    ~Hooks() override {
        // The stage belongs to this runtime; it goes with it.
        game_.end();
    }

    bool voicePlaying() override { return inner_->voicePlaying(); }
    void stopVoice() override { inner_->stopVoice(); }
    bool messageHidden() override { return inner_->messageHidden(); }
    void showMessage(int number, std::string_view voice, std::string_view speaker,
                     std::string_view text, bool read) override {
        inner_->showMessage(number, voice, speaker, text, read);
    }
    void pageDone() override { inner_->pageDone(); }
    void animateWaitMark(std::uint32_t now) override { inner_->animateWaitMark(now); }
    void clearCutins() override {
        if (Stage* stage = game_.stage()) stage->cutins().releaseAll();
        inner_->clearCutins();
    }
    void clearForWindEnd() override {
        if (Stage* stage = game_.stage()) stage->resetStageFilters();
        inner_->clearForWindEnd();
    }
    void emptyPictureCaches() override {
        if (Stage* stage = game_.stage()) stage->releasePictureCaches();
        inner_->emptyPictureCaches();
    }
    void finishRotations() override {
        if (Stage* stage = game_.stage()) stage->rotations().finishAll();
        inner_->finishRotations();
    }
    bool cameraPass(bool finishNow) override {
        Stage* stage = game_.stage();
        if (stage && finishNow) stage->camera().finish();
        return (stage && stage->camera().running()) || inner_->cameraPass(finishNow);
    }
    bool rotationRunning(int which) override {
        Stage* stage = game_.stage();
        const auto target = which == 0 ? RotationTarget::Background : RotationTarget::Foreground;
        return (stage && stage->rotations().running(target)) ||
               inner_->rotationRunning(which);
    }
    bool transitionPass(bool finishNow) override {
        Stage* stage = game_.stage();
        return (stage && stage->transitionPass(finishNow)) || inner_->transitionPass(finishNow);
    }
    bool animationRunning(int number) override {
        const Stage* stage = game_.stage();
        return (stage && stage->anySequenceRunning()) || inner_->animationRunning(number);
    }

  private:
    StageGame& game_;
    std::unique_ptr<GameHooks> inner_;
};

namespace {

std::unique_ptr<PictureSource> archiveSource(Engine& engine) {
    std::optional<std::string> phrase;
    if (engine.keys)
        if (auto p = engine.keys->phrase(ContentKind::Picture)) phrase = std::string(*p);
    return std::make_unique<ArchivePictureSource>(engine.archives, std::move(phrase));
}

} // namespace

StageGame::StageGame(Engine& engine, std::unique_ptr<PictureSource> source)
    : engine_(engine), source_(source ? std::move(source) : archiveSource(engine)) {}

StageGame::~StageGame() {
    stage_.reset();
}

void StageGame::install(GameSetup& setup, std::shared_ptr<StageGame> game) {
    auto commands = std::move(setup.commands);
    setup.commands = [commands, game](CommandSet& set) {
        if (commands) commands(set);
        installStageCommands(set, *game);
    };
    auto hooks = std::move(setup.hooks);
    setup.hooks = [hooks, game](GameRuntime& runtime) {
        return game->attach(runtime, hooks ? hooks(runtime) : nullptr);
    };
}

std::unique_ptr<GameHooks> StageGame::attach(GameRuntime& runtime,
                                             std::unique_ptr<GameHooks> inner) {
    auto hooks = std::make_unique<Hooks>(*this, std::move(inner));
    begin(runtime);
    return hooks;
}

void StageGame::begin(GameRuntime& runtime) {
    stage_.reset();
    record_ = SaveStateRecord{};
    runtime_ = &runtime;
    stage_ = std::make_unique<Stage>(engine_, source_.get(), record_, *this);
}

void StageGame::end() {
    stage_.reset();
    runtime_ = nullptr;
}

bool StageGame::skipping() const {
    return runtime_ && runtime_->IsSkipping();
}

bool StageGame::animating() const {
    if (!runtime_) return false;
    switch (runtime_->state()) {
    case RunState::BacklogOpening:
    case RunState::Backlog:
    case RunState::BacklogClosing:
    case RunState::TransitionWait:
        return false;
    default:
        return true;
    }
}

bool StageGame::beginTransitionWait() {
    if (!runtime_) return false;
    runtime_->BeginTransitionWait();
    return true;
}

bool StageGame::takeClick() {
    if (!runtime_ || !runtime_->advanceRequested()) return false;
    runtime_->setAdvanceRequested(false);
    return true;
}

void StageGame::beginCameraWait() {
    if (runtime_) runtime_->SetState(RunState::ScrollWait);
}

void StageGame::beginRotationWait(RotationTarget which) {
    if (runtime_)
        runtime_->SetState(which == RotationTarget::Background ? RunState::RotateBgWait
                                                               : RunState::RotateFgWait);
}

void StageGame::returnToRunning() {
    if (runtime_) runtime_->SetState(RunState::Ready);
}

} // namespace quilla
