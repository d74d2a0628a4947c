/*
 * Steps the eye, mouth and script animations by hand, without a clock, and compares their state,
 * current frame and layer with tables worked out beforehand. Frames and scripts are added first,
 * then start(0) sets tick 0, and after that the eye and the sequence take rising ticks through
 * update while the mouth takes numbered voice samples through drive. The animations get plain
 * pointers to frames that the test owns and show them through a shared LayerList, so both are
 * declared before the animation and outlive it.
 */
#include "media/layer/LayerList.h"
#include "stage/EyeAnimation.h"
#include "stage/MouthAnimation.h"
#include "stage/SequenceAnimation.h"
#include "util/Random.h"

#include "StageFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quilla;

namespace {

// Three distinct one-pixel frames.
struct Frames {
    // The tests compare the addresses of these frames to tell which one is current, so the array
    // must stay in place while an animation uses it.
    AnimationFrame f[3];
    Frames() {
        for (int i = 0; i < 3; ++i) {
            f[i].picture = std::make_unique<Surface>(test::solid(1, 1, 0xFF000000u + i));
            // The place is not zero and differs between the axes, so a layer left at the origin or
            // with x and y swapped is noticed.
            f[i].x = 5;
            f[i].y = 7;
        }
    }
};

// The ticks, from 1 to `last`, at which the eye shows `state` anew.
std::vector<std::uint32_t> ticksShowing(EyeAnimation& eye, int state, std::uint32_t last) {
    std::vector<std::uint32_t> ticks;
    // -1 matches no state, so a state already shown at tick 1 is recorded too. The eye must have
    // been started at tick 0 by the caller.
    int previous = -1;
    for (std::uint32_t t = 1; t <= last; ++t) {
        eye.update(t);
        if (eye.shownState() == state && previous != state) ticks.push_back(t);
        // Remembering the state of the last tick makes a state held over several ticks count once,
        // at its first tick.
        previous = eye.shownState();
    }
    return ticks;
}

} // namespace

TEST(EyeAnimation, SequenceFromTheOpenEyeKindOrTheDefault) {
    LayerList layers;
    struct Case {
        int defaultSequence;
        std::string kind;
        int sequence;
    };
    // A usable number after the kind wins over the default, and without a number the default is
    // used. Anything out of range ends at 2: the 7 in the fifth case gives 2 although the default
    // there is 4.
    const Case cases[] = {
        {2, test::kEyeOpen, 2},        {4, test::kEyeOpen, 4},        {9, test::kEyeOpen, 2},
        {2, test::kEyeOpen + " 3", 3}, {4, test::kEyeOpen + " 7", 2}, {0, test::kEyeOpen + " x", 2},
        {2, test::kEyeOpen + " 5", 5},
    };
    for (const Case& c : cases) {
        Frames frames;
        // The eye is never started here, so it gets no random source.
        EyeAnimation eye("eyes", &layers, 920000, nullptr, c.defaultSequence);
        eye.addFrame(c.kind, &frames.f[0]);
        EXPECT_EQ(eye.sequenceNumber(), c.sequence) << c.kind;
    }
}

TEST(EyeAnimation, SequenceFiveBlinksEveryTwelveTicks) {
    LayerList layers;
    Frames frames;
    Random random(7);
    EyeAnimation eye("eyes", &layers, 920000, &random, 2);
    // The 5 in the kind replaces the default sequence 2. The eye turns half-open at tick 4 and
    // closed at tick 7, and 12 ticks later, at 19, it closes again; the next closing after 43
    // would be 55, past the 50 ticks run.
    eye.addFrame(test::kEyeOpen + " 5", &frames.f[0]);
    eye.addFrame(test::kEyeHalf, &frames.f[1]);
    eye.addFrame(test::kEyeClosed, &frames.f[2]);
    eye.start(0);
    EXPECT_EQ(eye.currentFrame(), &frames.f[0]); // open at start
    EXPECT_EQ(ticksShowing(eye, 2, 50), (std::vector<std::uint32_t>{7, 19, 31, 43}));
    // The layer shows the frame at its place in the picture.
    EXPECT_EQ(eye.layer().x(), 5);
    EXPECT_EQ(eye.layer().y(), 7);
}

TEST(EyeAnimation, SequenceTwoOpensEachCycleWithARandomPause) {
    LayerList layers;
    Frames frames;
    Random random(12345);
    // The twin has the same seed and so yields the numbers the eye will draw. This works as long
    // as the eye draws one number per cycle; another draw in between would put the two out of
    // step.
    Random twin(12345);
    EyeAnimation eye("eyes", &layers, 920000, &random, 2);
    eye.addFrame(test::kEyeOpen, &frames.f[0]);
    eye.addFrame(test::kEyeHalf, &frames.f[1]);
    eye.addFrame(test::kEyeClosed, &frames.f[2]);
    eye.start(0);
    const int pause1 = twin.next() % 500 + 50;
    const int pause2 = twin.next() % 500 + 50;
    // One cycle of sequence 2 lasts 1430 ticks plus its pause; the first
    // half-open frame of a cycle comes 10 ticks (plus the pause) after it starts.
    const std::uint32_t cycle2 = 1 + 1430 + pause1;
    // The run goes one tick past the expected closing of the second cycle. With both pauses at 50
    // the eye would first close at tick 71, the second cycle would start at 1481 and its first
    // closing would come at 1551.
    const auto closed = ticksShowing(eye, 2, cycle2 + 10 + pause2 + 10 + 1);
    ASSERT_GE(closed.size(), 4u);
    EXPECT_EQ(closed[0], 1u + 10 + pause1 + 10);
    // Index 3 is the first closing of the second cycle because the eye closes three times in the
    // first one.
    EXPECT_EQ(closed[3], cycle2 + 10 + pause2 + 10);
    EXPECT_GE(pause1, 50);
    EXPECT_LT(pause1, 550);
}

TEST(EyeAnimation, MissingStateFrameHidesTheLayer) {
    LayerList layers;
    Frames frames;
    // The kind below has no number, so the default 5 applies, and its fixed timing runs here
    // without a random source.
    EyeAnimation eye("eyes", &layers, 920000, nullptr, 5);
    eye.addFrame(test::kEyeOpen, &frames.f[0]);
    eye.start(0);
    EXPECT_TRUE(layers.IsShown(eye.layer()));
    for (std::uint32_t t = 1; t <= 4; ++t)
        eye.update(t); // tick 4: half-open, which has no frame
    EXPECT_FALSE(layers.IsShown(eye.layer()));
}

TEST(MouthAnimation, LipsFollowTheVoiceLevel) {
    struct Drive {
        unsigned level;
        bool active;
        int state;
    };
    struct Case {
        const char* what;
        std::vector<Drive> drives;
    };
    // A sample moves the mouth by at most one step. A level that does not rise takes an open mouth
    // back to half, which is why the second 2000 in a row does so. From half, a fall to 900 closes
    // the mouth but a fall to 1200 does not.
    const Case cases[] = {
        {"rising opens through half",
         {{1000, true, MouthAnimation::Half}, {2000, true, MouthAnimation::Open}}},
        {"falling from 2000 to 900 closes a half mouth",
         {{1000, true, 1}, {2000, true, 2}, {2000, true, 1}, {900, true, 0}}},
        {"falling from 2000 to 1200 keeps it half",
         {{1000, true, 1}, {2000, true, 2}, {2000, true, 1}, {1200, true, 1}}},
        {"an open mouth falling goes to half", {{1000, true, 1}, {2000, true, 2}, {1500, true, 1}}},
        {"quiet: open to half, then closed",
         {{1000, true, 1}, {2000, true, 2}, {799, true, 1}, {799, true, 0}}},
        {"a closed mouth stays closed when quiet", {{500, true, 0}}},
        {"voice stopped: open to half to closed",
         {{1000, true, 1}, {2000, true, 2}, {0, false, 1}, {0, false, 0}}},
    };
    for (const Case& c : cases) {
        // The mouth compares a level with the one before it, so a case needs a new mouth to start
        // from silence.
        LayerList layers;
        Frames frames;
        MouthAnimation mouth("mouth", &layers, 920000);
        mouth.addFrame(test::kMouthClosed, &frames.f[0]);
        mouth.addFrame(test::kMouthHalf, &frames.f[1]);
        mouth.addFrame(test::kMouthOpen, &frames.f[2]);
        mouth.start(0);
        int sample = 0;
        for (const Drive& d : c.drives) {
            // The sample number goes up with every drive, otherwise a repeated level would be
            // taken for the same sample and ignored.
            mouth.drive({d.level, ++sample, d.active});
            EXPECT_EQ(mouth.state(), d.state) << c.what << " at level " << d.level;
            // The frames were added in the order closed, half, open, so the state number is also
            // the index of its frame.
            EXPECT_EQ(mouth.currentFrame(), &frames.f[d.state]) << c.what;
        }
    }
}

TEST(MouthAnimation, ASampleIsUsedOnce) {
    LayerList layers;
    // No frames are added: the state follows the voice even when there is nothing to show.
    MouthAnimation mouth("mouth", &layers, 920000);
    mouth.start(0);
    mouth.drive({1000, 1, true});
    mouth.drive({2000, 1, true}); // same sample number: ignored
    EXPECT_EQ(mouth.state(), MouthAnimation::Half);
    mouth.drive({2000, 2, true});
    EXPECT_EQ(mouth.state(), MouthAnimation::Open);
}

TEST(SequenceAnimation, ScriptSyntax) {
    using Type = SequenceAnimation::Type;
    struct Case {
        std::string text;
        Type type;
        std::string name;
        int ticks, x, y;
    };
    // The text after the colon is the tick count, and text without a colon that is no label or
    // loop does nothing. A bare loop gets the name "@", which is the name of the bare label it
    // returns to.
    const Case cases[] = {
        {"@", Type::Label, "@", 0, 0, 0},
        {"@loop", Type::Label, "@loop", 0, 0, 0},
        {"~", Type::Loop, "@", 0, 0, 0},
        {"lampA:20", Type::Show, "lampA", 20, 0, 0},
        {"lampA(12,-4):30", Type::ShowAt, "lampA", 30, 12, -4},
        {"*:15", Type::Hide, "", 15, 0, 0},
        {"pause", Type::NoOp, "pause", 0, 0, 0},
        // Parentheses and comma out of order or missing: a plain frame name.
        {"lampA(12):5", Type::Show, "lampA(12)", 5, 0, 0},
        {"lampA)1,2(:5", Type::Show, "lampA)1,2(", 5, 0, 0},
        {"lampA(1,2:5", Type::Show, "lampA(1,2", 5, 0, 0},
    };
    for (const Case& c : cases) {
        const auto commands = SequenceAnimation::parseScript(c.text);
        ASSERT_EQ(commands.size(), 1u) << c.text;
        const auto& got = commands[0];
        EXPECT_EQ(got.type, c.type) << c.text;
        EXPECT_EQ(got.text, c.name) << c.text;
        EXPECT_EQ(got.ticks, c.ticks) << c.text;
        EXPECT_EQ(got.x, c.x) << c.text;
        EXPECT_EQ(got.y, c.y) << c.text;
    }
    // The empty piece between the two semicolons yields no command, so four pieces give three
    // commands.
    EXPECT_EQ(SequenceAnimation::parseScript("@;a:1;;~").size(), 3u);
}

namespace {

// Runs a sequence from tick 0 and writes what the layer shows at each tick:
// 'A', 'B', or '.' for nothing.
std::string runSequence(const std::string& script, std::uint32_t ticks, bool* running = nullptr) {
    LayerList layers;
    Frames frames;
    SequenceAnimation seq("lamp", &layers, 920000);
    seq.addFrame("lampA", &frames.f[0]);
    seq.addFrame("lampB", &frames.f[1]);
    seq.addScript(script);
    seq.start(0);
    std::string shown;
    for (std::uint32_t t = 0; t < ticks; ++t) {
        // start(0) has already run the commands of tick 0, so the first update is for tick 1.
        if (t > 0) seq.update(t);
        // The layer decides whether anything is visible, so a hidden part reads as '.' whatever
        // its current frame is.
        const AnimationFrame* f = layers.IsShown(seq.layer()) ? seq.currentFrame() : nullptr;
        shown += f == &frames.f[0] ? 'A' : f == &frames.f[1] ? 'B' : '.';
    }
    if (running) *running = seq.running();
    return shown;
}

} // namespace

TEST(SequenceAnimation, UpdateRule) {
    // The labels and loops take no tick of their own: A fills ticks 0 and 1, B ticks 2 to 4, and A
    // is back at tick 5.
    bool running = true;
    // Alternates forever.
    EXPECT_EQ(runSequence("@;lampA:2;lampB:3;~", 12, &running), "AABBBAABBBAA");
    EXPECT_TRUE(running);
    // Shows, hides, stops.
    EXPECT_EQ(runSequence("lampA:20;*:20", 45, &running),
              std::string(20, 'A') + std::string(25, '.'));
    // The hide lasts from tick 20 to 39, after which no command is left. Without a hide at the end
    // the last frame stays visible, as the second B in the next check shows.
    EXPECT_FALSE(running);
    // A missing frame hides the part for its ticks.
    EXPECT_EQ(runSequence("lampZ:2;lampB:1", 4), "..B" + std::string("B"));
    // A no-op takes one update.
    EXPECT_EQ(runSequence("lampA:1;pause;lampB:1", 4), "AABB");
    // A loop without any frame ends the update instead of spinning.
    EXPECT_EQ(runSequence("@;~", 3, &running), "...");
}

TEST(SequenceAnimation, PositionedFrameMovesItsPicture) {
    LayerList layers;
    Frames frames;
    SequenceAnimation seq("lamp", &layers, 920000);
    seq.addFrame("lampA", &frames.f[0]);
    seq.setBasePosition(100, 200);
    seq.addScript("lampA(30,40):5");
    seq.start(0);
    // The script's position is written into the frame itself, replacing the 5 it came with. The
    // layer adds the base to it: 100 + 30 = 130 and 200 + 40 = 240.
    EXPECT_EQ(frames.f[0].x, 30);
    EXPECT_EQ(seq.layer().x(), 130);
    EXPECT_EQ(seq.layer().y(), 240);
    // Offsets move the layer back by the window position.
    seq.setBgOffset(10, 20);
    EXPECT_EQ(seq.layer().x(), 120);
    EXPECT_EQ(seq.layer().y(), 220);
}

TEST(SequenceAnimation, PositionsAtTheEndsOfTheIntRangeStayFarOffScreen) {
    // An animation file's script may place a frame at any int; added to the
    // stand's place and less the window's offset, the layer must stay off the
    // screen on the same side instead of the sum overflowing.
    struct Case {
        const char* script;
        int baseX, offsetX;
        bool right, below;
    };
    // Both axes use the same base and offset. In the first case 2147483647 + 1048576 no longer
    // fits an int and, if it wrapped, would land on the left instead of the right.
    const Case cases[] = {
        {"lampA(2147483647,2147483647):5", 1 << 20, 0, true, true},
        {"lampA(-2147483648,-2147483648):5", -(1 << 20), 4000, false, false},
        {"lampA(2147483647,-2147483648):5", 0, -4000, true, false},
    };
    for (const Case& c : cases) {
        LayerList layers;
        Frames frames;
        SequenceAnimation seq("lamp", &layers, 920000);
        seq.addFrame("lampA", &frames.f[0]);
        seq.setBasePosition(c.baseX, c.baseX);
        seq.addScript(c.script);
        seq.start(0);
        seq.setBgOffset(c.offsetX, c.offsetX);
        const int x = seq.layer().x(), y = seq.layer().y();
        EXPECT_EQ(x > 800, c.right) << c.script << " x " << x;
        EXPECT_EQ(x < 0, !c.right) << c.script << " x " << x;
        EXPECT_EQ(y > 600, c.below) << c.script << " y " << y;
        EXPECT_EQ(y < 0, !c.below) << c.script << " y " << y;
        // The layer's own edges stay representable.
        EXPECT_LT(std::abs(static_cast<long long>(x)), 1LL << 30) << c.script;
        // Painting is run with the layer this far out to show that the clipping arithmetic copes
        // too; no pixel is compared.
        Surface dest = test::solid(800, 600, 0xFF000000u);
        seq.paintInto(dest, -100, -100);
    }
}
