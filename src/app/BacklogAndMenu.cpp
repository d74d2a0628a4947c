/*
 * Joins the backlog view and the corner menu of one play to the interpreter, stage, sounds and
 * saves they act on. Message starts, passes and pointer events come in from the game; the view and
 * the menu call back through the private host interfaces, which hand the request to GameSaves,
 * Stage, GameSound or GameRuntime. Without a message window there is no view, and the menu works
 * alone.
 */
#include "app/BacklogAndMenu.h"

#include "app/GameSaves.h"
#include "core/Engine.h"
#include "core/ReadAloud.h"
#include "core/Scene.h" // Engine.h names Scene and Overlay in inline code
#include "core/SystemParams.h"
#include "script/GameRuntime.h"
#include "script/GameSound.h"
#include "script/VariableStore.h"
#include "stage/Stage.h"
#include "stage/StageGame.h"
#include "text/GameText.h"
#include "text/TextPictures.h"
#include "util/ShiftJis.h"

#include <array>
#include <utility>

namespace quilla {

BacklogAndMenu::BacklogAndMenu(Engine& engine, GameRuntime& runtime, StageGame& stage,
                               GameSound& sound, GameText* text, GameSaves& saves)
    : engine_(engine), runtime_(runtime), stage_(stage), sound_(sound), text_(text),
      saves_(saves) {
    // Made first, since the view and the menu below are handed the raw pointer.
    pictures_ = std::make_unique<ArchiveTextPictures>(engine.archives, engine.keys,
                                                      engine.decodedPictures);
    if (text_) {
        BacklogView::Services services;
        services.text = text_;
        services.layers = engine.layers;
        services.pictures = pictures_.get();
        services.settings = engine.settings;
        services.clock = engine.clock;
        services.trace = engine.trace;
        view_ = std::make_unique<BacklogView>(services, static_cast<BacklogWorld&>(*this));
        // Every message is recorded once its whole text has been shown.
        text_->setCompletionListener([this] { view_->recordMessage(0); });
        // Is handed the view by reference, so it is made after the view and destroyed before it.
        return_ = std::make_unique<BacklogReturn>(engine, *view_,
                                                  static_cast<BacklogReturnWorld&>(*this));
    }
    GameMenu::Services services;
    services.layers = engine.layers;
    services.pictures = pictures_.get();
    services.sound = engine.sound;
    services.settings = engine.settings;
    services.clock = engine.clock;
    services.gameVariables = engine.gameVariables;
    services.trace = engine.trace;
    menu_ = std::make_unique<GameMenu>(services, static_cast<GameMenuHost&>(*this));
    menu_->build();
}

BacklogAndMenu::~BacklogAndMenu() {
    // The listener captures this object and uses view_, and the text is not owned here, so the
    // listener is taken off before the view goes. The rest goes in the reverse order of its
    // making.
    if (text_) text_->setCompletionListener(nullptr);
    menu_.reset();
    return_.reset();
    view_.reset();
}

void BacklogAndMenu::messageStarts(int id, std::string_view voice, std::string_view name,
                                   std::string_view text) {
    if (!view_) return;
    view_->messageStarts(id, voice, name, text);
    // Taken anew for each message. messageMoment() shares ownership, so an entry can keep its
    // moment after the next message has replaced it here.
    moment_ = saves_.moment();
}

void BacklogAndMenu::eachPass(bool overlayOpen) {
    if (!overlayOpen) {
        const RunState state = runtime_.state();
        menu_->setAllowed(state == RunState::PageEndWait || state == RunState::ChoiceWait ||
                              state == RunState::MessageEndWait,
                          false);
    }
    menu_->update();
    tellShownEntry();
}

void BacklogAndMenu::tellShownEntry() {
    const bool open = view_ && view_->isOpen();
    // The pair (-1, -1) stands for a closed view, so reopening on the same message counts as a
    // change and is told again: (5, 0), (-1, -1), (5, 0).
    const std::pair<int, int> now =
        open ? std::pair(view_->currentEntry(), view_->currentMessage()) : std::pair(-1, -1);
    // The exchange comes first, so shownEntry_ stays current even when there is no reading aloud
    // to tell.
    if (std::exchange(shownEntry_, now) == now || !open || !engine_.readAloud) return;
    if (const BacklogEntry* entry = view_->backlog().get(now.first)) {
        const BacklogMessage& message = entry->message(now.second);
        engine_.readAloud->backlogShown(message.name, message.text);
    }
}

bool BacklogAndMenu::menuPointer(int x, int y, bool pressed) {
    const bool consumed = menu_->pointer(x, y, pressed);
    // Runs after the menu has handled the pointer, so the hover states are the new ones, whether
    // or not the event was consumed.
    tellPointedItem();
    return consumed;
}

void BacklogAndMenu::tellPointedItem() {
    // The first hovered item wins; -1 means none.
    int now = -1;
    for (int i = 0; i < GameMenu::kItems && now < 0; ++i)
        if (menu_->item(i).hovered()) now = i;
    const int before = std::exchange(pointedItem_, now);
    if (now == before || !engine_.readAloud) return;
    // Leaving is told before arriving: from item 2 to item 3 gives pointedAway for 2, then pointed
    // for 3. Moving off the menu gives only pointedAway.
    if (before >= 0) engine_.readAloud->pointedAway(menu_.get(), before);
    if (now < 0) return;
    // The items' words are in their pictures; item 0 plays as "playMode" says.
    static constexpr std::array<const char*, GameMenu::kItems> kWords{
        "", "クイックセーブ", "システム設定", "ロード", "セーブ"};
    const bool autoPlay = engine_.settings && engine_.settings->playMode();
    const char* words = now > 0    ? kWords[static_cast<std::size_t>(now)]
                        : autoPlay ? "オートプレイ"
                                   : "スキップ";
    engine_.readAloud->pointed(menu_.get(), now, sjis::fromUtf8(words));
}

// --- what the backlog view asks ----------------------------------------------------

SaveStateRecord BacklogAndMenu::messageRecord() {
    return saves_.snapshot();
}

SaveStateRecord BacklogAndMenu::liveRecord() {
    return saves_.liveRecord();
}

void BacklogAndMenu::applyStage(const SaveStateRecord& record) {
    if (Stage* stage = stage_.stage()) stage->restore(record);
}

void BacklogAndMenu::applySounds(const SaveStateRecord& record) {
    // The same fields that GameSaves::resume() puts back. The voice is not among them and has its
    // own calls below.
    SoundRecord sounds;
    sounds.music = record.bgmName;
    sounds.musicVolume = record.bgmVolume;
    sounds.effects = {record.se1Name, record.se2Name};
    sound_.apply(sounds);
}

bool BacklogAndMenu::playVoice(std::string_view voice) {
    return sound_.playVoice(voice);
}

void BacklogAndMenu::stopVoice() {
    sound_.stopVoice();
}

bool BacklogAndMenu::voicePlaying() {
    return sound_.voicePlaying();
}

void BacklogAndMenu::hideCutins() {
    Stage* stage = stage_.stage();
    if (!stage) return;
    // Empty when no cut-in was shown, and then showCutins() presents nothing.
    hiddenCutin_ = stage->cutins().shown();
    stage->cutins().present({});
}

void BacklogAndMenu::showCutins() {
    Stage* stage = stage_.stage();
    if (stage && !hiddenCutin_.empty()) stage->cutins().present(hiddenCutin_);
    hiddenCutin_.clear();
}

bool BacklogAndMenu::returnTo(const BacklogMoment& moment) {
    // On failure the hidden cut-in stays remembered, so showCutins() can still bring it back.
    if (!saves_.returnTo(moment)) return false;
    // The cut-in hidden under the view belongs to the moment left: it stays
    // hidden.
    hiddenCutin_.clear();
    return true;
}

// --- what the game menu asks -------------------------------------------------------

void BacklogAndMenu::menuOpening() {
    // Takes back a finish request such as cornerTouched() makes.
    runtime_.setFinishRequested(false);
    (void)runtime_.StopPlayMode();
}

void BacklogAndMenu::cornerTouched() {
    // While the backlog is shown, a touch neither requests a finish nor stops the play mode.
    if (runtime_.backlogShown()) return;
    runtime_.setFinishRequested(true);
    (void)runtime_.StopPlayMode();
}

void BacklogAndMenu::perform(int command) {
    using Command = GameRuntime::SystemCommand;
    // Checked before the cast, so only 0 to 4 reach the interpreter; other numbers are dropped
    // silently.
    if (command < 0 || command > 4) return;
    runtime_.RunSystemCommand(static_cast<Command>(command));
}

} // namespace quilla
