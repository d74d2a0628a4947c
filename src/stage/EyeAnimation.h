#pragma once

#include "stage/Animation.h"

#include <array>
#include <map>
#include <string>

namespace quilla {

class Random;

// Blinking eyes: the open, half and closed frames of a part shown through
// one of six built-in blink sequences of (state, ticks) steps.
class EyeAnimation final : public Animation {
  public:
    static constexpr int kSequenceCount = 6;
    static constexpr int kDefaultSequence = 2;

    struct Step {
        int state; // 0 open, 1 half, 2 closed; negative ends the table
        int ticks;
    };

    // The eye state names (Shift-JIS): open, half, closed.
    static const std::array<std::string, 3>& stateNames();
    // The steps of sequence `number` (0 to 5), up to the ending row.
    static const Step* sequence(int number);

    // `random` supplies the pause added at the start of each cycle (none:
    // no pause); `defaultSequence` is used until an open-eye frame names one.
    EyeAnimation(std::string part, LayerList* layers, int depth, Random* random,
                 int defaultSequence);

    // The kind is a state name; after a blank, a sequence number (0 to 5,
    // anything else selects 2).
    void addFrame(std::string_view kind, AnimationFrame* frame) override;
    void start(std::uint32_t now) override;
    void update(std::uint32_t tick) override;
    RestTicks restTicks(std::uint32_t now) const override;

    int sequenceNumber() const { return sequence_; }
    // The state last shown (-1 before the first step).
    int shownState() const { return shownState_; }

  private:
    AnimationFrame* frameOf(int state) const;

    Random* random_;
    int sequence_;
    std::map<std::string, AnimationFrame*, std::less<>> frames_;
    int step_ = 0;
    int wait_ = 0;
    std::uint32_t lastTick_ = 0;
    bool fresh_ = false;
    int shownState_ = -1;
};

} // namespace quilla
