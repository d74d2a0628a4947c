#include "app/GameWorld.h"

#include "app/Engine.h"
#include "app/SystemParams.h"
#include "script/GameRuntime.h"
#include "stage/Stage.h"
#include "stage/StageCommands.h"
#include "script/SoundCommands.h"
#include "app/GameMenuItems.h"
#include "app/SceneManager.h"
#include "script/VariableStore.h"
#include "text/NoticeStrip.h"
#include "text/TextCommands.h"

namespace quilla {

GameWorld::GameWorld(Engine& engine, GameRuntime& runtime, std::shared_ptr<StageGame> stage)
    : engine_(engine), runtime_(runtime),
      sound_(std::make_unique<GameSound>(engine.sound, runtime.settings(), runtime.clock())),
      stage_(std::move(stage)) {
    if (engine.fonts) text_ = std::make_unique<GameText>(engine, runtime);
    stage_->begin(runtime);
    saves_ = std::make_unique<GameSaves>(engine, runtime, *stage_, *sound_, text_.get());
    // The mouths move with the voice of the speaker on the message window.
    stage_->setVoiceSource([this] {
        auto sample = sound_->voiceSample();
        return VoiceLevel{sample.level, sample.sample, sample.active};
    });
    stage_->setSpeakerSource([this]() -> std::string_view {
        return text_ ? std::string_view(text_->speaker()) : std::string_view{};
    });
}

GameWorld::~GameWorld() {
    stage_->setVoiceSource(nullptr);
    stage_->setSpeakerSource(nullptr);
    stage_->end();
}

void GameWorld::registerCommands(CommandSet& commands, StageGame& stage) {
    registerSoundCommands(commands);
    registerTextCommands(commands);
    installStageCommands(commands, stage);
}

void GameWorld::emptyPictureCaches() {
    if (Stage* stage = stage_->stage())
        stage->releasePictureCaches();
}

bool GameWorld::transitionPass(bool finishNow) {
    Stage* stage = stage_->stage();
    return stage && stage->transitionPass(finishNow);
}

bool GameWorld::animationRunning(int number) {
    const Stage* stage = stage_->stage();
    return stage && stage->anySequenceRunning();
}

void GameWorld::messageCommandStarts() {
    saves_->takeSnapshot();
}

bool GameWorld::autoSave() {
    return saves_->autoSave();
}

bool GameWorld::quickSave(int number) {
    return saves_->quickSave(number);
}

void GameWorld::openSaveScreen(SaveScreen screen) {
    saves_->openScreen(screen);
}

bool GameWorld::saveGame(const Scene::SaveRequest& request) {
    return saves_->save(request);
}

bool GameWorld::loadGame(const std::string& file) {
    return saves_->load(file);
}

void GameWorld::eachPass() {
    if (Stage* stage = stage_->stage()) {
        stage->updateAnimations();
        stage->updateEffect();
        stage->updateCamera();
    }
}

void GameWorld::showNotice(std::string_view picture, std::uint32_t ticks) {
    if (engine_.notices) (void)engine_.notices->Show(picture, ticks);
}

void GameWorld::openConfig() {
    sound_->stopMusic();
    sound_->stopEffects();
    sound_->stopVoice();
    if (!engine_.scenes || !engine_.scenesFactory) return;
    if (auto overlay = engine_.scenesFactory->makeConfigOverlay())
        (void)engine_.scenes->openOverlay(std::move(overlay));
}

void GameWorld::clearForWindEnd() {
    if (Stage* stage = stage_->stage())
        stage->resetStageFilters();
    if (text_) text_->closeWindow();
}

void GameWorld::addMenuItems(ContextMenu& menu) {
    GameMenuState state;
    state.hasPanel = text_ && text_->hasPanel();
    state.panelVisible = !text_ || !text_->panelHidden();
    state.overlayOpen = engine_.scenes && engine_.scenes->overlay();
    state.autoPlay = runtime_.playMode() == PlayMode::Auto;
    state.skip = runtime_.playMode() == PlayMode::Skip;
    state.saveLoadProhibited = runtime_.gameVariables().Has("prohibitSaveLoad");
    addGameMenuItems(menu, state);
}

void GameWorld::showMessage(int number, std::string_view voice, std::string_view speaker,
                            std::string_view text, bool read) {
    // A skipped message's voice would only be cut off at once.
    if (runtime_.IsSkipping())
        sound_->stopVoice();
    else if (!voice.empty() && !runtime_.settings().muteVoice())
        (void)sound_->playVoice(voice);
}

GameSetup GameWorld::setup(Engine& engine) {
    // The stage object outlives each runtime of the scene: its commands are
    // registered before the runtime exists and find it through this pointer.
    auto stage = std::make_shared<StageGame>(engine);
    GameSetup setup;
    setup.commands = [stage](CommandSet& commands) { registerCommands(commands, *stage); };
    setup.hooks = [stage](GameRuntime& runtime) -> std::unique_ptr<GameHooks> {
        return std::make_unique<GameWorld>(runtime.engine(), runtime, stage);
    };
    return setup;
}

} // namespace quilla
