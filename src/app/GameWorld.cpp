/*
 * Joins the sound, text, stage, save and menu parts of one play and answers the interpreter's
 * hooks by passing each on to the part concerned. A message goes out to the backlog, the text
 * outputs and the voice, while waiting and drawing are driven by repeated calls from outside,
 * which move the menu, the badge and the stage on. The text part and the Stage behind stage() may
 * be absent, so each use tests for null and a query then answers as if nothing were running.
 * Callbacks tie stage and sound together through this object, so they are set during construction
 * and cleared before it goes.
 */
#include "app/GameWorld.h"

#include "app/GameMenuItems.h"
#include "app/MoviePlayer.h"
#include "app/PlayModeBadge.h"
#include "app/TextOutput.h"
#include "menus/SaveSlots.h"
#include "media/display/DisplayDevice.h"
#include "core/Engine.h"
#include "core/ReadAloud.h"
#include "core/SceneManager.h"
#include "core/SystemParams.h"
#include "script/GameRuntime.h"
#include "script/SoundCommands.h"
#include "script/VariableStore.h"
#include "stage/Stage.h"
#include "stage/StageCommands.h"
#include "text/NoticeStrip.h"
#include "text/TextCommands.h"

#include <algorithm>

namespace quilla {

GameWorld::GameWorld(Engine& engine, GameRuntime& runtime, std::shared_ptr<StageGame> stage)
    : engine_(engine), runtime_(runtime),
      sound_(std::make_unique<GameSound>(engine.sound, runtime.settings(), runtime.clock())),
      stage_(std::move(stage)) {
    // Stays null without fonts; the saves and the menu part are handed the same raw pointer, null
    // included.
    if (engine.fonts) text_ = std::make_unique<GameText>(engine, runtime);
    stage_->begin(runtime);
    saves_ = std::make_unique<GameSaves>(engine, runtime, *stage_, *sound_, text_.get());
    aids_ = std::make_unique<BacklogAndMenu>(engine, runtime, *stage_, *sound_, text_.get(),
                                             *saves_);
    // Set afterwards because the two parts need each other: aids_ takes the saves in its
    // constructor, so the backlog it owns can only be given to them once both exist.
    saves_->setBacklog(aids_->backlog());
    // A stage being built closes the game menu (a shake at once).
    stage_->setMenuHold([this](bool immediately) { aids_->menu().setAllowed(false, immediately); });
    // The mouths move with the voice of the speaker on the message window,
    // and shut when the voice is stopped.
    stage_->setVoiceSource([this] {
        auto sample = sound_->voiceSample();
        return VoiceLevel{sample.level, sample.sample, sample.active};
    });
    stage_->setSpeakerSource([this]() -> std::string_view {
        return text_ ? std::string_view(text_->speaker()) : std::string_view{};
    });
    // The stage is looked up when the voice stops, not captured here, because stage() may be null
    // at that moment.
    sound_->setVoiceStoppedListener([this] {
        if (Stage* s = this->stage()) s->stopLipSync();
    });
}

// The callbacks capture this object, but the stage part is shared and can outlive it, so they are
// cleared before end(). The sound's listener must go too: sound_ is declared first of the owned
// parts and so destroyed last, when stage_ has already been released.
GameWorld::~GameWorld() {
    if (engine_.playModeBadge) engine_.playModeBadge->show(PlayModeShown::None);
    stage_->setMenuHold(nullptr);
    sound_->setVoiceStoppedListener(nullptr);
    stage_->setVoiceSource(nullptr);
    stage_->setSpeakerSource(nullptr);
    stage_->end();
}

GameSetup GameWorld::setup(Engine& engine, std::shared_ptr<StageGame> stage) {
    // The stage object outlives each runtime of the scene: its commands are
    // registered before the runtime exists and find it through this pointer.
    if (!stage) stage = std::make_shared<StageGame>(engine);
    GameSetup setup;
    // Both lambdas hold their own share of the stage pointer, which keeps the object the commands
    // were registered with alive and the same for each runtime.
    setup.commands = [stage](CommandSet& commands) {
        registerSoundCommands(commands);
        registerMovieCommands(commands);
        registerTextCommands(commands);
        installStageCommands(commands, *stage);
    };
    setup.hooks = [stage](GameRuntime& runtime) -> std::unique_ptr<GameHooks> {
        return std::make_unique<GameWorld>(runtime.engine(), runtime, stage);
    };
    return setup;
}

// --- sound and text ---

void GameWorld::showMessage(int number, std::string_view voice, std::string_view speaker,
                            std::string_view text, bool read) {
    // The backlog and both text outputs are told of a message even while skipping; only the voice
    // depends on it. A message without a voice name starts none, and outside skipping this method
    // does not stop one still sounding.
    aids_->messageStarts(number, voice, speaker, text);
    if (engine_.textOutput) engine_.textOutput->messageShown(speaker, text);
    if (engine_.readAloud)
        engine_.readAloud->messageShown(
            speaker, text, runtime_.IsSkipping() ? MessagePace::Skipping : MessagePace::Reading);
    // A skipped message's voice would only be cut off at once.
    if (runtime_.IsSkipping())
        stopVoice();
    else if (!voice.empty() && !runtime_.settings().muteVoice())
        (void)sound_->playVoice(voice);
}

void GameWorld::pageDone() {
    if (text_) text_->pageDone();
}

void GameWorld::animateWaitMark(std::uint32_t now) {
    if (text_) text_->animateWaitMark(now);
}

void GameWorld::showNotice(std::string_view picture, std::uint32_t ticks) {
    if (engine_.notices) (void)engine_.notices->Show(picture, ticks);
}

bool GameWorld::openConfig() {
    // The checks and the making of the overlay come first, so that a refusal here leaves
    // transition, menu and sound untouched.
    if (!engine_.scenes || !engine_.scenesFactory) return false;
    auto overlay = engine_.scenesFactory->makeConfigOverlay();
    if (!overlay) return false;
    if (Stage* s = stage()) (void)s->transitionPass(true);
    aids_->menu().setAllowed(false, false);
    sound_->stopMusic();
    sound_->stopEffects();
    stopVoice();
    return engine_.scenes->openOverlay(std::move(overlay));
}

void GameWorld::overlayClosed() {
    // Lifts the ban that openConfig() and openSaveScreen() put on the menu.
    aids_->menu().setAllowed(true, false);
    const SoundRecord recorded = sound_->record();
    sound_->apply(recorded);
}

void GameWorld::addMenuItems(ContextMenu& menu) {
    GameMenuState state;
    state.hasPanel = text_ && text_->hasPanel();
    // Without a text part the panel counts as visible although hasPanel is false, so the two flags
    // have to be read together.
    state.panelVisible = !text_ || !text_->panelHidden();
    state.overlayOpen = engine_.scenes && engine_.scenes->overlay();
    state.autoPlay = runtime_.playMode() == PlayMode::Auto;
    state.skip = runtime_.playMode() == PlayMode::Skip;
    // The variable's presence decides, not its value.
    state.saveLoadProhibited = runtime_.gameVariables().Has("prohibitSaveLoad");
    state.quickSaveExists = findNewestSaves(engine_.saveDirectory).quick >= 0;
    addGameMenuItems(menu, state);
}

// --- stage ---

void GameWorld::clearCutins() {
    if (Stage* s = stage()) s->cutins().releaseAll();
}

void GameWorld::clearForWindEnd() {
    if (Stage* s = stage()) s->resetStageFilters();
    if (text_) text_->closeWindow();
}

void GameWorld::emptyPictureCaches() {
    if (Stage* s = stage()) s->releasePictureCaches();
}

void GameWorld::finishRotations() {
    if (Stage* s = stage()) s->rotations().finishAll();
}

bool GameWorld::cameraPass(bool finishNow) {
    Stage* s = stage();
    if (!s) return false;
    // Finishing comes before the query, so the answer describes the camera after the jump to its
    // end.
    if (finishNow) s->camera().finish();
    return s->camera().running();
}

bool GameWorld::rotationRunning(int which) {
    Stage* s = stage();
    // 0 means the background; any other number means the foreground.
    const auto target = which == 0 ? RotationTarget::Background : RotationTarget::Foreground;
    return s && s->rotations().running(target);
}

bool GameWorld::transitionPass(bool finishNow) {
    Stage* s = stage();
    return s && s->transitionPass(finishNow);
}

bool GameWorld::animationRunning(int number) {
    Stage* s = stage();
    return s && s->anySequenceRunning();
}

RestTicks GameWorld::clickWaitRest(std::uint32_t now) {
    // The shortest rest wins, so that no part is woken late: with 30 from the menu, 12 from the
    // wait mark and 20 from the stage, the result is 12. A menu answer of 1 is returned without
    // asking the others.
    RestTicks rest = aids_->menu().restTicks();
    if (rest == 1) return 1;
    if (text_) rest = std::min(rest, text_->waitMarkRest(now));
    if (const Stage* s = stage()) rest = std::min(rest, s->restTicks(now));
    return rest;
}

bool GameWorld::menuPointer(int x, int y, bool pressed) {
    return aids_->menuPointer(x, y, pressed);
}

bool GameWorld::menuCovers(int x, int y) {
    // Any phase but Closed counts, so the area is covered while the menu is still on its way in or
    // out.
    return aids_->menu().phase() != GameMenu::Phase::Closed && GameMenu::inMenuArea(x, y);
}

void GameWorld::eachPass() {
    // Read once, before the menu part runs, so that the menu and the badge work from the same
    // answer within a pass.
    const bool overlayOpen = engine_.scenes && engine_.scenes->overlay();
    aids_->eachPass(overlayOpen);
    if (engine_.playModeBadge)
        engine_.playModeBadge->show(PlayModeBadge::shownFor(runtime_, overlayOpen));
    if (Stage* s = stage()) {
        s->updateAnimations();
        s->updateEffect();
        s->updateCamera();
    }
}

// --- movies ---

void GameWorld::playMovie(const MovieRequest& request) {
    // Notices go before the render, so the last picture drawn ahead of the movie no longer has
    // them.
    if (engine_.notices) engine_.notices->RemoveAll();
    if (engine_.display) engine_.display->render(false, true);
    sound_->stopMusic();
    sound_->stopEffects();
    stopVoice();
    (void)runtime_.MakeAutoSave();
    // play() returns once the first picture is due, so the movie is still running when this method
    // ends. A refused movie is not reported to the caller.
    if (engine_.movies) (void)engine_.movies->play(request);
}

// --- saved games ---

void GameWorld::messageCommandStarts() {
    // Later saves are written from this snapshot, so it has to be taken before the message changes
    // the presentation.
    saves_->takeSnapshot();
}

bool GameWorld::autoSave() {
    return saves_->autoSave();
}

bool GameWorld::quickSave(int number) {
    return saves_->quickSave(number);
}

void GameWorld::openSaveScreen(SaveScreen screen) {
    aids_->menu().setAllowed(false, false);
    saves_->openScreen(screen);
}

bool GameWorld::saveGame(const Scene::SaveRequest& request) {
    return saves_->save(request);
}

bool GameWorld::loadGame(const std::string& file) {
    return saves_->load(file);
}

} // namespace quilla
