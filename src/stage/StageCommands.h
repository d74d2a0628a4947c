#pragma once

#include "save/SaveStateRecord.h"
#include "script/Command.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quilla {

class CommandSet;
class Stage;

// How the stage commands reach the game's stage (none before the game has
// set up).
class StageAccess {
  public:
    virtual ~StageAccess() = default;
    virtual Stage* stage() = 0;
};

// The arguments of `.stage`: FG [fgx fgy] BG bgx bgy {ST pos[,offs]}.
struct StageArguments {
    std::string fg;
    int fgX = 0, fgY = 0;
    std::string bg;
    int bgX = 0, bgY = 0;
    std::array<StageStand, SaveStateRecord::kStandSlots> stands;

    // Fewer than four arguments give the empty stage.
    static StageArguments parse(const std::vector<std::string>& arguments);
};

// The three names of `.overlay` and `.screen`: FG BG ST, or BG ST (no FG), or
// none at all.
struct FilterArguments {
    std::string fg, bg, st;
    static FilterArguments parse(const std::vector<std::string>& arguments);
};

// The arguments of `.effect`: NAME [FILE COUNT SPEED PARAM]. Missing texts
// are empty; missing numbers, or ones that are not integers, are -1.
struct EffectArguments {
    std::string name, file;
    int count = -1, speed = -1, param = -1;
    static EffectArguments parse(const std::vector<std::string>& arguments);
};

// The six values of `.HSVfilter`; none unless there are exactly six
// integers.
std::optional<std::array<int, 6>> parseHsvArguments(const std::vector<std::string>& arguments);

// Replaces the placeholders of `.stage`, `.overlay`, `.screen`, `.frame`,
// `.HSVfilter`, `.transition`, `.effect` and the camera, rotation and cut-in
// commands with the commands that carry them out on the stage `access` names. `access` must outlive every pool built from the set.
void installStageCommands(CommandSet& set, StageAccess& access);

} // namespace quilla
