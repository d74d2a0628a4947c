#pragma once

#include "stage/Animation.h"

#include <array>
#include <map>
#include <string>

namespace quilla {

// One sample of the playing voice's loudness: the level as an unsigned
// amplitude, a number that changes with every new sample, and whether a
// voice plays at all.
struct VoiceLevel {
    unsigned level = 0;
    int sample = -1;
    bool active = false;
};

// Moving lips: the closed, half and open frames of a part, switched by the
// loudness of the speaker's voice.
class MouthAnimation final : public Animation {
  public:
    enum State { Closed = 0, Half = 1, Open = 2 };
    // Below this level the mouth closes.
    static constexpr unsigned kSpeakingLevel = 800;

    // The mouth state names (Shift-JIS): closed, half, open.
    static const std::array<std::string, 3>& stateNames();

    using Animation::Animation;

    void addFrame(std::string_view kind, AnimationFrame* frame) override;
    void start(std::uint32_t now) override;
    void update(std::uint32_t) override {}

    // Moves the lips for one voice sample. A sample already used changes
    // nothing while the voice plays; once it stops, each call moves an open
    // mouth one step towards closed.
    void drive(const VoiceLevel& voice);

    int state() const { return state_; }
    // The voice was stopped: the mouth shuts at once.
    void close();

  private:
    void setState(int state);

    std::map<std::string, AnimationFrame*, std::less<>> frames_;
    int state_ = Closed;
    unsigned previousLevel_ = 0;
    int lastSample_ = -1;
};

} // namespace quilla
