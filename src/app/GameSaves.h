#pragma once

#include "core/Scene.h"
#include "save/SaveStateRecord.h"
#include "script/GameHooks.h"

#include <optional>
#include <string>

namespace quilla {

struct Engine;
class GameRuntime;
class GameSound;
class GameText;
class StageGame;

// Saved games of one play: the snapshot of the presentation taken as each
// message starts, writing a save (the variables with the record's long form,
// an empty backlog block, the thumbnail), loading one back (script,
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

    [[nodiscard]] bool save(const Scene::SaveRequest& request);
    [[nodiscard]] bool load(const std::string& file);
    // Into quick-save slot `number` (1 to 9) or the automatic slot 0, with
    // their fixed comments and a thumbnail of the screen.
    [[nodiscard]] bool quickSave(int number);
    [[nodiscard]] bool autoSave();
    void openScreen(SaveScreen screen);

  private:
    [[nodiscard]] bool saveSlot(int slot, std::string_view comment);
    std::string body(const SaveStateRecord& record);

    Engine& engine_;
    GameRuntime& runtime_;
    StageGame& stage_;
    GameSound& sound_;
    GameText* text_;
    std::optional<SaveStateRecord> snapshot_;
    // The extra list of the loaded game: no command sets it, so it travels
    // from the save that was loaded into every save made after it.
    std::vector<std::pair<int, std::string>> carriedExtras_;
};

} // namespace quilla
