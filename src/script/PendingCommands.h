#pragma once

#include "script/Command.h"

#include <string>
#include <vector>

namespace quilla {

// A command whose subsystem is not built yet: it keeps its arguments and does
// nothing when executed (the trace still shows it run).
class PendingCommand final : public CommandOf<PendingCommand> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    const std::vector<std::string>& Arguments() const { return arguments_; }

  private:
    std::vector<std::string> arguments_;
};

// `.message id voice speaker text`: exactly four arguments, else an empty
// message with id -1. Executing it starts the runner's message states; the
// window that lays out and reveals the text comes with the text subsystem.
class MessageCommand final : public CommandOf<MessageCommand> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    bool Execute() override;

    int MessageNumber() const override { return number_; }
    void SetMessageNumber(int number) override { number_ = number; }
    bool HasMessageNumber(int number) const override { return number_ == number; }
    const std::string& Voice() const { return voice_; }
    const std::string& Speaker() const { return speaker_; }
    const std::string& Body() const { return body_; }

  private:
    int number_ = -1;
    std::string voice_, speaker_, body_;
};

// `.stage ...`: keeps its arguments and the index of the next stage command,
// which prepares itself while this one is on screen.
class StageCommand final : public CommandOf<StageCommand> {
  public:
    using CommandOf::CommandOf;
    void Parse(const ScriptLine& line) override;
    int LinkedIndex() const override { return linked_; }
    void SetLinkedIndex(int index) override { linked_ = index; }
    const std::vector<std::string>& Arguments() const { return arguments_; }

  private:
    int linked_ = -1;
    std::vector<std::string> arguments_;
};

} // namespace quilla
