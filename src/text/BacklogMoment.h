#pragma once

#include "save/SaveStateRecord.h"

#include <cstddef>
#include <memory>
#include <string>

namespace quilla {

// The game as it stood when a message started, kept in memory with the
// backlog entry that message opened, so that the player can go back to it
// from the backlog view: the record a save would write at that moment and
// the game variables as a save's variables block. The system variables,
// read marks and seen pictures are the installation's and are not kept.
struct BacklogMoment {
    // The memory all kept moments of one play may hold together; the
    // oldest give theirs up first.
    static constexpr std::size_t kBudget = 8u * 1024u * 1024u;

    SaveStateRecord record;
    std::string variables;
    // Roughly the memory this moment holds (fixed at creation).
    std::size_t bytes = 0;

    static std::shared_ptr<const BacklogMoment> make(SaveStateRecord record, std::string variables);
};

} // namespace quilla
