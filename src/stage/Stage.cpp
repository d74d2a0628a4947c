/*
 * Builds the game's stage from a background, foreground and standing pictures, and keeps the save
 * record in step with what is asked for. setStage() and restore() fill the record, and
 * rebuildStage() reads it to draw a new composition into the back buffers. That composition goes
 * on show through showBuiltStage(), either at once or when transitionPass() finds the transition
 * over; swapStage() then makes it current and flips the buffers. Overlay, screen and colour
 * settings take effect at the next rebuild, so they have to be set before it. Camera, panorama and
 * foreground moves work on the current composition, while the running effect paints in its own
 * layer.
 */
#include "stage/Stage.h"

#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SystemParams.h"
#include "media/layer/LayerList.h"
#include "script/SeenPictureRegistry.h"
#include "script/VariableStore.h"
#include "stage/EffectFactory.h"
#include "stage/StandName.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace quilla {

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

// A picture name as scripts write "no picture".
std::string_view noStar(std::string_view name) {
    return name == "*" ? std::string_view() : name;
}

int eyeSequenceDefault(const VariableStore* variables) {
    if (!variables) return EyeAnimation::kDefaultSequence;
    // A single digit from 0 to 5 is accepted: "3" gives 3, while "6", "03" or a missing variable
    // gives the default.
    const auto value = variables->Get("EYE_SEQ_DEFAULT");
    if (value && value->size() == 1 && (*value)[0] >= '0' && (*value)[0] <= '5')
        return (*value)[0] - '0';
    return EyeAnimation::kDefaultSequence;
}

} // namespace

// layers_ refers to the engine's list if there is one and otherwise to the list owned here, so
// ownLayers_ has to be constructed before layers_.
Stage::Stage(Engine& engine, PictureSource* source, SaveStateRecord& record, StageHost& host)
    : engine_(engine), ownLayers_(engine.layers ? nullptr : std::make_unique<LayerList>()),
      layers_(engine.layers ? *engine.layers : *ownLayers_), source_(source), record_(record),
      host_(host) {
    if (const VariableStore* system = engine_.systemVariables) {
        options_.standXIsLeftEdge = system->Has("Wind");
        options_.standOriginTopLeft = system->Has("StandOriginTopLeft");
    }
    buffers_ = std::make_unique<StageBuffers>(layers_);
    bgCache_.create(engine_.settings ? engine_.settings->bgCacheCount() : 3);
    stCache_.create(engine_.settings ? engine_.settings->stCacheCount() : 10);
    bgCache_.setArchive(source_, PictureKind::Background);
    stCache_.setArchive(source_, PictureKind::Standing);
    for (int i = 0; i < 2; ++i) {
        Layer& layer = frameLayers_[i];
        layer.setEnabled(false);
        (void)layers_.Add(layer);
        layers_.SetZ(layer, kFrameDepth);
    }
    effectLayer_.setEnabled(false);
    (void)layers_.Add(effectLayer_);
    layers_.SetZ(effectLayer_, kEffectDepth);
    // The transition works on *buffers_ and both frame layers, so it is created after the buffers
    // exist.
    transition_ = std::make_unique<StageTransition>(layers_, *buffers_, frameLayers_[0],
                                                    frameLayers_[1], engine_.display);
    camera_ = std::make_unique<Camera>(*this, engine_, host_);
    rotations_ = std::make_unique<StageRotations>(*this, engine_, host_);
    cutins_ = std::make_unique<Cutins>(layers_, source_);
}

Stage::~Stage() {
    // Compositions own animation layers; they go before the buffers they
    // draw into. The effect may paint into a composition: it goes first.
    // The camera gives the screen back before anything goes.
    camera_.reset();
    cutins_.reset();
    effect_.reset();
    building_.reset();
    current_.reset();
}

void Stage::setStage(std::string_view fgName, int fgX, int fgY, std::string_view bgName, int bgX,
                     int bgY, const Stands& stands) {
    rotations_->stop();
    host_.stopRotations();
    // An effect that moves the foreground, here or in the host, keeps its position over the one
    // the script gives. The record below therefore takes fgX_ and fgY_, not the parameters.
    const bool effectKeepsFg = effect_ && effect_->keepsForegroundPosition();
    if (!effectKeepsFg && !host_.effectKeepsForegroundPosition()) {
        fgX_ = fgX;
        fgY_ = fgY;
    }
    record_.setStage(std::string(fgName), fgX_, fgY_, std::string(bgName), bgX, bgY, stands);
    record_.setBgRotation({});
    record_.setFgRotation({});
    record_.setFrame(pendingFrame_ ? pendingFrame_->name() : std::string());
    // A running scroll or shake ends where it is; the new stage is built at
    // the position given.
    camera_->stop();
    host_.endCamera();
    // Assigned after the camera has stopped, so the position given wins over wherever a scroll or
    // shake left the background.
    bgX_ = bgX;
    bgY_ = bgY;
    rebuildStage(host_.skipping() ? StageShow::Immediate : StageShow::Transition);
}

void Stage::setFilters(FilterPicture* filters, std::string_view fg, std::string_view bg,
                       std::string_view st) {
    // filters points to three neighbouring slots in the order foreground, background, stand. A
    // slot is reloaded only when its name changes or it holds no picture, so a name that failed to
    // load is tried again on the next call.
    const std::string_view names[3] = {fg, bg, st};
    for (int i = 0; i < 3; ++i) {
        FilterPicture& f = filters[i];
        const std::string_view name = names[i];
        if (name.empty()) {
            f = {};
            continue;
        }
        if (f.picture && f.name == name) continue;
        f = {};
        // Each load gets a new Surface instead of overwriting the old one, because the old one was
        // handed to a composition as a shared pointer.
        auto picture = std::make_shared<Surface>();
        if (source_ &&
            source_->loadPicture(PictureKind::System, name, AlphaMode::Strip, *picture) &&
            picture->valid()) {
            f.name = std::string(name);
            f.picture = std::move(picture);
        }
    }
}

void Stage::setOverlay(std::string_view fg, std::string_view bg, std::string_view st) {
    fg = noStar(fg);
    bg = noStar(bg);
    st = noStar(st);
    record_.setOverlay(std::string(fg), std::string(bg), std::string(st));
    // Slots 0 to 2 hold the overlay pictures and slots 3 to 5 the screen pictures, the order in
    // which rebuildStage() reads them.
    setFilters(&filters_[0], fg, bg, st);
}

void Stage::setScreen(std::string_view fg, std::string_view bg, std::string_view st) {
    fg = noStar(fg);
    bg = noStar(bg);
    st = noStar(st);
    record_.setScreen(std::string(fg), std::string(bg), std::string(st));
    setFilters(&filters_[3], fg, bg, st);
}

void Stage::setHsvFilter(int bgH, int bgS, int bgV, int stH, int stS, int stV) {
    // Nothing is redrawn here; the values reach a composition through setAdjustments() at the next
    // rebuild.
    record_.setHsv(bgH, bgS, bgV, stH, stS, stV);
}

const Surface* Stage::filter(Filter which) const {
    // The enumerator's value is the index into filters_, so the order of Filter and of the slots
    // must change together.
    return filters_[static_cast<int>(which)].picture.get();
}

void Stage::putFrame(Layer& layer, Surface* picture) {
    const bool next = &layer == &frameLayers_[1];
    layers_.Invalidate(layer);
    layers_.SetSurface(layer, picture);
    layer.setEnabled(picture != nullptr);
    // The next frame layer shows only while a transition captures the new
    // picture.
    layers_.SetShown(layer, !next);
}

void Stage::setFrame(std::string_view name, FrameChange change) {
    // The comparison is with the frame asked for last, not the one on show, as the two differ
    // until swapStage() brings the pending frame in.
    const std::string_view nextName = pendingFrame_ ? std::string_view(pendingFrame_->name()) : "";
    if (name == nextName) return;
    if (change == FrameChange::Immediate) {
        // Both layers let go of their surfaces before the pointers that own the pictures are
        // reset.
        putFrame(frameLayers_[0], nullptr);
        putFrame(frameLayers_[1], nullptr);
        currentFrame_.reset();
    }
    pendingFrame_.reset();
    if (!name.empty()) {
        auto picture = std::make_shared<Surface>();
        const bool loaded =
            source_ &&
            source_->loadPicture(PictureKind::Background, name, AlphaMode::Keep, *picture) &&
            picture->valid();
        if (loaded) {
            picture->setName(std::string(name));
        } else {
            // The blank picture stays as the pending frame, without a name.
            if (picture->Create(kFrameWidth, kFrameHeight, 32)) picture->Clear();
            picture->setName({});
        }
        pendingFrame_ = std::move(picture);
    }
    host_.frameChanged(pendingFrame_.get());
    // The next-frame layer gets the picture right away, so that a transition can capture it.
    // Unless the change is immediate, layer 0 keeps the old frame until swapStage().
    putFrame(frameLayers_[1], pendingFrame_.get());
    if (change == FrameChange::Immediate) {
        currentFrame_ = pendingFrame_;
        putFrame(frameLayers_[0], currentFrame_.get());
    }
}

// Names come from the record and positions from the live bgX_, bgY_, fgX_ and fgY_, so the caller
// must have set both. Transition may animate the change. Immediate and Restore show it in this
// call, but Restore still loads the stands' animations and leaves no stand out.
void Stage::rebuildStage(StageShow show) {
    const bool immediate = show == StageShow::Immediate;
    const bool atOnce = show != StageShow::Transition;
    host_.holdGameMenu();
    // An unfinished composition goes first, because the new one draws into the same back surfaces.
    building_.reset();

    StageOptions options = options_;
    // Read again for each rebuild, so a change of the variable counts from the next stage on.
    options.defaultEyeSequence = eyeSequenceDefault(engine_.systemVariables);
    using Pair = StageBuffers::Pair;
    building_ = std::make_unique<StageComposition>(&buffers_->backSurface(Pair::Main), layers_,
                                                   source_, engine_.random, options);
    StageComposition& c = *building_;
    c.setForegroundLayers(
        &buffers_->backLayer(Pair::ForegroundA), &buffers_->backSurface(Pair::ForegroundA),
        &buffers_->backLayer(Pair::ForegroundB), &buffers_->backSurface(Pair::ForegroundB));
    // Caches, filter pictures and adjustments go in before the first call with Draw::Yes, since
    // drawing uses them.
    c.setPictureCaches(&bgCache_, &stCache_);
    c.setPreparedBackground(&preparedBg_);
    c.setOverlayPictures(filters_[0].picture, filters_[1].picture, filters_[2].picture);
    c.setScreenPictures(filters_[3].picture, filters_[4].picture, filters_[5].picture);
    c.setAdjustments(record_.bgH, record_.bgS, record_.bgV, record_.stH, record_.stS, record_.stV);

    c.setBackground(record_.bgName, bgX_, bgY_, Draw::Yes);
    (void)c.setForeground(record_.fgName, fgX_, fgY_, Draw::Yes);
    if (engine_.seenPictures) engine_.seenPictures->Add(record_.bgName);

    const bool skipShowing = engine_.settings ? engine_.settings->skipShowing() : true;
    for (int slot = 0; slot < kStandSlots; ++slot) {
        const StageStand& stand = record_.stands[static_cast<std::size_t>(slot)];
        if (stand.name.empty()) continue;
        // While skipping, character pictures are left out; pictures of
        // scenery placed as stands ("bg_...") stay.
        if (immediate && !skipShowing && !stand.name.starts_with("bg_")) continue;
        int position = stand.position;
        // An effect that scrolls the first stand decides where it is built, so the stand does not
        // jump back to its recorded place. The stage's own effect is asked before the host's; the
        // other slots use the recorded position.
        if (slot == 0) {
            if (effect_ && effect_->overridesFirstStand())
                position = effect_->firstStandPosition();
            else if (const auto effect = host_.effectFirstStandPosition())
                position = *effect;
        }
        c.placeStand(stand.name, position, stand.offset,
                     immediate ? StandAnimations::Skip : StandAnimations::Load, Draw::Yes);
    }
    c.startAnimations(engine_.clock ? engine_.clock->now() : 0);

    // setStage() clears both rotations before it rebuilds, while restore() puts the saved ones
    // back. An angle of 0 means no rotation.
    const StageRotation& bgRot = record_.bgRotation;
    if (bgRot.angle != 0.0)
        c.rotateBackground(bgRot.destX, bgRot.destY, bgRot.sourceX, bgRot.sourceY, bgRot.angle);
    const StageRotation& fgRot = record_.fgRotation;
    if (fgRot.angle != 0.0)
        c.rotateForeground(fgRot.destX, fgRot.destY, fgRot.sourceX, fgRot.sourceY, fgRot.angle);
    traceStage(c);

    // Missing settings count as transitions switched off, whereas updateEffect() and
    // updateAnimations() treat missing settings as switched on.
    const bool transitions = engine_.settings ? engine_.settings->screenEffect() : false;
    // Only a stage built while skipping makes the next transition finish at
    // once; a loaded game's stage shows at once but the next change is
    // shown through its transition as usual.
    const bool afterImmediate = lastRebuildImmediate_;
    lastRebuildImmediate_ = immediate;
    // startTransition() also returns false when it has finished the transition within this call,
    // and the built stage is then shown here. After true, transitionPass() shows it later.
    if (!atOnce && transitions && startTransition(afterImmediate)) return;
    showBuiltStage();
}

void Stage::showBuiltStage() {
    using Pair = StageBuffers::Pair;
    // The host is told while the new picture is still in the back buffers; after swapStage() has
    // flipped them, the back surfaces are those of the old stage.
    host_.stageBuilt(&buffers_->backSurface(Pair::ForegroundA), &buffers_->backSurface(Pair::Main),
                     bgX_, bgY_);
    layers_.Invalidate(buffers_->backLayer(Pair::Main));
    swapStage();
}

void Stage::setTransition(int method, std::string_view rule, int param) {
    record_.transitionMethod = method;
    record_.transitionRule = std::string(rule);
    record_.transitionParam = param;
    TransitionRunner& runner = transition_->runner();
    // A rule name shorter than two characters means no rule picture. The record is filled before
    // this, so a save keeps the name as given even when its picture cannot be used.
    if (rule.size() < 2) {
        runner.clearRule();
        return;
    }
    Surface picture;
    const bool loaded =
        source_ && source_->loadPicture(PictureKind::System, rule, AlphaMode::Strip, picture) &&
        picture.valid() && runner.setRule(picture);
    if (!loaded && engine_.trace)
        engine_.trace->error("transition: cannot use rule picture " + sjis::toUtf8(rule));
}

bool Stage::startTransition(bool atOnce) {
    // The old stage's animations become part of the old picture; the new
    // stage's run on their own layers.
    StageComposition* old = current_.get();
    // An effect that ends at this stage change is no part of the new picture.
    transition_->setHiddenInNewPicture(effect_ && effect_->endsAtSwap() ? &effectLayer_ : nullptr);
    const int interval = engine_.settings ? engine_.settings->transitionDrawInterval() : 5;
    const bool started = transition_->begin(
        old ? &old->animations() : nullptr, record_.transitionMethod, record_.transitionParam,
        interval, engine_.random, [this] { (void)transitionPass(true); });
    // Only after begin(), which takes the old animations into the old picture. It is done even if
    // no transition started, because the old composition is replaced either way.
    if (old) old->releaseAnimations();
    if (!started) return false;
    // After a stage shown at once, or where the game cannot wait, the new
    // picture shows in this same pass.
    if (atOnce || !host_.beginTransitionWait()) {
        transition_->finish();
        return false;
    }
    if (engine_.clock) engine_.clock->resetStopwatch(Stopwatch::Transition);
    // Set only when the swap is left to transitionPass(). On the paths that return false,
    // rebuildStage() shows the stage itself, and a flag left set would flip the buffers a second
    // time.
    transitionSwapPending_ = true;
    if (effect_) effect_->stageChanged(true);
    if (engine_.trace)
        engine_.trace->event("stage", {"transition", std::to_string(record_.transitionMethod),
                                       std::to_string(record_.transitionParam)});
    return true;
}

bool Stage::transitionPass(bool finishNow) {
    const std::uint32_t clock = engine_.clock ? engine_.clock->stopwatch(Stopwatch::Transition) : 0;
    const std::uint32_t now = engine_.clock ? engine_.clock->now() : 0;
    // True means the transition goes on. The swap below is reached once the transition is over, or
    // directly if it was no longer running.
    if (transition_->running() && transition_->pass(clock, now, finishNow)) return true;
    if (transitionSwapPending_) {
        // Cleared before showing, so that a call coming back here through the host cannot swap
        // again.
        transitionSwapPending_ = false;
        showBuiltStage();
        if (engine_.trace) engine_.trace->event("stage", {"transition-end"});
    }
    return false;
}

void Stage::swapStage() {
    // An effect marked by "end" goes before the flip. Its layer was kept out of the new picture
    // during the transition, and the next line lifts that.
    if (effect_ && effect_->endsAtSwap()) effect_.reset();
    transition_->setHiddenInNewPicture(nullptr);
    host_.removeEndingEffect();
    if (building_) {
        // building_ is emptied only after this reset, so an effect that asks for the newest
        // composition in between gets the new one.
        current_.reset();
        current_ = std::move(building_);
    }
    buffers_->flip();
    using Pair = StageBuffers::Pair;
    // Both buffers of both foreground pairs are invalidated, four layers in all, because the flip
    // hides one of each pair and shows the other.
    for (Pair pair : {Pair::ForegroundA, Pair::ForegroundB})
        for (int buffer = 0; buffer < 2; ++buffer)
            layers_.Invalidate(buffers_->layer(pair, buffer));
    layers_.Invalidate(buffers_->frontLayer(Pair::Main));
    // false tells the effect that the new stage is in place; startTransition() passes true while
    // the change is still under way.
    if (effect_) effect_->stageChanged(false);
    host_.stageChanged();
    if (pendingFrame_ != currentFrame_) {
        currentFrame_ = pendingFrame_;
        putFrame(frameLayers_[0], currentFrame_.get());
    }
}

void Stage::resetStageFilters() {
    host_.markShownMessageRead();
    // Past this point the whole stage is emptied, which happens only if the system variable "Wind"
    // existed when the Stage was constructed. The filters and colours are cleared before
    // setStage(), because its rebuild reads them.
    if (!options_.standXIsLeftEdge) return;
    setOverlay("", "", "");
    setScreen("", "", "");
    setHsvFilter(0, 0, 0, 0, 0, 0);
    setStage("", 0, 0, "", 0, 0, Stands{});
    host_.clearMessageWindow();
    host_.returnToRunning();
}

void Stage::restore(const SaveStateRecord& saved) {
    // Whatever was changing completes first; the saved stage replaces it.
    (void)transitionPass(true);
    setTransition(saved.transitionMethod, saved.transitionRule, saved.transitionParam);
    setHsvFilter(saved.bgH, saved.bgS, saved.bgV, saved.stH, saved.stS, saved.stV);
    setOverlay(saved.overlayFg, saved.overlayBg, saved.overlaySt);
    setScreen(saved.screenFg, saved.screenBg, saved.screenSt);
    setFrame(saved.frameName, FrameChange::Immediate);
    // The effect is restored before the rebuild, which asks it for the first stand's position.
    setEffect(saved.effectMethod, saved.effectFile, saved.effectCount, saved.effectSpeed,
              saved.effectParam);
    rotations_->stop();
    host_.stopRotations();
    camera_->stop();
    host_.endCamera();
    // The record is filled directly instead of through setStage(), which would clear the saved
    // rotations and might keep an effect's foreground position over the saved one.
    fgX_ = saved.fgX;
    fgY_ = saved.fgY;
    bgX_ = saved.bgX;
    bgY_ = saved.bgY;
    record_.setStage(saved.fgName, fgX_, fgY_, saved.bgName, bgX_, bgY_, saved.stands);
    record_.setFrame(saved.frameName);
    record_.setBgRotation(saved.bgRotation);
    record_.setFgRotation(saved.fgRotation);
    rebuildStage(StageShow::Restore);
}

void Stage::setEffect(std::string_view name, std::string_view file, int count, int speed,
                      int param) {
    const std::string nameText(name), fileText(file);
    // The record holds the last accepted request, so an identical one is ignored unless the
    // running effect wants to be created anew. SwayScrollEffect, for example, asks for that
    // through recreateOnRepeat().
    const bool repeat = record_.effectMethod == name && record_.effectFile == file &&
                        record_.effectCount == count && record_.effectSpeed == speed &&
                        record_.effectParam == param;
    if (repeat && (!effect_ || !effect_->recreateOnRepeat() || effect_->keepsOnRepeat())) return;

    if (effect_) {
        if (name.empty()) {
            effect_.reset();
            record_.setEffect({}, {}, -1, -1, -1);
            return;
        }
        // The effect itself runs on, until its fade is over or until the next swap. The record is
        // cleared already, so a game saved in between does not bring it back.
        if (name == "fadeout" || name == "end") {
            if (name == "fadeout")
                effect_->requestFadeOut();
            else
                effect_->setEndsAtSwap();
            record_.setEffect({}, {}, -1, -1, -1);
            return;
        }
        // The particle effects take a new count without starting over.
        const EffectParameters& running = effect_->parameters();
        // A change of count from 50 to 80 is passed to the running effect if the file is the same
        // and the speed has the same magnitude; 3 and -3 count as equal. If setTargetCount()
        // refuses, the effect is created anew below.
        if (retunesCount(name) && effect_->name() == name && running.file == file &&
            std::abs(running.speed) == std::abs(speed) && running.count != count &&
            effect_->setTargetCount(count)) {
            record_.setEffect(nameText, fileText, count, speed, param);
            return;
        }
    }

    EffectContext context;
    context.layers = &layers_;
    context.pictures = source_;
    context.bgCache = &bgCache_;
    context.settings = engine_.settings;
    context.random = engine_.random;
    context.seenPictures = engine_.seenPictures;
    context.sound = engine_.sound;
    // A composition being built comes before the one on show, so an effect works on the coming
    // stage during a change. This lambda and moveForeground capture this, so the effect must not
    // outlive the Stage.
    context.newestComposition = [this] { return building_ ? building_.get() : current_.get(); };
    context.stCache = &stCache_;
    context.standXIsLeftEdge = options_.standXIsLeftEdge;
    context.gameVariables = engine_.gameVariables;
    context.systemVariables = engine_.systemVariables;
    context.moveForeground = [this](int part, int x, int y) { moveForegroundPart(part, x, y); };
    EffectChoice choice =
        makeEffect(context, {nameText, fileText, count, speed, param},
                   host_.skipping() ? EffectSkipping::Yes : EffectSkipping::No);
    if (!choice.known) {
        record_.setEffect({}, {}, -1, -1, -1);
        return;
    }
    // The new effect has been made while the old one still existed; the old one goes before the
    // new one is attached to the same layer.
    effect_.reset();
    if (!choice.effect) {
        record_.setEffect({}, {}, -1, -1, -1);
        return;
    }
    effect_ = std::move(choice.effect);
    effect_->attach(effectLayer_);
    record_.setEffect(nameText, fileText, count, speed, param);
}

void Stage::updateEffect() {
    if (!effect_) return;
    // With screen effects switched off the effect is kept but not advanced, so it can go on when
    // they are switched on again.
    if (engine_.settings && !engine_.settings->screenEffect()) return;
    effect_->update(engine_.clock ? engine_.clock->now() : 0);
    if (effect_->isFinished()) effect_.reset();
}

void Stage::releasePictureCaches() {
    bgCache_.clear();
    stCache_.clear();
    preparedBg_ = {};
    host_.cachesReleased();
}

void Stage::updateAnimations() {
    if (engine_.settings && !engine_.settings->animation()) return;
    if (!current_ || !host_.animating()) return;
    current_->updateAnimations(engine_.clock ? engine_.clock->now() : 0, host_.voiceLevel(),
                               host_.speaker());
}

void Stage::preload(std::string_view fgName, std::string_view bgName, const Stands& stands) {
    if (!bgName.empty()) (void)bgCache_.getOrLoad(bgName, AlphaMode::Strip);
    std::string_view fg = fgName;
    // Foreground parts are joined by "+" and taken from the end: "a+b+c" loads c, then b, then a.
    // They share the background cache but keep their alpha channel, which the background's load
    // strips.
    while (!fg.empty()) {
        const auto plus = fg.rfind('+');
        const std::string_view part = plus == std::string_view::npos ? fg : fg.substr(plus + 1);
        if (!part.empty()) (void)bgCache_.getOrLoad(part, AlphaMode::Keep);
        fg = plus == std::string_view::npos ? std::string_view() : fg.substr(0, plus);
    }
    for (const StageStand& stand : stands)
        if (!stand.name.empty())
            (void)stCache_.getOrLoad(StandName::parse(stand.name).file, AlphaMode::Keep);
}

void Stage::updateCamera() {
    // The camera moves first, so if a shake ends in this pass the rotations go on in the same
    // pass. While it shakes they stand still.
    camera_->advance();
    if (!camera_->shaking()) rotations_->advance();
}

// Gives the ticks until something here has to move again. The conditions must match those of
// updateAnimations() and updateEffect(): a rest too long delays a step, and one too short wakes
// the caller for nothing.
RestTicks Stage::restTicks(std::uint32_t now) const {
    const bool moving = transition_->running() || camera_->running() ||
                        rotations_->running(RotationTarget::Background) ||
                        rotations_->running(RotationTarget::Foreground);
    if (moving) return 1;
    RestTicks rest = kRestUntilInput;
    // The animations move only when updateAnimations() would move them.
    const bool animationsOn = !engine_.settings || engine_.settings->animation();
    if (current_ && animationsOn && host_.animating())
        rest = current_->animations().restTicks(now, host_.voiceLevel().active);
    if (effect_ && (!engine_.settings || engine_.settings->screenEffect()))
        rest = std::min(rest, effect_->restTicks(now));
    return rest;
}

void Stage::moveBackground(int x, int y, BackgroundRedraw redraw) {
    if (redraw == BackgroundRedraw::WhenMoved && x == bgX_ && y == bgY_) return;
    bgX_ = x;
    bgY_ = y;
    if (!current_) return;
    current_->scrollBackground(x, y);
    mainLayerChanged();
}

void Stage::moveForeground(int x, int y) {
    // No main layer is invalidated for this move, because the foreground has layers of its own.
    if (x == fgX_ && y == fgY_) return;
    fgX_ = x;
    fgY_ = y;
    if (current_) current_->scrollForeground(x, y);
}

void Stage::moveForegroundPart(int part, int x, int y) {
    if (part == 0) {
        moveForeground(x, y);
        return;
    }
    // The second part has no live position of its own: its window on the
    // shown composition is copied again, its animations moving with it.
    if (current_) current_->scrollForeground(x, y, 1);
}

void Stage::movePanorama(int x, int y) {
    if (!current_) {
        bgX_ = x;
        bgY_ = y;
        return;
    }
    current_->scrollBackgroundWrapped(x, y);
    // The composition wraps the position, so its window is read back instead of storing x and y.
    // Nothing is invalidated if the window ends up where it was.
    if (current_->bgWindowX() == bgX_ && current_->bgWindowY() == bgY_) return;
    bgX_ = current_->bgWindowX();
    bgY_ = current_->bgWindowY();
    mainLayerChanged();
}

void Stage::mainLayerChanged() {
    // The composition on show drew into what was the back surface; since the flip that is the
    // front one, so the front layer is the one to refresh.
    layers_.Invalidate(buffers_->frontLayer(StageBuffers::Pair::Main));
}

void Stage::stopLipSync() {
    if (current_) current_->animations().closeMouths();
}

bool Stage::anySequenceRunning() const {
    return current_ && current_->animations().anySequenceRunning();
}

void Stage::traceStage(const StageComposition& composition) const {
    Trace* trace = engine_.trace;
    if (!trace || !trace->enabled()) return;
    // Three fields: the background, the foreground, and the placed stands
    // separated by blanks (script names never hold a blank).
    std::string stands;
    // The list comes from the composition, not from the record, so stands left out while skipping
    // are not traced as placed.
    for (const std::string& name : composition.placedStands()) {
        if (!stands.empty()) stands += ' ';
        stands += sjis::toUtf8(name);
    }
    trace->event("stage",
                 {sjis::toUtf8(composition.bgName()), sjis::toUtf8(record_.fgName), stands});
}

} // namespace quilla
