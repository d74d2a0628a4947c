#pragma once

#include "media/surface/Surface.h"
#include "stage/TransitionMethods.h"

#include <cstdint>
#include <memory>

namespace quilla {

class Random;

// What one step did.
enum class TransitionStep {
    Idle,    // not running: nothing happened
    Waiting, // still running, nothing drawn this time (throttled or no progress)
    Drew,    // still running, the output changed: present it now
    Ended,   // the transition ended in this step: the output holds the whole new
             // picture (the caller repaints the whole screen)
};

// The pixel work of a stage transition: draws from the old picture towards
// the new one into the output, one step per call, by one of 19 methods
// (0 cross-fade, 1 rule fade, 2 zoom, 3-13 block patterns, 14-17 growing
// rectangles, 18 rule wipe). Progress is the transition clock times the speed
// divided by 10; each method decides from it how far it has come.
class TransitionRunner {
  public:
    static constexpr int kMethods = 19;
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;

    TransitionRunner();
    ~TransitionRunner();
    TransitionRunner(const TransitionRunner&) = delete;
    TransitionRunner& operator=(const TransitionRunner&) = delete;

    // Empties the rule picture.
    void clearRule();
    // Replaces the rule picture with `picture` as 800 x 600 bytes, each byte
    // inverted, so that dark areas of the picture come first. An 8-bit picture
    // gives its bytes; a 24- or 32-bit one the average of blue, green and red
    // (alpha ignored). A picture of another size is stretched to 800 x 600,
    // nearest neighbour. False, keeping the previous rule picture, for an
    // invalid or 16-bit picture.
    [[nodiscard]] bool setRule(const Surface& picture);
    bool hasRule() const { return rule_.valid(); }
    // The stored (inverted) rule picture; invalid when there is none.
    const Surface& rule() const { return rule_; }

    // Starts a transition from `from` to `to` into `output`. The surfaces are
    // borrowed: they must outlive the run, or finish() be called first. All
    // three must be valid 32-bit surfaces and the output at least as large as
    // the other two. `random` (may be null: every draw is then 0) feeds block
    // patterns 9 and 10; `drawInterval` is the least number of ticks between
    // drawn steps. False when refused: the runner is then left as it was.
    [[nodiscard]] bool start(int method, int speed, const Surface* from, const Surface* to,
                             Surface* output, int drawInterval, Random* random);
    // One step. `clock` counts the ticks since the transition began, `now` is
    // the game clock's tick (for the draw throttle); `finishNow` completes the
    // transition at once (a click or skipping).
    TransitionStep step(std::uint32_t clock, std::uint32_t now, bool finishNow);
    // Ends the run; writes the whole new picture into the output unless that
    // already happened.
    void finish();

    bool running() const { return running_; }
    bool finished() const { return finished_; }
    unsigned progress() const { return progress_; }
    int method() const { return method_; }
    int speed() const { return speed_; }

  private:
    // One step of the current method: true while it goes on, false once it
    // has finished (the output then holds the new picture).
    bool stepMethod();
    bool end();
    bool crossFade();
    bool ruleFade();
    bool zoom();
    bool blocks(int pattern);
    bool growTopLeft();
    bool pushBottomRight();
    bool growDownwards();
    bool growRightwards();
    bool ruleWipe();
    // Nearest-neighbour stretch of a whole picture into `dest` of the output;
    // an empty rectangle draws nothing.
    void stretchInto(const Surface& source, const Rect& dest);
    // The area all three pictures share, from the top left.
    Rect commonArea() const;

    Surface rule_;
    std::unique_ptr<Surface> work_;
    std::unique_ptr<transition::CellTable> cells_;
    const Surface* old_ = nullptr;
    const Surface* new_ = nullptr;
    Surface* output_ = nullptr;
    Random* random_ = nullptr;
    transition::Isa isa_;
    int drawInterval_ = 5;
    int method_ = 0;
    int speed_ = 0;
    bool running_ = false;
    bool finished_ = false;
    bool drawn_ = false; // a step has drawn (the last draw tick is valid)
    std::uint32_t lastDrawTick_ = 0;
    unsigned progress_ = 0;
    unsigned previousProgress_ = 0;
};

} // namespace quilla
