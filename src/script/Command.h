#pragma once

#include "script/ScriptLine.h"

#include <memory>
#include <string>
#include <string_view>

namespace quilla {

class GameRuntime;
class ScriptPool;

// The base of every script command. The registry holds one prototype per
// keyword; each script line becomes a fresh instance of its keyword's
// prototype that parses the line's arguments. Executing a command acts on the
// game runtime it is bound to.
class Command {
  public:
    explicit Command(GameRuntime& game) : game_(&game) {}
    virtual ~Command() = default;

    // Takes the arguments. By default the first argument (if any) is kept as
    // the command's text argument.
    virtual void Parse(const ScriptLine& line);
    // Does the command. False means the script ends here and the runtime's
    // chaining rule decides what follows.
    [[nodiscard]] virtual bool Execute() { return true; }
    // Called on the linked command after this one executed (a stage command
    // preloads its pictures while the current one is on screen).
    virtual bool Prepare() { return true; }

    // A fresh, unparsed command of the same class and kind, bound to the same
    // game.
    virtual std::unique_ptr<Command> NewInstance() const = 0;
    // A copy with the parsed arguments.
    virtual std::unique_ptr<Command> Duplicate() const = 0;

    void SetKind(int kind) { kind_ = kind; }
    int Kind() const { return kind_; }

    // The next linked command (a stage command keeps the next stage command).
    virtual int LinkedIndex() const { return -1; }
    virtual void SetLinkedIndex(int) {}
    // A message command's number; -1 for every other command.
    virtual int MessageNumber() const { return -1; }
    virtual void SetMessageNumber(int) {}
    virtual bool HasMessageNumber(int) const { return false; }

    // Called once when the command joins a pool, and when the pool goes away.
    // Labels and includes act on attach.
    virtual bool Attach(ScriptPool&) { return true; }
    virtual bool Detach(ScriptPool&) { return true; }

    GameRuntime& Game() const { return *game_; }
    // The first argument as parsed by the default Parse.
    const std::string& Text() const { return text_; }

  protected:
    Command(const Command&) = default;
    Command& operator=(const Command&) = default;

  private:
    GameRuntime* game_;
    int kind_ = -1;
    std::string text_;
};

// Supplies NewInstance and Duplicate for a command class that can be copied.
template <class Derived, class Base = Command> class CommandOf : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Command> NewInstance() const override {
        auto fresh = std::make_unique<Derived>(this->Game());
        fresh->SetKind(this->Kind());
        return fresh;
    }
    std::unique_ptr<Command> Duplicate() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// Argument conventions shared by all commands.
namespace args {

// The argument at `index`, or empty when the line has fewer.
std::string_view at(const ScriptLine& line, std::size_t index);
// A decimal integer read as "%d" would read it: missing, empty or text that
// does not start with a number gives `fallback`.
int toInt(std::string_view text, int fallback);
int intAt(const ScriptLine& line, std::size_t index, int fallback);
// "1".."9", "T", "t" are true; "0", "F", "f" false; missing, empty or
// anything else gives `fallback`.
bool toBool(std::string_view text, bool fallback);
bool boolAt(const ScriptLine& line, std::size_t index, bool fallback);
// Whether `text` is a plain decimal number: an optional sign and digits only.
bool isNumber(std::string_view text);

} // namespace args

} // namespace quilla
