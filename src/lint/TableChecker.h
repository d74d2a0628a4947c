#pragma once

#include "lint/FindingList.h"
#include "lint/GameContent.h"

namespace quilla::lint {

// Checks the extras' table files of the system archive (gallery.txt,
// events.txt, music.txt): every row the program would skip, and every
// picture, script and track a row names that its archive lacks. A game
// without these files uses the built-in tables and gets no findings.
class TableChecker {
  public:
    TableChecker(const GameContent& game, FindingList& findings)
        : game_(game), findings_(findings) {}
    void check();

  private:
    void missing(const std::string& file, int line, ArchiveSlot slot, const std::string& name,
                 const char* what);

    const GameContent& game_;
    FindingList& findings_;
};

} // namespace quilla::lint
