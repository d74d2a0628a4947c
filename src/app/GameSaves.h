#pragma once

#include "core/Scene.h"
#include "save/SaveStateRecord.h"
#include "script/GameHooks.h"
#include "text/BacklogMoment.h"

#include <memory>
#include <optional>
#include <string>

namespace quilla {

struct Engine;
class GameRuntime;
class Backlog;
class GameSound;
class GameText;
class StageGame;
class VariableStore;

// Saved games of one play: the snapshot of the presentation taken as each
// message starts, writing a save (the variables with the record's long form,
// the backlog block, the thumbnail), loading one back (script,
// variables, then the presentation re-applied), quick saves and the
// automatic save, and opening the save/load screen.
class GameSaves {
  public:
    GameSaves(Engine& engine, GameRuntime& runtime, StageGame& stage, GameSound& sound,
              GameText* text);

    // A message starts: the state saved from now until the next message.
    void takeSnapshot();
    // The current presentation as a record (script position, panel, stage,
    // sounds).
    SaveStateRecord liveRecord() const;
    // The state of the moment the current message started (the live record
    // before any message).
    SaveStateRecord snapshot() const { return snapshot_ ? *snapshot_ : liveRecord(); }
    // The history written into saves and replaced by loads; none writes an
    // empty block.
    void setBacklog(Backlog* backlog) { backlog_ = backlog; }

    [[nodiscard]] bool save(const Scene::SaveRequest& request);
    [[nodiscard]] bool load(const std::string& file);
    // The game as the current message started (its snapshot and the game
    // variables), kept by the backlog for going back to it.
    std::shared_ptr<const BacklogMoment> moment() const;
    // Puts the game back as it stood at `moment`, as loading a save made
    // then would, except that the backlog is left to the caller. False,
    // with nothing changed, when its script cannot be loaded.
    [[nodiscard]] bool returnTo(const BacklogMoment& moment);
    // Into quick-save slot `number` (1 to 9) or the automatic slot 0, with
    // their fixed comments and a thumbnail of the screen.
    [[nodiscard]] bool quickSave(int number);
    [[nodiscard]] bool autoSave();
    void openScreen(SaveScreen screen);

  private:
    [[nodiscard]] bool saveSlot(int slot, std::string_view comment, int backlogLimit);
    std::string body(const SaveStateRecord& record, int backlogLimit);
    // The loaded variables and presentation take over from the game's own,
    // once its script stands at the resume point.
    void resume(const VariableStore& loaded, const SaveStateRecord& record);

    Engine& engine_;
    GameRuntime& runtime_;
    StageGame& stage_;
    GameSound& sound_;
    GameText* text_;
    std::optional<SaveStateRecord> snapshot_;
    // The extra list of the loaded game: no command sets it, so it travels
    // from the save that was loaded into every save made after it.
    std::vector<std::pair<int, std::string>> carriedExtras_;
    Backlog* backlog_ = nullptr;
};

} // namespace quilla
