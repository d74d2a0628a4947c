/*
 * Loads the newest quick save over the running game once the player has confirmed. findQuickLoad()
 * reports whether that is possible and which file it would take; requestQuickLoad() acts on that
 * with silence, a notice or a Yes/No question. The load itself happens in the question's callback,
 * which checks the game's state afresh.
 */
#include "app/QuickLoad.h"

#include "app/ContextMenu.h"
#include "core/AppState.h"
#include "core/Engine.h"
#include "core/Questions.h"
#include "core/SceneManager.h"
#include "menus/SaveSlots.h"
#include "save/SaveFile.h"
#include "script/GameRuntime.h"
#include "script/GameScene.h"
#include "script/VariableStore.h"
#include "util/ShiftJis.h"

namespace quilla {

namespace {

// The game a quick load would replace, when loading is possible now.
GameScene* loadableGame(Engine& engine) {
    SceneManager* scenes = engine.scenes;
    // An overlay or a scene already lined up to follow rules loading out, as the current scene is
    // then not the one to replace.
    if (!scenes || scenes->overlay() || scenes->next()) return nullptr;
    if (engine.state && engine.state->moviePlaying) return nullptr;
    auto* game = dynamic_cast<GameScene*>(scenes->current());
    GameRuntime* runtime = game ? game->runtime() : nullptr;
    if (!runtime || runtime->backlogShown()) return nullptr;
    if (runtime->gameVariables().Has("prohibitSaveLoad")) return nullptr;
    return game;
}

} // namespace

QuickLoadTarget findQuickLoad(Engine& engine) {
    QuickLoadTarget target;
    target.game = loadableGame(engine);
    // The state keeps its initial value here, and the save directory is not searched.
    if (!target.game) return target;
    target.slot = findNewestSaves(engine.saveDirectory).quick;
    // A negative slot means that no quick save was found; slot 0 counts as a valid one.
    if (target.slot < 0) {
        target.state = QuickLoadTarget::State::NoQuickSave;
        return target;
    }
    target.state = QuickLoadTarget::State::Ready;
    target.file = saveFilePath(engine.saveDirectory, target.slot);
    return target;
}

void requestQuickLoad(Engine& engine, Questions& questions,
                      const std::function<void(const std::vector<std::string>&)>& notice) {
    const QuickLoadTarget target = findQuickLoad(engine);
    if (target.state == QuickLoadTarget::State::Unavailable) return;
    if (target.state == QuickLoadTarget::State::NoQuickSave) {
        if (notice) notice({"クイックセーブがありません"});
        return;
    }
    const std::string date = saveFileDate(target.file);
    const std::string text = "最新のクイックセーブ" + (date.empty() ? "" : "（" + date + "）") +
                             "をロードしますか？\n今のプレイの続きは失われます。";
    const std::string title = engine.state ? engine.state->title : std::string();
    questions.askText(title, text, platform::MessageBoxStyle::YesNoDefaultNo, "quickload",
                      [&engine, file = target.file](Questions::Answer answer) {
                          if (answer != Questions::Answer::Yes) return;
                          // The scenes stood still while the box was open,
                          // but look again: the answer comes later.
                          GameScene* game = loadableGame(engine);
                          if (!game) return;
                          // Safe to dereference: loadableGame() returns a game only when it has a
                          // runtime.
                          GameRuntime& runtime = *game->runtime();
                          (void)runtime.StopPlayMode();
                          // The advance request is cleared only after a successful load; a failed
                          // one leaves it as it was, though the play mode has already been
                          // stopped.
                          if (game->loadFromFile(file.string())) runtime.setAdvanceRequested(false);
                      });
}

void addQuickLoadItem(MenuList& menu, bool grayed) {
    menu.addItem(kQuickLoadCommand, sjis::fromUtf8("クイックロード (&O)"), grayedIf(grayed));
}

} // namespace quilla
