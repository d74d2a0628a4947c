/*
 * Blinks a character's eyes by stepping through a table of states and durations. addFrame() files
 * the frames under their state names and may pick the sequence, start() shows the open eyes, and
 * update() counts the current step down before showing the next. restTicks() reports the same
 * countdown, so both must treat wait_ and lastTick_ alike.
 */
#include "stage/EyeAnimation.h"

#include "util/Random.h"

namespace quilla {

namespace {

using Step = EyeAnimation::Step;

// The tables carry no length: update() wraps at the negative state, so each needs its ending row.
// This cycle has three blinks of 160 ticks, followed by open eyes for 400, 3600 and 1200 ticks.
constexpr Step kSeq0[] = {{0, 40}, {1, 40},   {2, 80}, {1, 40}, {0, 400}, {1, 40},   {2, 80},
                          {1, 40}, {0, 3600}, {1, 40}, {2, 80}, {1, 40},  {0, 1200}, {-1, 0}};
constexpr Step kSeq1[] = {{0, 10}, {1, 20},   {2, 40}, {1, 20}, {0, 200}, {1, 20},  {2, 40},
                          {1, 20}, {0, 1800}, {1, 20}, {2, 40}, {1, 20},  {0, 600}, {-1, 0}};
constexpr Step kSeq2[] = {{0, 10}, {1, 10},  {2, 20}, {1, 10}, {0, 100}, {1, 10},  {2, 20},
                          {1, 10}, {0, 900}, {1, 10}, {2, 20}, {1, 10},  {0, 300}, {-1, 0}};
constexpr Step kSeq3[] = {{0, 5}, {1, 5},   {2, 10}, {1, 5},  {0, 100}, {1, 5},   {2, 10},
                          {1, 5}, {0, 450}, {1, 5},  {2, 10}, {1, 5},   {0, 150}, {-1, 0}};
constexpr Step kSeq4[] = {{0, 3}, {1, 3},   {2, 7}, {1, 3}, {0, 33}, {1, 3},  {2, 7},
                          {1, 3}, {0, 225}, {1, 3}, {2, 7}, {1, 3},  {0, 75}, {-1, 0}};
constexpr Step kSeq5[] = {{0, 3}, {1, 3}, {2, 3}, {1, 3}, {-1, 0}};
constexpr const Step* kSequences[EyeAnimation::kSequenceCount] = {kSeq0, kSeq1, kSeq2,
                                                                  kSeq3, kSeq4, kSeq5};

// Sequences 0 to 4 hold the eyes open a little longer, by a random amount,
// at the start of every cycle, so that several characters do not blink in
// step; sequence 5 is a steady fast blink.
constexpr int kLastPausedSequence = 4;

int sequenceFromText(std::string_view text) {
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '5') return text[0] - '0';
    return EyeAnimation::kDefaultSequence;
}

} // namespace

// The order must match Step::state, which frameOf() uses as the index.
const std::array<std::string, 3>& EyeAnimation::stateNames() {
    static const std::array<std::string, 3> names = {
        "\x8A\x4A\x82\xAB\x96\xDA", // open
        "\x92\x86\x96\xDA",         // half
        "\x95\xC2\x82\xB6\x96\xDA", // closed
    };
    return names;
}

const EyeAnimation::Step* EyeAnimation::sequence(int number) {
    if (number < 0 || number >= kSequenceCount) number = kDefaultSequence;
    return kSequences[number];
}

EyeAnimation::EyeAnimation(std::string part, LayerList* layers, int depth, Random* random,
                           int defaultSequence)
    : Animation(std::move(part), layers, depth), random_(random),
      sequence_(defaultSequence >= 0 && defaultSequence < kSequenceCount ? defaultSequence
                                                                         : kDefaultSequence) {}

// A kind ending in " 4" selects sequence 4 whichever state it names, even with a null frame; a
// kind without a blank keeps the current sequence.
void EyeAnimation::addFrame(std::string_view kind, AnimationFrame* frame) {
    std::string_view state = kind;
    if (const auto blank = kind.rfind(' '); blank != std::string_view::npos) {
        sequence_ = sequenceFromText(kind.substr(blank + 1));
        state = kind.substr(0, blank);
    }
    if (frame) frames_[std::string(state)] = frame;
}

AnimationFrame* EyeAnimation::frameOf(int state) const {
    if (state < 0 || state > 2) return nullptr;
    auto it = frames_.find(stateNames()[static_cast<std::size_t>(state)]);
    return it == frames_.end() ? nullptr : it->second;
}

void EyeAnimation::start(std::uint32_t) {
    fresh_ = true;
    markStarted();
    showFrame(frameOf(0));
}

void EyeAnimation::update(std::uint32_t tick) {
    if (!started()) return;
    if (fresh_) {
        fresh_ = false;
        step_ = 0;
        // Setting the clock back one tick with a wait of 1 makes the first update show step 0 at
        // once. At tick 0 the unsigned wrap still gives a difference of 1.
        lastTick_ = tick - 1;
        wait_ = 1;
    }
    if (tick == lastTick_) return;
    wait_ -= static_cast<int>(tick - lastTick_);
    lastTick_ = tick;
    if (wait_ > 0) return;
    const Step* steps = sequence(sequence_);
    if (steps[step_].state < 0) step_ = 0;
    // The wait is set afresh, so lost time is not made up: an update 100 ticks late still advances
    // one step.
    wait_ = steps[step_].ticks;
    // A non-negative random number adds 50 to 549 ticks, so sequence 2 opens with 60 to 559
    // instead of 10. Without random_ the addition is a flat 50.
    if (step_ == 0 && sequence_ <= kLastPausedSequence)
        wait_ += (random_ ? random_->next() : 0) % 500 + 50;
    shownState_ = steps[step_].state;
    showFrame(frameOf(shownState_));
    ++step_;
}

RestTicks EyeAnimation::restTicks(std::uint32_t now) const {
    if (!started()) return kRestUntilInput;
    // The first update sets the clock up and shows the first step at once.
    if (fresh_) return 1;
    // With wait_ at 20 and 5 ticks gone, 15 are left; an overdue step gives 1.
    const int left = wait_ - static_cast<int>(now - lastTick_);
    return left > 1 ? static_cast<RestTicks>(left) : 1;
}

} // namespace quilla
