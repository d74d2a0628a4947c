#pragma once

#include "script/Command.h"

#include <optional>
#include <string>

namespace quilla {

class VariableStore;

// `.set name = value` or `.set name = a op b` (32-bit arithmetic), on the game
// variables; `.setGlobal` is the same on the system variables. Operands are
// looked up in both stores either way.
class SetCommand : public CommandOf<SetCommand> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;

    // The value to store, or none when nothing is to be set (a wrong argument
    // count, or division or remainder by 0, which leave the variable as it
    // is).
    std::optional<std::string> Value() const;

  protected:
    virtual VariableStore& Target() const;

  private:
    enum class Form { Invalid, Assign, Arithmetic };
    Form form_ = Form::Invalid;
    std::string name_, a_, op_, b_;
};

class SetGlobalCommand final : public CommandOf<SetGlobalCommand, SetCommand> {
  public:
    using CommandOf::CommandOf;

  protected:
    VariableStore& Target() const override;
};

// `.deleteVar name`: erases the name from the system, then the game variables.
class DeleteVarCommand final : public CommandOf<DeleteVarCommand> {
  public:
    using CommandOf::CommandOf;
    bool Execute() override;
};

} // namespace quilla
