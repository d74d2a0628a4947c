#include "app/TitleMenuScene.h"

#include "app/ConfigLauncherScene.h"
#include "app/LoadLauncherScene.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/SceneManager.h"
#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/layer/LayerList.h"
#include "media/picture/PictureLoader.h"
#include "media/sound/SoundSystem.h"
#include "script/VariableStore.h"

#include <memory>

namespace quilla {

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Opacity steps per tick of the fades: 255 is reached after 64 ticks.
constexpr int kFadeStep = 4;
constexpr int kMusicRate = 44100;
constexpr int kMusicChannels = 2;
// The music fades by one percent every two ticks, as every fade-out of the
// menus does.
constexpr int kMusicFadeInterval = 2;
constexpr int kMusicFadeStep = 1;

TitleMenuScene::Choice choiceFromName(std::string_view name) {
    using Choice = TitleMenuScene::Choice;
    if (name == "NewGame") return Choice::NewGame;
    if (name == "LoadGame") return Choice::LoadGame;
    if (name == "System") return Choice::System;
    if (name == "Memories") return Choice::Memories;
    if (name == "Exit") return Choice::Exit;
    return Choice::None;
}

} // namespace

TitleMenuScene::TitleMenuScene(Engine& engine) : engine_(engine), group_(engine.platform) {
    // Whatever played before (the game's music and sounds) makes way.
    if (engine_.sound) engine_.sound->FadeOutAll();
    // A game started from here always begins at the start of the story.
    engine_.startScript = "test.sc";
    engine_.startLabel.clear();

    if (!work_.Create(kScreenWidth, kScreenHeight, 32)) return;
    if (!loadPictures()) return;
    active_ = true;
    showLayers();
    addButtons();
}

TitleMenuScene::~TitleMenuScene() {
    // The widgets leave the group as they are destroyed; the layers leave the
    // layer list likewise. Nothing here may draw any more.
    group_.Unbind();
}

bool TitleMenuScene::loadPictures() {
    if (!engine_.archives) return false;
    PictureLoader loader(engine_.archives, engine_.keys, engine_.decodedPictures);
    const int slot = static_cast<int>(ArchiveSlot::System);
    if (!loader.LoadFromSlot(backgroundPicture_, slot, kBackground, AlphaMode::Keep)) return false;
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        if (!loader.LoadFromSlot(buttons_[i].picture, slot, kButtons[i].picture, AlphaMode::Keep))
            return false;
    }
    return true;
}

void TitleMenuScene::showLayers() {
    // The layers hold their surfaces even without a layer list, so that the
    // buttons still have somewhere to draw.
    background_.setMainSurface(&backgroundPicture_);
    workLayer_.setMainSurface(&work_);
    LayerList* layers = engine_.layers;
    if (!layers) return;
    (void)layers->Add(background_);
    layers->SetZ(background_, kBackgroundZ);
    // Invisible until the enter phase fades it in.
    layers->SetOpacity(background_, 0);
    layers->SetSurface(background_, &backgroundPicture_);
    (void)layers->Add(workLayer_);
    layers->SetZ(workLayer_, kWorkZ);
    layers->SetSurface(workLayer_, &work_);
}

void TitleMenuScene::addButtons() {
    group_.SetLayerList(engine_.layers);
    group_.SetListener(this);
    const bool memories = memoriesUnlocked();
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        Button& b = buttons_[i];
        b.widget.SetOwner(engine_.layers, &workLayer_);
        b.widget.SetPictures(nullptr, &b.picture, &b.picture);
        b.widget.SetName(kButtons[i].name);
        b.widget.SetHitArea(kButtons[i].hitArea);
        if (kButtons[i].name == "Memories") b.widget.SetEnabled(memories);
        group_.Add(&b.widget);
    }
}

bool TitleMenuScene::memoriesUnlocked() const {
    if (!engine_.systemVariables) return false;
    for (std::string_view flag : kClearFlags) {
        std::optional<int> value = engine_.systemVariables->GetInt(flag);
        if (value && *value != 0) return true;
    }
    return false;
}

std::uint32_t TitleMenuScene::menuTicks() const {
    // Without a clock the fades are over at once.
    return engine_.clock ? engine_.clock->stopwatch(Stopwatch::Menu) : 0xFFFFFFFFu;
}

void TitleMenuScene::setBackgroundOpacity(int opacity) {
    if (engine_.layers) engine_.layers->SetOpacity(background_, opacity);
}

void TitleMenuScene::startMusic() {
    if (!engine_.sound || (engine_.settings && engine_.settings->muteBGM())) return;
    const int volume = engine_.settings ? engine_.settings->volumeBGM() : 100;
    musicPlace_ = engine_.sound->Play(kMusicSlot, kMusic, kMusicRate, kMusicChannels,
                                      SoundSystem::Looping::Repeat, volume, 0, nullptr);
}

void TitleMenuScene::fadeOutMusic() {
    if (engine_.sound && musicPlace_ >= 0)
        (void)engine_.sound->FadeOut(musicPlace_, kMusicFadeInterval, kMusicFadeStep);
}

bool TitleMenuScene::musicStopped() const {
    if (!engine_.sound || musicPlace_ < 0) return true;
    const SoundChannel* channel = engine_.sound->Channel(musicPlace_);
    return !channel || channel->Finished();
}

bool TitleMenuScene::enter() {
    if (!active_) return true;
    if (!entered_) {
        entered_ = true;
        startMusic();
        if (engine_.clock) engine_.clock->resetStopwatch(Stopwatch::Menu);
        return false;
    }
    const std::uint32_t ticks = menuTicks();
    const int opacity = ticks > 252 / kFadeStep ? 255 : static_cast<int>(ticks) * kFadeStep;
    setBackgroundOpacity(opacity);
    return opacity == 255;
}

bool TitleMenuScene::leave() {
    if (!active_) return true;
    if (!leaving_) {
        leaving_ = true;
        // The buttons disappear; only the background fades out.
        (void)work_.Copy(backgroundPicture_, 0, 0);
        if (engine_.layers) engine_.layers->SetShown(workLayer_, false);
        (void)black_.show(engine_.layers, kBackgroundZ - 1);
        if (engine_.clock) engine_.clock->resetStopwatch(Stopwatch::Menu);
        fadeOutMusic();
        return false;
    }
    const std::uint32_t ticks = menuTicks();
    const int opacity =
        ticks >= 255 / kFadeStep + 1 ? 0 : 255 - static_cast<int>(ticks) * kFadeStep;
    setBackgroundOpacity(opacity);
    return opacity == 0 && musicStopped();
}

void TitleMenuScene::onButtonClicked(std::string_view name) {
    const Choice choice = choiceFromName(name);
    if (choice != Choice::None && !acted_) choice_ = choice;
}

void TitleMenuScene::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    if (active_) (void)group_.Mouse(x, y, state != ButtonState::None ? Press::Down : Press::Up);
}

bool TitleMenuScene::onKeyDown(int key) {
    if (active_) (void)group_.KeyDown(key);
    return true;
}

bool TitleMenuScene::onKeyUp(int key) {
    if (active_) (void)group_.KeyUp(key);
    return true;
}

bool TitleMenuScene::update() {
    if (!active_) return false;
    if (choice_ == Choice::None || acted_) return true;
    // The choice waits while another scene is already on its way in.
    if (!engine_.scenes || engine_.scenes->next()) return true;
    return act();
}

bool TitleMenuScene::act() {
    if (choice_ == Choice::Exit) return false; // ends the main loop; no question is asked
    std::unique_ptr<Scene> next;
    SceneFactory* factory = engine_.scenesFactory;
    switch (choice_) {
    case Choice::NewGame:
        // A new play-through inherits nothing from the last one but the
        // "Game" variable.
        if (VariableStore* vars = engine_.gameVariables) {
            std::optional<std::string> game = vars->Get("Game");
            vars->Clear();
            if (game) vars->Set("Game", *game);
        }
        if (factory) next = factory->makeGame();
        break;
    case Choice::LoadGame:
        next = std::make_unique<LoadLauncherScene>(engine_);
        break;
    case Choice::System:
        next = std::make_unique<ConfigLauncherScene>(engine_);
        break;
    case Choice::Memories:
        if (factory) next = factory->makeExtras();
        break;
    default:
        break;
    }
    if (next && engine_.scenes->schedule(std::move(next))) {
        acted_ = true;
    } else {
        // Nothing to go to (a scene that does not exist yet): the menu stays
        // and the player may choose again.
        choice_ = Choice::None;
    }
    return true;
}

} // namespace quilla
