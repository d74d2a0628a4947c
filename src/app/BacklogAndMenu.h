#pragma once

#include "text/BacklogReturn.h"
#include "text/BacklogView.h"
#include "text/GameMenu.h"

#include <memory>
#include <optional>
#include <utility>

namespace quilla {

struct Engine;
class GameRuntime;
class GameSaves;
class GameSound;
class GameText;
class StageGame;
class TextPictures;

// The backlog view and the corner game menu of one play, wired to the rest
// of the game: the records of the saves, the stage and the sounds they put
// back, going back to an entry's moment through the saves, and the
// interpreter whose commands the menu carries out. Part of the program's
// assembly of a play (GameWorld).
class BacklogAndMenu final : private BacklogWorld,
                             private BacklogReturnWorld,
                             private GameMenuHost {
  public:
    BacklogAndMenu(Engine& engine, GameRuntime& runtime, StageGame& stage, GameSound& sound,
                   GameText* text, GameSaves& saves);
    ~BacklogAndMenu() override;
    BacklogAndMenu(const BacklogAndMenu&) = delete;
    BacklogAndMenu& operator=(const BacklogAndMenu&) = delete;

    // None without a message window.
    BacklogView* view() { return view_.get(); }
    Backlog* backlog() { return view_ ? &view_->backlog() : nullptr; }
    GameMenu& menu() { return *menu_; }

    // A message starts: what the backlog records of it.
    void messageStarts(int id, std::string_view voice, std::string_view name,
                       std::string_view text);
    // Once per pass: the menu may open while the game waits for the player
    // (not at all while an overlay is open, when only its animation runs).
    void eachPass(bool overlayOpen);
    bool menuPointer(int x, int y, bool pressed);

  private:
    // BacklogWorld
    SaveStateRecord messageRecord() override;
    SaveStateRecord liveRecord() override;
    std::shared_ptr<const BacklogMoment> messageMoment() override { return moment_; }
    void applyStage(const SaveStateRecord& record) override;
    void applySounds(const SaveStateRecord& record) override;
    bool playVoice(std::string_view voice) override;
    void stopVoice() override;
    bool voicePlaying() override;
    void hideCutins() override;
    void showCutins() override;
    // BacklogReturnWorld
    bool returnTo(const BacklogMoment& moment) override;
    // Tells the reading aloud which menu item the pointer is on, and which
    // message the backlog view shows, when that changes.
    void tellPointedItem();
    void tellShownEntry();
    // GameMenuHost
    void menuOpening() override;
    void cornerTouched() override;
    void perform(int command) override;

    Engine& engine_;
    GameRuntime& runtime_;
    StageGame& stage_;
    GameSound& sound_;
    GameText* text_;
    GameSaves& saves_;
    std::unique_ptr<TextPictures> pictures_;
    std::unique_ptr<BacklogView> view_;
    std::unique_ptr<BacklogReturn> return_;
    // The current message's moment, which the entry it opens keeps.
    std::shared_ptr<const BacklogMoment> moment_;
    std::unique_ptr<GameMenu> menu_;
    std::string hiddenCutin_;
    int pointedItem_ = -1;
    std::pair<int, int> shownEntry_{-1, -1}; // entry and message; -1 while closed
};

} // namespace quilla
