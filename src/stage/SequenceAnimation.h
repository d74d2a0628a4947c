#pragma once

#include "stage/Animation.h"

#include <map>
#include <string>
#include <vector>

namespace quilla {

// A looping or one-shot frame sequence of a part, run by a small script:
// commands separated by ";" that show a frame for some ticks (optionally
// moving it first), hide the part for some ticks, mark a label ("@...") or
// go back to the label "@" ("~"). Text without ":" does nothing.
class SequenceAnimation final : public Animation {
  public:
    enum class Type { NoOp = 0, Label = 1, Show = 2, ShowAt = 3, Hide = 4, Loop = 6 };

    struct Command {
        Type type = Type::NoOp;
        int ticks = 0;
        int x = 0;
        int y = 0;
        std::string text; // frame name or label
    };

    // Splits a script into its commands.
    static std::vector<Command> parseScript(std::string_view script);

    using Animation::Animation;

    // A named frame of the sequence.
    void addFrame(std::string_view kind, AnimationFrame* frame) override;
    // Appends the commands of a script; the sequence runs again from its
    // first command.
    void addScript(std::string_view script);
    void start(std::uint32_t now) override;
    void update(std::uint32_t tick) override;
    RestTicks restTicks(std::uint32_t now) const override;

    bool running() const { return running_; }
    const std::vector<Command>& commands() const { return commands_; }

  private:
    std::map<std::string, AnimationFrame*, std::less<>> frames_;
    std::vector<Command> commands_;
    std::size_t current_ = 0;
    bool running_ = false;
    bool restart_ = false;
    int wait_ = 0;
    std::uint32_t lastTick_ = 0;
};

} // namespace quilla
