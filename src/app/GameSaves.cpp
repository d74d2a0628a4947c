/*
 * Turns the running game into a save record and back. liveRecord() gathers the state,
 * takeSnapshot() freezes it, and save() writes the frozen record, or a live one if there is none,
 * with the variables and the backlog. load() reads a file in that same order and hands over to
 * resume(), which puts the state back; moment() and returnTo() do the same in memory for the
 * backlog.
 */
#include "app/GameSaves.h"

#include "app/PlayModeBadge.h"

#include "core/Engine.h"
#include "core/SystemParams.h"
#include "core/SceneManager.h"
#include "media/display/DisplayDevice.h"
#include "menus/SaveLoadScreen.h"
#include "save/SaveFile.h"
#include "script/GameRuntime.h"
#include "script/GameSound.h"
#include "script/ScriptPool.h"
#include "script/SeenPictureRegistry.h"
#include "script/VariableStore.h"
#include "stage/Stage.h"
#include "stage/StageGame.h"
#include "text/Backlog.h"
#include "text/GameText.h"
#include "text/MessageWindow.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

namespace quilla {

namespace {

// The comments of the saves the game makes by itself.
const std::string& quickSaveComment() {
    // Converted once, on the first call; the reference stays valid for later callers.
    static const std::string text = sjis::fromUtf8("クイックセーブ");
    return text;
}
const std::string& autoSaveComment() {
    static const std::string text = sjis::fromUtf8("オートセーブ");
    return text;
}

} // namespace

// The text may be null, as in a play without a message window, so each use of it here is checked.
GameSaves::GameSaves(Engine& engine, GameRuntime& runtime, StageGame& stage, GameSound& sound,
                     GameText* text)
    : engine_(engine), runtime_(runtime), stage_(stage), sound_(sound), text_(text) {}

SaveStateRecord GameSaves::liveRecord() const {
    SaveStateRecord record = stage_.record();
    // Without a pool the record's script name is left as the stage's record had it.
    if (const ScriptPool* pool = runtime_.pool()) record.setScript(pool->scriptName());
    // The command being carried out (or waited on) is the one before the
    // next to run.
    record.setPointer(runtime_.currentIndex() - 1);
    record.setId(runtime_.currentMessage());
    if (text_) record.setPanel(text_->window().mode(), text_->window().panelName());
    const SoundRecord& sounds = sound_.record();
    record.setBgm(sounds.music);
    record.setBgmVolume(sounds.musicVolume);
    record.setSe1(sounds.effects[0]);
    record.setSe2(sounds.effects[1]);
    // Extras that came with the last resumed record go into each new one, so loading and saving
    // again does not lose them.
    record.extras = carriedExtras_;
    return record;
}

void GameSaves::takeSnapshot() {
    snapshot_ = liveRecord();
}

std::string GameSaves::body(const SaveStateRecord& record, int backlogLimit) {
    VariableStore& game = runtime_.gameVariables();
    // The record's long form is put among the game variables so that one section holds both. The
    // store is changed for a moment, and the erase below must follow before anything else reads
    // it.
    for (const auto& [name, value] : record.longForm())
        game.Set(name, value);
    std::string text;
    game.WriteSection(text);
    // The record lives in the variables only while the save is written.
    game.EraseWithPrefix("!");
    // The backlog block comes right after the variables, where load() expects it. Without a
    // backlog an empty one is written, so the block is there in either case.
    if (backlog_)
        backlog_->writeBlock(text, backlogLimit);
    else
        Backlog().writeBlock(text, -1);
    return text;
}

bool GameSaves::save(const Scene::SaveRequest& request) {
    // The record is the snapshot's, while the route and the variables are read as they are now.
    const SaveStateRecord record = snapshot_ ? *snapshot_ : liveRecord();
    SaveHeader header;
    header.comment = request.comment;
    header.route = runtime_.gameVariables().GetInt("route").value_or(0);
    const std::string text = body(record, request.backlogLimit);
    const bool written =
        writeSave(request.file, request.thumbnailFile, header, text, request.thumbnail);
    // A save that failed is tried again at the next message, not a whole
    // cycle later.
    if (written) runtime_.ResetAutoSaveCount();
    // Saved along with each attempt, even a failed one; its result does not change what this
    // method returns.
    if (engine_.seenPictures) (void)engine_.seenPictures->Save();
    if (engine_.trace) {
        const std::string name = std::filesystem::path(request.file).filename().string();
        if (written)
            engine_.trace->event("save", {name});
        else
            engine_.trace->error("cannot save " + name);
    }
    return written;
}

bool GameSaves::saveSlot(int slot, std::string_view comment, int backlogLimit) {
    Scene::SaveRequest request;
    request.file = saveFilePath(engine_.saveDirectory, slot).string();
    request.thumbnailFile = thumbnailPath(engine_.saveDirectory, slot).string();
    request.comment = std::string(comment);
    request.backlogLimit = backlogLimit;
    // Declared outside the block below because the request keeps a pointer to it until save() has
    // returned.
    Surface thumbnail;
    {
        // Lives only for this block, so the badge is left out just while the screen is copied.
        // Without a display or a thumbnail the save is still written.
        const PlayModeBadge::LeftOut leftOut(engine_.playModeBadge, engine_.display);
        if (engine_.display && makeThumbnail(engine_.display->screen(), thumbnail))
            request.thumbnail = &thumbnail;
    }
    return save(request);
}

bool GameSaves::quickSave(int number) {
    return saveSlot(number, quickSaveComment(), -1);
}

bool GameSaves::autoSave() {
    // Slot 0 is the automatic save's; its backlog limit comes from the settings.
    return saveSlot(0, autoSaveComment(), runtime_.settings().autoSaveBacklogLimit());
}

bool GameSaves::load(const std::string& file) {
    // Everything is read and the script loaded before the game changes, so
    // a save that cannot be used leaves the game as it was.
    SaveFileReader reader;
    if (!reader.open(file)) {
        if (engine_.trace) engine_.trace->error("cannot load " + file);
        return false;
    }
    VariableStore loaded(VariableScope::Game);
    // Read into a store of its own, without notifications, so the game's variables are untouched
    // if the section turns out damaged. The reader is asked too, for a read error the section did
    // not report.
    if (!loaded.ReadSection([&reader] { return reader.nextLine(); }, Notify::No) ||
        reader.failed()) {
        if (engine_.trace) engine_.trace->error("damaged save " + file);
        return false;
    }
    const SaveStateRecord record = SaveStateRecord::fromLongForm(
        [&loaded](std::string_view name) { return loaded.Get(name); });
    // The record has been taken out by now; its entries must not reach the game's variables
    // through resume().
    loaded.EraseWithPrefix("!");
    // A save without a usable backlog block still loads, with an empty
    // backlog.
    Backlog history;
    if (!history.readBlock([&reader] { return reader.nextLine(); },
                           {record.scriptFile, record.scriptPointer}) &&
        engine_.trace)
        engine_.trace->error("no backlog in " + std::filesystem::path(file).filename().string());
    // The last step that can fail. From here on the game is changed and the load succeeds.
    if (!runtime_.ResumeSaved(record.scriptFile, record.scriptPointer, record.scriptId)) {
        if (engine_.trace) engine_.trace->error("cannot load the script of " + file);
        return false;
    }
    resume(loaded, record);
    if (backlog_) *backlog_ = std::move(history);
    if (engine_.trace)
        engine_.trace->event("load", {std::filesystem::path(file).filename().string()});
    return true;
}

std::shared_ptr<const BacklogMoment> GameSaves::moment() const {
    std::string variables;
    // The record travels beside this text and not inside it, so returnTo() has no "!" entries to
    // erase.
    runtime_.gameVariables().WriteSection(variables);
    return BacklogMoment::make(snapshot(), std::move(variables));
}

bool GameSaves::returnTo(const BacklogMoment& moment) {
    VariableStore loaded(VariableScope::Game);
    std::size_t at = 0;
    const std::string& text = moment.variables;
    // Hands out the text line by line, as a file reader would. For "a\nb" it gives "a" (at becomes
    // 2), "b" (at becomes 4, past the size of 3) and then nothing; a final line break adds no
    // empty line.
    const auto nextLine = [&]() -> std::optional<std::string> {
        if (at >= text.size()) return std::nullopt;
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        at = end + 1;
        return line;
    };
    const SaveStateRecord& record = moment.record;
    // Both steps come before resume(), and a failure skips it. The backlog itself is not replaced
    // here, unlike in load().
    if (!loaded.ReadSection(nextLine, Notify::No) ||
        !runtime_.ResumeSaved(record.scriptFile, record.scriptPointer, record.scriptId))
        return false;
    resume(loaded, record);
    return true;
}

void GameSaves::resume(const VariableStore& loaded, const SaveStateRecord& record) {
    // A panel change still fading completes before the saved panel comes.
    if (text_) text_->commitPanel();

    sound_.stopVoice();
    VariableStore& game = runtime_.gameVariables();
    // "Game" outlives the clearing, but a value of that name among the loaded variables is set
    // later and wins.
    const auto keep = game.Get("Game");
    game.Clear();
    if (keep) game.Set("Game", *keep);
    // Notifies this time, so whatever follows the variables learns the loaded values.
    for (const auto& [name, value] : loaded.entries())
        game.Set(name, value, Notify::Yes);

    if (text_) {
        // Choices and message text of the moment left behind must not stay on the restored screen.
        text_->choices().remove();
        text_->setPanel(record.panelMode, -1, record.panelFile, PanelChange::Immediate);
        text_->window().clearBoth();
    }
    if (Stage* stage = stage_.stage()) stage->restore(record);
    SoundRecord sounds;
    sounds.music = record.bgmName;
    sounds.musicVolume = record.bgmVolume;
    sounds.effects = {record.se1Name, record.se2Name};
    sound_.apply(sounds, GameSound::MusicClock::Reset);
    // Until the next snapshot, a save made now writes the very record that was resumed.
    snapshot_ = record;
    carriedExtras_ = record.extras;
}

void GameSaves::openScreen(SaveScreen screen) {
    // One overlay at a time: a request while another is open is dropped.
    if (!engine_.scenes || engine_.scenes->overlay()) return;
    const SaveLoadMode mode = screen == SaveScreen::Save ? SaveLoadMode::Save : SaveLoadMode::Load;
    (void)engine_.scenes->openOverlay(std::make_unique<SaveLoadScreen>(engine_, mode));
}

} // namespace quilla
