#include "app/Program.h"

#include "app/GameWorld.h"
#include "app/MoviePlayer.h"
#include "app/PlayModeBadge.h"
#include "app/SaveLocation.h"
#include "app/SelfVoicing.h"
#include "app/TextOutput.h"
#include "text/NoticeStrip.h"
#include "text/TextPictures.h"

#include "app/TitleMenuScene.h"
#include "menus/ConfigScreen.h"
#include "menus/EventListScene.h"
#include "menus/ExtrasSelectScene.h"
#include "menus/ExtrasTables.h"
#include "menus/SaveLoadScreen.h"
#include "save/SaveFile.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "diag/EnvironmentReport.h"
#include "diag/LinuxSystemQuery.h"
#include "diag/ReportDrawing.h"
#include "media/display/DisplayDevice.h"
#include "media/font/FontLibrary.h"
#include "media/picture/PictureLoader.h"
#include "script/ScriptSource.h"
#include "media/sound/SoundSystem.h"
#include "script/SeenPictureRegistry.h"
#include "script/VariableStore.h"
#include "media/display/DisplayModeManager.h"
#include "media/layer/LayerList.h"
#include "media/surface/Surface.h"
#include "platform/headless/TracingSpeechOutput.h"
#include "util/Trace.h"

#include <cstdio>
#include <system_error>

namespace quilla {

namespace {
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::uint32_t kFullRefreshTicks = 200;
// A sound that ended is reaped within this many ticks.
constexpr RestTicks kSoundReapTicks = 10;
constexpr const char* kInstanceName = "brelin quilla bereton for Windows";
} // namespace

// What the environment report's drawing timings use of the display.
class ReportDisplay final : public diag::ReportDrawing {
public:
    ReportDisplay(DisplayDevice& display, PictureLoader& loader) : display_(display), loader_(loader) {}
    Surface* backBuffer() override { return &display_.screen(); }
    void presentFrame() override { display_.render(true, true); }
    bool loadPicture(Surface& into, std::string_view name, diag::ReportPicture kind) override {
        return diag::loadReportPicture(loader_, into, name, kind);
    }

private:
    DisplayDevice& display_;
    PictureLoader& loader_;
};

// Builds the scenes that scenes hand over to one another.
class Program::Factory final : public SceneFactory {
public:
    explicit Factory(Program& program) : program_(program) {}
    std::unique_ptr<Scene> makeTitleMenu() override {
        return std::make_unique<TitleMenuScene>(program_.engine_);
    }
    std::unique_ptr<Scene> makeGame() override {
        return std::make_unique<GameScene>(program_.engine_, GameWorld::setup(program_.engine_));
    }
    std::unique_ptr<Scene> makeEventList(int route) override {
        return std::make_unique<EventListScene>(program_.engine_, route);
    }
    std::unique_ptr<Scene> makeExtras() override {
        return std::make_unique<ExtrasSelectScene>(program_.engine_);
    }
    std::unique_ptr<Overlay> makeTitleLoadOverlay() override {
        return std::make_unique<SaveLoadScreen>(program_.engine_, SaveLoadMode::Load);
    }
    std::unique_ptr<Overlay> makeConfigOverlay() override {
        return std::make_unique<ConfigScreen>(program_.engine_);
    }

private:
    [[maybe_unused]] Program& program_;
};

Program::Program(platform::Platform& platform, platform::TimerDevice& timer, Trace& trace,
                 ProgramOptions options)
    : platform_(platform), timer_(timer), trace_(trace), options_(std::move(options)),
      random_(options_.randomSeed), scenes_(&trace), window_(engine_) {
    if (options_.saveDirectory.empty()) {
        options_.saveDirectory = chooseSaveDirectory(options_.gameDirectory);
        if (options_.saveDirectory != options_.gameDirectory / "save")
            std::fprintf(stderr, "quilla: the game's folder cannot be written; saving in %s\n",
                         options_.saveDirectory.c_str());
    }
    // Settings come first: the entry sequence already reads them.
    settings_.setPath(options_.saveDirectory / "sysparams.txt");
    settings_.load();

    factory_ = std::make_unique<Factory>(*this);
    displayModes_ = std::make_unique<DisplayModeManager>(platform_, &trace_);
    engine_.displayModes = displayModes_.get();
    // Every switch of the screen mode, whoever made it, reaches the scenes.
    displayModes_->setListener([this](bool full) { scenes_.routeScreenModeChanged(full); });
    engine_.platform = &platform_;
    engine_.clock = &clock_;
    engine_.settings = &settings_;
    engine_.trace = &trace_;
    engine_.random = &random_;
    engine_.scenes = &scenes_;
    engine_.state = &state_;
    engine_.scenesFactory = factory_.get();
    engine_.questions = &window_.questions();
    displayModes_->setWarning([this](const std::string& title, const std::string& text) {
        window_.questions().askText(title, text, platform::MessageBoxStyle::Warning, "nofullscreen");
    });
    engine_.gameDirectory = options_.gameDirectory;
    engine_.saveDirectory = options_.saveDirectory;
    if (!options_.startScript.empty()) {
        engine_.startScript = options_.startScript;
        engine_.startLabel = options_.startLabel;
    }
    // The variable stores and the seen-picture registry exist from the start,
    // empty; the entry sequence points them at their files.
    systemVariables_ = std::make_unique<VariableStore>(VariableScope::System);
    gameVariables_ = std::make_unique<VariableStore>(VariableScope::Game);
    seenPictures_ = std::make_unique<SeenPictureRegistry>();
    engine_.systemVariables = systemVariables_.get();
    engine_.gameVariables = gameVariables_.get();
    engine_.seenPictures = seenPictures_.get();
    trace_.setTickSource([this] { return clock_.now(); });

    textOutput_ = std::make_unique<TextOutput>(platform_, settings_, trace_);
    engine_.textOutput = textOutput_.get();
    if (!options_.textOutput.empty()) {
        std::string error;
        if (!textOutput_->open(options_.textOutput, error)) {
            // Told at once, where the player who asked for it looks; the
            // game plays on without it.
            const std::string line = "cannot write the text output to " + options_.textOutput.string() +
                                     " (" + error + "); playing without it";
            std::fprintf(stderr, "quilla: %s\n", line.c_str());
            if (trace_.enabled())
                trace_.error(line);
        }
    }
}

Program::~Program() { shutdown(); }

void Program::startReadingAloud() {
    platform::SpeechOutput* speech = options_.speech;
    if (!speech) {
        tracedSpeech_ = std::make_unique<platform::TracingSpeechOutput>(trace_);
        speech = tracedSpeech_.get();
    }
    selfVoicing_ = std::make_unique<SelfVoicing>(*speech, settings_, trace_);
    engine_.readAloud = selfVoicing_.get();
    window_.setReadAloudToggle([this] { selfVoicing_->toggle(); });
    selfVoicing_->start();
}

platform::MessageBoxAnswer Program::showStringMessage(StringId id, platform::MessageBoxStyle style) {
    auto answer = platform_.showMessageBox(state_.title, std::string(stringText(id)), style);
    const char* word = answer == platform::MessageBoxAnswer::Yes ? "yes"
                       : answer == platform::MessageBoxAnswer::No ? "no"
                                                                   : "ok";
    trace_.event("box", {std::to_string(static_cast<int>(id)), word});
    return answer;
}

bool Program::start() {
    // The clock runs before anything else so that every step can time itself.
    if (!clock_.start(GameClock::defaultUnit, timer_))
        trace_.error("the timer could not be started; the clock stays at 0");

    state_.title = std::string(stringText(StringId::WindowTitle));

    switch (platform_.claimSingleInstance(kInstanceName)) {
    case platform::InstanceCheck::First: break;
    case platform::InstanceCheck::OtherRaised: return false;
    case platform::InstanceCheck::OtherUser:
    case platform::InstanceCheck::OtherUnreachable:
        showStringMessage(StringId::AlreadyRunning, platform::MessageBoxStyle::Warning);
        return false;
    }

    // Desktop full screen keeps the monitor's own resolution and letterboxes
    // the picture, so a display mode named in the settings is not used.
    if (settings_.fullScreenMode() != -1 && !settings_.desktopFullScreen()) {
        displayModes_->selectModeByIndex(settings_.fullScreenMode());
        state_.fullScreenUnavailable = !displayModes_->fullScreenPossible();
    }
    platform_.setTextInput(false);
    systemVariables_->SetPath(options_.saveDirectory, "system.dat");
    if (std::error_code ec; std::filesystem::exists(options_.saveDirectory / "system.dat", ec) &&
                            !systemVariables_->Load())
        trace_.error("system.dat is damaged or foreign; starting with no system variables");

    if (!probeSaveDirectory(options_.saveDirectory)) {
        showStringMessage(StringId::SaveDirectoryUnusable, platform::MessageBoxStyle::Error);
        return false;
    }
    // Half-written files of a run that was killed while saving; this copy is
    // the only one (checked above), so none of them is still being written.
    // A save pair caught between its renames is completed first.
    tidySaveDirectory(options_.saveDirectory);
    if (!openArchives()) {
        showStringMessage(StringId::MissingFiles, platform::MessageBoxStyle::Error);
        return false;
    }
    // The platform makes the window and its renderer together: when either
    // fails nothing can be shown, and the player is told why.
    if (!platform_.createWindow(state_.title, kScreenWidth, kScreenHeight)) {
        showStringMessage(StringId::DisplayFailed, platform::MessageBoxStyle::Error);
        return false;
    }
    platform_.setScaling(settings_.sharpScaling() ? platform::Scaling::Sharp : platform::Scaling::Smooth);
    platform_.setGamepadEnabled(settings_.gamepad());
    seenPictures_->SetPath(options_.saveDirectory / "cgv.dat");
    if (std::error_code ec; std::filesystem::exists(options_.saveDirectory / "cgv.dat", ec) &&
                            !seenPictures_->Load())
        trace_.error("cgv.dat is damaged; keeping what could be read");
    startSound();
    startReadingAloud();
    if (!startGraphics()) {
        showStringMessage(StringId::DisplayFailed, platform::MessageBoxStyle::Error);
        return false;
    }
    started_ = true;
    // The desktop questions are drawn by the program, so they wait for the
    // graphics; the rest of the start follows their answers.
    checkDesktop();
    return true;
}

void Program::checkDesktop() {
    const auto desk = platform_.desktop();
    if (desk.screenWidth < kScreenWidth || desk.screenHeight < kScreenHeight) {
        window_.questions().ask(StringId::LowResolution, platform::MessageBoxStyle::YesNo,
                                [this](platform::MessageBoxAnswer answer) {
                                    if (answer == platform::MessageBoxAnswer::Yes)
                                        checkFramedWindow();
                                    else
                                        window_.closeNow();
                                });
        return;
    }
    checkFramedWindow();
}

void Program::checkFramedWindow() {
    const auto desk = platform_.desktop();
    const int framedWidth = kScreenWidth + 2 * desk.frameWidth;
    const int framedHeight = kScreenHeight + desk.captionHeight + 2 * desk.frameWidth;
    if (framedWidth <= desk.workAreaWidth && framedHeight <= desk.workAreaHeight) {
        finishStart();
        return;
    }
    auto fullScreenOnly = [this] {
        (void)settings_.setScreenMode(1);
        state_.windowedUnavailable = true;
        finishStart();
    };
    if (settings_.screenMode() == 1) {
        fullScreenOnly();
        return;
    }
    window_.questions().ask(StringId::WindowModeUnavailable, platform::MessageBoxStyle::YesNo,
                            [this, fullScreenOnly](platform::MessageBoxAnswer answer) {
                                if (answer == platform::MessageBoxAnswer::Yes)
                                    fullScreenOnly();
                                else
                                    window_.closeNow();
                            });
}

void Program::finishStart() {
    if (!platform_.keyHeld(platform::vk::Shift))
        writeReport();
    // The start-up mode is a switch like any other: the first scene hears
    // of it once it is current. When full screen cannot be had, the window
    // it stays in is what the scene hears.
    const bool fullScreen = settings_.screenMode() == 1;
    if (!displayModes_->setScreenMode(fullScreen) && fullScreen)
        (void)displayModes_->setScreenMode(false);
    scheduleFirstScene();
}

bool Program::openArchives() {
    std::string error;
    auto keys = KeyTable::embedded(&error);
    if (!keys) {
        trace_.error("the key table is unusable: " + error);
        return false;
    }
    keys_ = std::make_unique<KeyTable>(std::move(*keys));
    engine_.keys = keys_.get();
    archives_ = options_.archives;
    if (!archives_) {
        ownArchives_ = std::make_unique<ArchiveSlots>(*keys_);
        archives_ = ownArchives_.get();
        if (!archives_->openAll(options_.gameDirectory)) {
            int slot = archives_->failedSlot();
            std::string base = slot >= 0 ? std::string(kArchiveSlotInfo[static_cast<std::size_t>(slot)].baseName) : "?";
            trace_.error("cannot open archive \"" + base + ".paz\" in " + options_.gameDirectory.string());
            return false;
        }
    }
    if (!options_.looseDirectory.empty()) {
        archives_->setLooseDirectory(options_.looseDirectory);
        std::fprintf(stderr, "quilla: reading loose files from %s before the archives\n",
                     options_.looseDirectory.c_str());
    }
    engine_.archives = archives_;
    engine_.decodedPictures = options_.archives ? options_.decodedPictures : nullptr;
    // The extras' lists, read once: a bad row is reported here and never again.
    ArchiveScriptSource system(archives_->slot(ArchiveSlot::System), std::nullopt);
    std::vector<ExtrasTables::Problem> problems;
    extras_ = std::make_unique<ExtrasTables>(
        ExtrasTables::load([&](std::string_view name) { return system.read(name); }, problems));
    for (const ExtrasTables::Problem& p : problems)
        trace_.error(p.file + ":" + std::to_string(p.line) + ": " + p.message);
    engine_.extras = extras_.get();
    return true;
}

void Program::startSound() {
    const bool headless = options_.audio == nullptr;
    // Beside a device without a thread of its own, sounds decode as they are
    // pulled, as in headless runs.
    const bool synchronous = headless || !options_.audio->pullsOnOwnThread();
    sound_ = std::make_unique<SoundSystem>(clock_, synchronous ? Decoding::Synchronous : Decoding::Threaded,
                                           &trace_);
    sound_->SetSources(SoundSources::fromArchives(*archives_, *keys_));
    if (headless)
        sound_->OpenVirtualDevice();
    else if (!sound_->OpenDevice(*options_.audio))
        trace_.error("no sound device could be opened; playing silently");
    engine_.sound = sound_.get();
    window_.setSilencer([this](bool silence) {
        if (silence)
            sound_->Silence();
        else
            sound_->Restore();
    });
}

bool Program::startGraphics() {
    screen_ = std::make_unique<Surface>();
    if (!screen_->Create(kScreenWidth, kScreenHeight, 32))
        return false;
    screen_->FillRect({0, 0, kScreenWidth, kScreenHeight}, 0, 255);
    dirty_ = std::make_unique<DirtyRegion>();
    layers_ = std::make_unique<LayerList>(dirty_.get());
    display_ = std::make_unique<DisplayDevice>(platform_, *layers_, *screen_);
    display_->setTickSource([this] { return clock_.now(); });
    engine_.layers = layers_.get();
    engine_.display = display_.get();
    if (!options_.fonts)
        fonts_ = std::make_unique<font::FontLibrary>();
    engine_.fonts = options_.fonts ? options_.fonts : fonts_.get();
    noticePictures_ =
        std::make_unique<ArchiveTextPictures>(archives_, keys_.get(), engine_.decodedPictures);
    notices_ = std::make_unique<NoticeStrip>(layers_.get(), noticePictures_.get());
    engine_.notices = notices_.get();
    movies_ = std::make_unique<MoviePlayer>(engine_);
    engine_.movies = movies_.get();
    playModeBadge_ = std::make_unique<PlayModeBadge>(layers_.get(), engine_.fonts);
    engine_.playModeBadge = playModeBadge_.get();
    return true;
}

void Program::writeReport() {
    diag::LinuxSystemQuery query;
    auto convert = [](const std::vector<std::pair<std::string, std::string>>& list) {
        std::vector<diag::DeviceEntry> out;
        for (const auto& [description, driver] : list)
            out.push_back({description, driver});
        return out;
    };
    query.setVideoDevices(convert(platform_.videoDevices()));
    query.setSoundDevices(convert(platform_.soundDevices()));
    std::optional<std::string> phrase;
    if (auto p = keys_->phrase(ContentKind::Picture))
        phrase = std::string(*p);
    PictureLoader loader(archives_, phrase);
    ReportDisplay drawing(*display_, loader);
    diag::EnvironmentReport report(options_.saveDirectory, query, &drawing);
    auto outcome = report.write(diag::reportHeaderText(), diag::ShiftKey::Up);
    if (outcome == diag::ReportOutcome::WriteFailed)
        trace_.error("the environment report could not be written");
    // The timings drew into the screen: show the real picture again.
    layers_->MarkAllDirty();
}

void Program::scheduleFirstScene() {
    std::unique_ptr<Scene> first = std::move(firstScene_);
    if (!first && !options_.startScript.empty())
        first = factory_->makeGame();
    if (!first)
        first = factory_->makeTitleMenu();
    if (!first) // no title menu yet: the game starts on its start script
        first = factory_->makeGame();
    if (first)
        scenes_.schedule(std::move(first));
}

bool Program::pumpEvents(bool& handled) {
    window_.beginPump();
    if (window_.closed())
        return false;
    platform::InputEvent event;
    while (platform_.pollEvent(event)) {
        handled = true;
        // A box over the movie (the exit question) takes the keys and the
        // pointer; the movie plays on under it.
        if (movies_ && !window_.modalOpen() && movies_->handleEvent(event))
            continue;
        if (!window_.handle(event))
            return false;
    }
    return true;
}

bool Program::pass() {
    if (window_.closed())
        return false;
    const std::uint32_t passTick = clock_.now();
    if (state_.quitRequested && window_.requestClose())
        return false;
    // An open popup stands the scenes still, as the platform's modal menu
    // loop would.
    // A playing movie holds the scenes still, as its modal loop would.
    if (movies_ && movies_->playing())
        movies_->pass(window_.modalOpen());
    else if (!window_.modalOpen() && !scenes_.step())
        return false;
    // A menu, dialog or overlay over the game completes a running stage
    // transition: they draw through the display, which waits for it.
    if (display_ && display_->transitionRunning() && (window_.modalOpen() || scenes_.overlay()))
        display_->finishTransition();
    // A movie's picture is a layer too, under the boxes and notices.
    if (display_)
        display_->render(false, true);
    if (sound_)
        sound_->Reap([this](int place) {
            if (Scene* scene = scenes_.current())
                scene->onSoundFinished(place);
        });
    if (notices_)
        notices_->Advance(clock_.now());
    window_.advanceNotice();
    bool eventsHandled = false;
    if (!pumpEvents(eventsHandled))
        return false;
    window_.updateCursor();
    window_.reportPointerOutside();
    if (selfVoicing_)
        selfVoicing_->watch(window_, scenes_);
    if (state_.visible && !state_.moviePlaying && clock_.now() - state_.lastFullRefresh > kFullRefreshTicks) {
        if (display_)
            display_->repaint();
        state_.lastFullRefresh = clock_.now();
    }
    rest(passTick, eventsHandled);
    return true;
}

void Program::rest(std::uint32_t passTick, bool eventsHandled) {
    // Everything the program shows moves with the clock's ticks, so a pass
    // that only polled waits and found no input would be repeated to no
    // effect until the next tick: rest until then, or until input comes, or
    // longer when nothing is due before a later tick. A pass that ran a
    // command, switched scenes or handled input may have more to do at once;
    // a movie keeps its own time. While the player skips, a pass that moved
    // on is followed at once: read text goes by as fast as it can be drawn
    // (pictures still reach the window at its refresh).
    const bool idle = !eventsHandled && !scenes_.progressed() && !state_.quitRequested &&
                      !(movies_ && movies_->playing()) && clock_.running() && clock_.now() == passTick;
    if (idle)
        platform_.waitForEvent(clock_.msUntilTicks(restTicks()));
    else if (!scenes_.skippingAhead())
        platform_.sleepMilliseconds(1);
}

RestTicks Program::restTicks() const {
    // Notices rise and sink with every tick.
    if ((notices_ && notices_->count() > 0) || (display_ && display_->transitionRunning()))
        return 1;
    RestTicks rest = std::min(scenes_.restTicks(), window_.restTicks());
    // Sounds play, decode and fade on their own threads; the loop only
    // reaps the ended ones and tells the scene, which keeps books by it.
    // Input is handled after the reaping in its pass, so those books are
    // fresh whenever the player acts.
    if (sound_ && sound_->BusyPlaces() > 0)
        rest = std::min(rest, kSoundReapTicks);
    if (state_.visible && !state_.moviePlaying) {
        const std::uint32_t since = clock_.now() - state_.lastFullRefresh;
        rest = std::min<RestTicks>(rest, since <= kFullRefreshTicks ? kFullRefreshTicks + 1 - since : 1);
    }
    return rest;
}

void Program::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    if (movies_)
        movies_->release();
    scenes_.shutdown();
    if (sound_)
        sound_->StopAll(SoundSystem::Notice::Silent);
    if (started_)
        displayModes_->shutdown();
    // Scenes are gone, so nothing draws into the layers any more.
    engine_.display = nullptr;
    engine_.layers = nullptr;
    engine_.notices = nullptr;
    engine_.movies = nullptr;
    engine_.textOutput = nullptr;
    engine_.playModeBadge = nullptr;
    engine_.readAloud = nullptr;
    window_.dropNotice();
    playModeBadge_.reset();
    movies_.reset();
    notices_.reset();
    display_.reset();
    layers_.reset();
    engine_.sound = nullptr;
    if (sound_)
        sound_->CloseDevice();
    clock_.stop();
    // What the player unlocked survives the program: the system variables and
    // the seen pictures are written back (only when they changed).
    if (started_) {
        if (!systemVariables_->Save())
            trace_.error("system.dat could not be written");
        if (!seenPictures_->Save())
            trace_.error("cgv.dat could not be written");
        trace_.event("end");
    }
}

int Program::run(PassHook* hook) {
    if (start()) {
        for (;;) {
            if (hook && !hook->beforePass(*this))
                break;
            if (!pass())
                break;
        }
    }
    shutdown();
    return 0;
}

} // namespace quilla
