#pragma once

#include <filesystem>
#include <string>

namespace quilla {

// Where a game's player files (settings, saves, screenshots, the report,
// system.dat) live. Beside the game in "save/" when the game's folder can be
// written; otherwise, for a game kept read-only (a system-wide install, a
// mounted disc image), in the user's data folder under the game's id.

// The start-up probe of a save directory: an existing one takes a file
// "test.tst" with 4 bytes and gives it up again; a missing one is created.
// A folder whose permission bits let nobody write it counts as read-only
// even for a user whose privileges would let the write through, so a game
// marked read-only is never written into.
[[nodiscard]] bool probeSaveDirectory(const std::filesystem::path& dir);

// The game's id: its folder's name, a dash and 8 hex digits of a hash of its
// absolute path, so that two games in folders of the same name keep
// separate saves ("demo-1f3a09c2").
std::string gameId(const std::filesystem::path& gameDirectory);

// The user's data folder: $XDG_DATA_HOME when it is set to an absolute
// path, else $HOME/.local/share (the home directory of the account when HOME
// is unset). Empty when neither can be found.
std::filesystem::path userDataHome();

// The save directory of a read-only game: userDataHome()/quilla/<id>/save;
// empty when there is no data folder.
std::filesystem::path dataHomeSaveDirectory(const std::filesystem::path& gameDirectory);

// The save directory a game uses when none is named: "save/" beside the game
// when it passes the probe, else the one in the user's data folder when that
// passes it. When neither does, the one beside the game, so that the start-up
// check reports it. Probing creates the directory it chooses.
std::filesystem::path chooseSaveDirectory(const std::filesystem::path& gameDirectory);

} // namespace quilla
