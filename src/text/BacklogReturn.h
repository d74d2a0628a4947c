#pragma once

#include "text/BacklogMoment.h"

#include <memory>

namespace quilla {

struct Engine;
class BacklogView;

// What going back asks of the game: putting it back as it stood at a
// moment (script, variables, panel, stage, sounds), as a load would.
class BacklogReturnWorld {
  public:
    virtual ~BacklogReturnWorld() = default;
    // False, with nothing changed, when the moment's script cannot be
    // loaded.
    [[nodiscard]] virtual bool returnTo(const BacklogMoment& moment) = 0;
};

// Going back from the backlog view to the moment an entry's first message
// started. Asked for from the open view (R, or a pad's X), it asks the
// player in the program's question box; Yes closes the view, puts the game
// back through the world and cuts the history back to before that entry,
// whose message is then shown and recorded again. An entry whose moment is
// not kept (an older one, or one read from a save) cannot be gone back to,
// and a notice says so. Each return is traced as "backlog return N" with
// the entry's index.
class BacklogReturn {
  public:
    BacklogReturn(Engine& engine, BacklogView& view, BacklogReturnWorld& world);
    ~BacklogReturn();
    BacklogReturn(const BacklogReturn&) = delete;
    BacklogReturn& operator=(const BacklogReturn&) = delete;

    // Asks about entry `entry` of the open view.
    void ask(int entry);

  private:
    void goBack(int entry, const std::shared_ptr<const BacklogMoment>& moment);

    Engine& engine_;
    BacklogView& view_;
    BacklogReturnWorld& world_;
    // The answer comes later; one that arrives after the game is gone
    // finds this expired and does nothing.
    std::shared_ptr<BacklogReturn*> self_;
};

} // namespace quilla
