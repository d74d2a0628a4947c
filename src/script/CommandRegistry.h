#pragma once

#include "script/Command.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

class GameRuntime;

// The keyword table: for every keyword, how to make its prototype. The script
// engine fills it with every keyword of the language; subsystems built later
// replace the entries of the commands they carry out (the stage its .stage,
// the message window its .message) before any script is loaded. Kind numbers
// depend on the whole table, so no keyword is ever added or removed.
class CommandSet {
  public:
    using Factory = std::function<std::unique_ptr<Command>(GameRuntime&)>;

    // Every keyword with the script engine's own command classes (commands of
    // subsystems not built yet parse their arguments and do nothing).
    static CommandSet standard();

    // Replaces the factory of a keyword already in the table. False (nothing
    // changed) for an unknown keyword.
    bool replace(std::string_view keyword, Factory factory);
    bool contains(std::string_view keyword) const;
    const std::map<std::string, Factory, std::less<>>& factories() const { return factories_; }

  private:
    void add(std::string keyword, Factory factory);

    std::map<std::string, Factory, std::less<>> factories_;
};

// The prototypes of one pool, bound to its game. Kinds are numbered 0, 1, 2,
// ... in ascending byte order of the keywords.
class CommandRegistry {
  public:
    CommandRegistry(GameRuntime& game, const CommandSet& set);

    // The prototype of a keyword, or none when it is not registered.
    const Command* find(std::string_view keyword) const;
    // The kind of a keyword, or -1.
    int kindOf(std::string_view keyword) const;
    // The keyword of a kind, or empty.
    std::string_view keywordOf(int kind) const;
    std::size_t size() const { return keywords_.size(); }

  private:
    std::map<std::string, std::unique_ptr<Command>, std::less<>> prototypes_;
    std::vector<std::string> keywords_; // by kind
};

} // namespace quilla
