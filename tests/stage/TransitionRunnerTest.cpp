/*
 * Steps a TransitionRunner with hand-picked clock values and compares the raw pixels of its output
 * with values worked out by hand, so no real time passes. Tests that run a transition build a
 * Screens, call start and then step with a rising clock, reading back the step result, the
 * progress and the pixels. Because start takes pointers and step draws into the output surface,
 * the Screens has to stay alive for the whole run. A rule picture goes in through setRule before
 * start. Two tests bypass the runner and call the row fades and the block start values directly.
 */
#include "stage/TransitionRunner.h"

#include "media/surface/Surface.h"
#include "stage/TransitionMethods.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace quilla {
namespace {

// Many expected coordinates below depend on this size: the block methods cut it into 20 columns
// and 15 rows of 40-pixel cells, and setRule stretches rule pictures to it.
constexpr int W = 800;
constexpr int H = 600;

// The callback is a plain function pointer, so a lambda passed here must capture nothing. The
// check is EXPECT because ASSERT cannot be used in a function that returns a value.
Surface filled(int width, int height, std::uint32_t (*pixel)(int x, int y)) {
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = pixel(x, y);
    return s;
}

// Patterned pictures whose pixels name their position, told apart by alpha.
std::uint32_t newAt(int x, int y) {
    // The low 12 bits hold x and the bits above them y, so x must stay below 4096 and y below 4096
    // to keep out of the alpha byte. Position (3, 2) gives 0xFF002003.
    return 0xFF000000u | std::uint32_t(y) << 12 | std::uint32_t(x);
}
std::uint32_t oldAt(int x, int y) {
    // Same layout as newAt, so at one position the two pictures differ in the top byte alone.
    // Position (80, 60) gives 0x7F03C050, which the zoom test relies on.
    return 0x7F000000u | std::uint32_t(y) << 12 | std::uint32_t(x);
}

bool samePixels(const Surface& a, const Surface& b) {
    // The sizes are compared first so that memcmp cannot run past the smaller picture. Alpha bytes
    // count as well, which is what tells an old pixel from a new one.
    return a.sizeInBytes() == b.sizeInBytes() &&
           std::memcmp(a.data(), b.data(), a.sizeInBytes()) == 0;
}

// Old and new pictures and an output that starts out showing the old one.
struct Screens {
    Surface from;
    Surface to;
    Surface out;

    Screens(std::uint32_t (*oldPixel)(int, int), std::uint32_t (*newPixel)(int, int))
        : from(filled(W, H, oldPixel)), to(filled(W, H, newPixel)) {
        // Several methods draw only part of the screen in a step. With the old picture already in
        // the output, a pixel they have not reached yet reads as old.
        EXPECT_TRUE(out.CopyFrom(from));
    }
    Screens() : Screens(oldAt, newAt) {}

    // Starts with speed 10 (progress = clock) and no draw throttle.
    void start(TransitionRunner& runner, int method, Random* random = nullptr) {
        // A failed ASSERT leaves only this helper; the calling test carries on. Tests that need
        // another speed or a draw interval call runner.start themselves.
        ASSERT_TRUE(runner.start(method, 10, &from, &to, &out, 0, random));
    }
};

// A rule picture as stored in the game: one byte a pixel.
Surface rulePicture(std::uint8_t (*byte)(int x, int y)) {
    // The callback gives the stored bytes, and setRule inverts them: a 0 written here is read back
    // from the runner as 255.
    Surface s;
    EXPECT_TRUE(s.Create(W, H, 8));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            s.row(y)[x] = byte(x, y);
    return s;
}

TEST(TransitionRunner, CrossFadeFloorsEveryChannelAndMakesAlphaOpaque) {
    // Red falls from 200 to 101 (a negative product: floor, not truncation),
    // green rises from 10 to 250, blue stays.
    Screens s([](int, int) { return 0x80C80A64u; }, [](int, int) { return 0x4065FA64u; });
    struct Case {
        std::uint32_t clock;
        std::uint32_t expected;
    };
    // Truncation would show in the first row, since -9900 / 256 is -38.67 and would give red 162
    // instead of 161. Green there is 10 + floor(240 x 100 / 256) = 103 = 0x67. The alphas 0x80 and
    // 0x40 of the inputs leave no trace in the result.
    const Case cases[] = {
        {100, 0xFFA16764u}, // red 200 + floor(-99 x 100 / 256) = 161
        {128, 0xFF968264u}, // red 200 + floor(-49.5) = 150, green 10 + 120
        {255, 0xFF65F964u}, // red 200 - 99 = 101, green 10 + 239
    };
    for (const Case& c : cases) {
        // A fresh runner for each clock value makes every case a first step that jumps straight to
        // its weight.
        TransitionRunner runner;
        s.start(runner, 0);
        EXPECT_EQ(runner.step(c.clock, c.clock, false), TransitionStep::Drew);
        EXPECT_EQ(s.out.GetPixelRaw(0, 0), c.expected) << "clock " << c.clock;
        // The last pixel is checked too, so a fade that stops short of the final row or column is
        // noticed.
        EXPECT_EQ(s.out.GetPixelRaw(W - 1, H - 1), c.expected) << "clock " << c.clock;
    }
}

TEST(TransitionRunner, VectorFadesMatchTheScalarFormula) {
    // The fixed seed gives the same pixels on every run, so a mismatch can be reproduced.
    std::mt19937 rng(7);
    // An SSE2 register holds four 32-bit pixels, so 37 leaves one pixel over for whatever handles
    // the end of a row.
    constexpr int kCount = 37; // not a multiple of the vector width
    std::vector<std::uint32_t> from(kCount), to(kCount), a(kCount), b(kCount);
    std::vector<std::uint8_t> rule(kCount);
    for (int i = 0; i < kCount; ++i) {
        from[std::size_t(i)] = rng();
        to[std::size_t(i)] = rng();
        rule[std::size_t(i)] = std::uint8_t(rng());
    }
    using transition::Isa;
    // Every weight a fade can use is tried. The scalar row is the reference, and ASSERT stops at
    // the first weight that differs instead of reporting hundreds.
    for (int weight = 0; weight < 256; ++weight) {
        transition::crossFadeRow(Isa::Scalar, a.data(), from.data(), to.data(), kCount, weight);
        transition::crossFadeRow(Isa::Sse2, b.data(), from.data(), to.data(), kCount, weight);
        ASSERT_EQ(a, b) << "weight " << weight;
    }
    // These 512 offsets match the 512 progress values of the rule fade, which ends at 512. The
    // negative half matters because there dark and bright rule bytes have to be held at weight 0
    // instead of wrapping.
    for (int offset = -256; offset < 256; ++offset) {
        transition::ruleFadeRow(Isa::Scalar, a.data(), from.data(), to.data(), rule.data(), kCount,
                                offset);
        transition::ruleFadeRow(Isa::Sse2, b.data(), from.data(), to.data(), rule.data(), kCount,
                                offset);
        ASSERT_EQ(a, b) << "offset " << offset;
    }
}

TEST(TransitionRunner, SpeedTenReachesTheLastFadeStepAfter255TicksAndEndsAt256) {
    Screens s([](int, int) { return 0xFF000000u; }, [](int, int) { return 0xFFFFFFFFu; });
    TransitionRunner runner;
    s.start(runner, 0);
    EXPECT_EQ(runner.step(0, 0, false), TransitionStep::Waiting); // no progress yet
    for (std::uint32_t t = 1; t <= 255; ++t) {
        ASSERT_EQ(runner.step(t, t, false), TransitionStep::Drew) << t;
        ASSERT_EQ(runner.progress(), t);
    }
    // The last fade step is still one short of white in each channel: 255 x 255 / 256 = 254 =
    // 0xFE. The exact new picture appears only with the step that reports Ended.
    EXPECT_EQ(s.out.GetPixelRaw(10, 10), 0xFFFEFEFEu); // 255 x 255 / 256, rounded down
    EXPECT_EQ(runner.step(256, 256, false), TransitionStep::Ended);
    EXPECT_FALSE(runner.running());
    EXPECT_TRUE(runner.finished());
    EXPECT_TRUE(samePixels(s.out, s.to));
    // Ended is reported once; a caller that keeps stepping gets Idle from then on.
    EXPECT_EQ(runner.step(257, 257, false), TransitionStep::Idle);
}

TEST(TransitionRunner, DrawsAtMostOncePerDrawInterval) {
    Screens s;
    TransitionRunner runner;
    // Speed 50 makes five units of progress per clock tick. The clock and the draw tick differ by
    // 100 in this test, to show that progress follows the first argument and the throttle the
    // second.
    ASSERT_TRUE(runner.start(0, 50, &s.from, &s.to, &s.out, 5, nullptr));
    // The first pass only records the draw tick: there is no progress yet.
    EXPECT_EQ(runner.step(0, 100, false), TransitionStep::Waiting);
    // Ticks 101 to 104 are less than 5 after the recorded 100. A throttled step leaves progress
    // alone too: clock 4 would otherwise give 20.
    for (std::uint32_t t = 1; t < 5; ++t) {
        EXPECT_EQ(runner.step(t, 100 + t, false), TransitionStep::Waiting) << t;
        EXPECT_EQ(runner.progress(), 0u);
    }
    EXPECT_TRUE(samePixels(s.out, s.from));
    // Tick 105 is exactly 5 after 100, which is enough to draw, and progress catches up in one go:
    // 5 x 50 / 10 = 25.
    EXPECT_EQ(runner.step(5, 105, false), TransitionStep::Drew);
    EXPECT_EQ(runner.progress(), 25u);
    const std::uint32_t drawn = s.out.GetPixelRaw(3, 3);
    // The interval now counts from the drawing at tick 105, so 109 is one tick early and 110 is on
    // time.
    EXPECT_EQ(runner.step(9, 109, false), TransitionStep::Waiting);
    EXPECT_EQ(s.out.GetPixelRaw(3, 3), drawn);
    EXPECT_EQ(runner.step(10, 110, false), TransitionStep::Drew);
    EXPECT_EQ(runner.progress(), 50u);
}

TEST(TransitionRunner, FinishNowShowsTheWholeNewPictureEvenWhenThrottled) {
    // One method of each kind: cross fade, zoom, blocks and growing rectangles.
    for (int method : {0, 2, 5, 15}) {
        Screens s;
        TransitionRunner runner;
        ASSERT_TRUE(runner.start(method, 50, &s.from, &s.to, &s.out, 5, nullptr));
        // The first step has no earlier draw tick to wait for, so it draws at tick 3 although the
        // interval is 5.
        EXPECT_EQ(runner.step(3, 3, false), TransitionStep::Drew);
        // Only one tick has passed, so without the true in the third argument this step would be
        // Waiting.
        EXPECT_EQ(runner.step(4, 4, true), TransitionStep::Ended) << method;
        EXPECT_FALSE(runner.running());
        EXPECT_TRUE(runner.finished());
        EXPECT_TRUE(samePixels(s.out, s.to)) << method;
    }
}

TEST(TransitionRunner, ProgressFreeRunsEndAtTheirFirstStep) {
    struct Case {
        int method;
        int speed;
    };
    // The first two cases vary the method, the last two give a working method a speed of zero or
    // less, at which progress could never rise. Without an end at the first step such a run would
    // hang.
    for (const Case c : {Case{19, 50}, Case{-1, 50}, Case{0, 0}, Case{2, -5}}) {
        Screens s;
        TransitionRunner runner;
        // These values are no reason for start to refuse. The run begins normally and step ends
        // it, even at clock 0, where a working method would report Waiting.
        ASSERT_TRUE(runner.start(c.method, c.speed, &s.from, &s.to, &s.out, 5, nullptr));
        EXPECT_EQ(runner.step(0, 0, false), TransitionStep::Ended)
            << c.method << " speed " << c.speed;
        EXPECT_TRUE(samePixels(s.out, s.to));
    }
}

TEST(TransitionRunner, StartRefusesMissingOrUnsuitablePictures) {
    Screens s;
    Surface grey;
    // The size fits, so the depth alone can be the reason for a refusal.
    ASSERT_TRUE(grey.Create(W, H, 24));
    // One pixel too narrow and one too wide, to test the size check right at its limit.
    Surface narrow = filled(W - 1, H, newAt);
    Surface wide = filled(W + 1, H, newAt);
    struct Case {
        const char* what;
        const Surface* from;
        const Surface* to;
        Surface* out;
    };
    // Each row spoils a single argument and keeps the others valid, so that no check can hide
    // behind another.
    const Case cases[] = {
        {"no old", nullptr, &s.to, &s.out},
        {"no new", &s.from, nullptr, &s.out},
        {"no output", &s.from, &s.to, nullptr},
        {"24-bit old", &grey, &s.to, &s.out},
        {"24-bit new", &s.from, &grey, &s.out},
        {"24-bit output", &s.from, &s.to, &grey},
        {"output narrower than both", &s.from, &s.to, &narrow},
        {"new wider than output", &s.from, &wide, &s.out},
    };
    TransitionRunner runner;
    for (const Case& c : cases)
        EXPECT_FALSE(runner.start(0, 50, c.from, c.to, c.out, 5, nullptr)) << c.what;
    // The same runner took all the refusals, so Idle shows that none of them left a half-started
    // run behind.
    EXPECT_EQ(runner.step(10, 10, false), TransitionStep::Idle);

    // A refused start leaves a running transition as it was.
    s.start(runner, 3);
    EXPECT_FALSE(runner.start(0, 50, &grey, &s.to, &s.out, 5, nullptr));
    EXPECT_TRUE(runner.running());
    // The refused call asked for method 0 and speed 50. Finding 3 and 10 shows that nothing was
    // stored before the pictures were checked.
    EXPECT_EQ(runner.method(), 3);
    EXPECT_EQ(runner.speed(), 10);
}

TEST(TransitionRunner, RuleFadeChangesDarkAreasFirst) {
    // Left half dark in the stored picture (0), right half bright (255).
    Surface rule = rulePicture([](int x, int) { return std::uint8_t(x < W / 2 ? 0 : 255); });
    struct Case {
        std::uint32_t clock;
        std::uint32_t left;
        std::uint32_t right;
    };
    // The weights fit inverted byte + clock - 256, held within 0 to 255. The left half is inverted
    // to 255 and the right to 0, so clock 384 gives 383, capped at 255, and 128. Over black,
    // weight 127 yields 255 x 127 / 256 = 126 = 0x7E.
    const Case cases[] = {
        {128, 0xFF7E7E7Eu, 0xFF000000u}, // weights 127 and 0
        {256, 0xFFFEFEFEu, 0xFF000000u}, // weights 255 and 0
        {384, 0xFFFEFEFEu, 0xFF7F7F7Fu}, // weights 255 and 128
    };
    for (const Case& c : cases) {
        Screens s([](int, int) { return 0xFF000000u; }, [](int, int) { return 0xFFFFFFFFu; });
        TransitionRunner runner;
        ASSERT_TRUE(runner.setRule(rule));
        s.start(runner, 1);
        EXPECT_EQ(runner.step(c.clock, c.clock, false), TransitionStep::Drew);
        EXPECT_EQ(s.out.GetPixelRaw(0, 300), c.left) << c.clock;
        EXPECT_EQ(s.out.GetPixelRaw(W - 1, 300), c.right) << c.clock;
        // An inverted byte of 0 needs progress 511 to reach weight 255, so this fade lasts twice
        // as long as the plain one.
        EXPECT_EQ(runner.step(511, 511, false), TransitionStep::Drew);
        EXPECT_EQ(runner.step(512, 512, false), TransitionStep::Ended);
        EXPECT_TRUE(samePixels(s.out, s.to));
    }
}

TEST(TransitionRunner, RuleMethodsWithoutARuleShowTheNewPictureAtOnce) {
    // Both methods read the rule picture. The missing rule does not make start fail; it is the
    // first step that ends the run.
    for (int method : {1, 18}) {
        Screens s;
        TransitionRunner runner;
        s.start(runner, method);
        EXPECT_EQ(runner.step(1, 1, false), TransitionStep::Ended) << method;
        EXPECT_TRUE(samePixels(s.out, s.to));
    }
}

TEST(TransitionRunner, SetRuleConvertsStretchesInvertsAndKeepsTheOldRuleOnFailure) {
    TransitionRunner runner;
    EXPECT_FALSE(runner.hasRule());
    // Two pixels: blue 30, green 60, red 90 (grey 60) and white.
    Surface small;
    ASSERT_TRUE(small.Create(2, 1, 32));
    // The bytes are 0x5A = 90, 0x3C = 60 and 0x1E = 30, whose plain average is 60. The usual luma
    // weights would give more than 65, so this pixel tells the two conversions apart.
    small.row32(0)[0] = 0xFF5A3C1Eu;
    small.row32(0)[1] = 0x00FFFFFFu; // alpha plays no part
    ASSERT_TRUE(runner.setRule(small));
    ASSERT_TRUE(runner.hasRule());
    const Surface& rule = runner.rule();
    ASSERT_EQ(rule.width(), W);
    ASSERT_EQ(rule.height(), H);
    ASSERT_EQ(rule.bitsPerPixel(), 8);
    // Each source pixel covers 400 columns and all 600 rows. Columns 399 and 400 pin a hard edge
    // between them: the stretch must not blend neighbours, which would invent rule values that are
    // not in the picture.
    for (int y : {0, H - 1}) {
        EXPECT_EQ(rule.row(y)[0], 255 - 60);
        EXPECT_EQ(rule.row(y)[W / 2 - 1], 255 - 60);
        EXPECT_EQ(rule.row(y)[W / 2], 0);
        EXPECT_EQ(rule.row(y)[W - 1], 0);
    }

    Surface invalid;
    Surface sixteen;
    // Full screen size, so only the 16-bit depth can be refused.
    ASSERT_TRUE(sixteen.Create(W, H, 16));
    EXPECT_FALSE(runner.setRule(invalid));
    EXPECT_FALSE(runner.setRule(sixteen));
    EXPECT_TRUE(runner.hasRule());
    EXPECT_EQ(runner.rule().row(0)[0], 255 - 60);

    // This picture already has the screen size and 8 bits, so neither stretching nor grey
    // conversion changes it and the inversion shows alone.
    ASSERT_TRUE(runner.setRule(rulePicture([](int x, int) { return std::uint8_t(x); })));
    EXPECT_EQ(runner.rule().row(5)[7], 255 - 7);

    runner.clearRule();
    EXPECT_FALSE(runner.hasRule());
}

TEST(TransitionRunner, RuleWipeCopiesPixelsWhoseRuleByteLiesBetweenTheLastAndThisProgress) {
    Screens s;
    TransitionRunner runner;
    // Stored (inverted) byte = x mod 256.
    ASSERT_TRUE(
        runner.setRule(rulePicture([](int x, int) { return std::uint8_t(255 - x % 256); })));
    s.start(runner, 18);
    // The rule depends on x only, so one row stands for all of them.
    auto isNew = [&](int x) { return s.out.GetPixelRaw(x, 100) == newAt(x, 100); };

    // Both ends of the range count: column 0 has byte 0, and column 257 has byte 257 mod 256 = 1.
    EXPECT_EQ(runner.step(1, 1, false), TransitionStep::Drew); // bytes 0..1
    EXPECT_TRUE(isNew(0));
    EXPECT_TRUE(isNew(257));
    EXPECT_FALSE(isNew(2));

    // The clock jumps from 1 to 10. The range starts at the last progress, so the bytes in between
    // are not skipped when steps come late.
    EXPECT_EQ(runner.step(10, 10, false), TransitionStep::Drew); // bytes 1..10
    EXPECT_TRUE(isNew(10));
    EXPECT_TRUE(isNew(522)); // 522 mod 256 = 10
    EXPECT_FALSE(isNew(11));
    EXPECT_FALSE(isNew(255));

    EXPECT_EQ(runner.step(300, 300, false), TransitionStep::Drew); // bytes 10..300: the rest
    EXPECT_TRUE(samePixels(s.out, s.to));
    // The end is judged by the previous progress. Judged by the current one, step 300 would have
    // ended the run without wiping bytes 11 to 255 itself.
    EXPECT_EQ(runner.step(301, 301, false), TransitionStep::Ended); // previous progress > 255
}

TEST(TransitionRunner, BlockStartValuesFollowEachPattern) {
    struct Case {
        int pattern;
        int row;
        int column;
        int value;
    };
    // Zero starts a cell at once, and a negative value makes it wait that many units. The numbers
    // fit simple sums: pattern 1 gives -10 x (1 x 20 + 2) = -220, pattern 3 gives -10 x (3 x 20 +
    // 2) = -620, and patterns 5 and 6 give -350 x 5 and -350 x 28, the diagonal steps from the
    // first and the last cell. In pattern 10 each row adds another -200, so row 2, column 5 gets
    // -400 - 600.
    const Case cases[] = {
        {0, 5, 5, 0},
        {1, 1, 2, -220},
        {2, 0, 0, -2990},
        {2, 14, 19, 0},
        {3, 2, 3, -620},
        {4, 2, 3, -3320},
        {5, 2, 3, -1750},
        {6, 2, 3, -9800},
        {7, 0, 0, 0},       // corners first
        {7, 7, 10, -2441},  // trunc(-200 x sqrt(149))
        {7, 1, 2, -447},    // trunc(-200 x sqrt(5))
        {8, 7, 10, 0},      // centre first
        {8, 14, 19, -2280}, // trunc(-200 x sqrt(130))
        {9, 3, 4, 0},       // no generator: every draw is 0
        // No generator: column i swaps with column 0 in turn, so column 0
        // ends with 2850 and column i >= 1 with 150 (i - 1).
        {10, 0, 0, -2850},
        {10, 0, 1, 0},
        {10, 2, 5, -1000},
    };
    for (const Case& c : cases) {
        const auto cells = transition::blockStartValues(c.pattern, nullptr);
        // Cells are stored row by row, 20 to a row, so row 14, column 19 is cell 299.
        EXPECT_EQ(cells[std::size_t(c.row * 20 + c.column)], c.value)
            << "pattern " << c.pattern << " cell " << c.row << "," << c.column;
    }

    // Pattern 9 draws one value per cell in cell order.
    Random random(1234), reference(1234);
    const auto cells = transition::blockStartValues(9, &random);
    // Three cells are enough to catch a wrong order or an extra draw, since either would shift the
    // values after the first.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(cells[std::size_t(k)], -(reference.next() % 3000));
}

TEST(TransitionRunner, BlockPatternTwoStartsWithTheLastCellAndTheFirstAfter2990Units) {
    Screens s;
    TransitionRunner runner;
    // Method 5 runs block pattern 2, as method 3 runs pattern 0.
    s.start(runner, 5);
    const auto isNew = [&](int x, int y) { return s.out.GetPixelRaw(x, y) == newAt(x, y); };

    // A cell gains 4 pixels of side for every 300 units past its start. The last cell starts at 0,
    // so at 299 it has no size yet.
    EXPECT_EQ(runner.step(299, 299, false), TransitionStep::Drew);
    EXPECT_TRUE(samePixels(s.out, s.from)); // the last cell is still in stage 0

    EXPECT_EQ(runner.step(300, 300, false), TransitionStep::Drew);
    EXPECT_TRUE(isNew(763, 563)); // a 4 x 4 square at the last cell's corner
    EXPECT_FALSE(isNew(764, 563));
    EXPECT_FALSE(isNew(760, 564));
    EXPECT_FALSE(isNew(723, 563)); // the cell before waits 10 more units

    // The first cell starts at -2990, and -2990 + 3289 = 299 is one unit short of its first
    // square. The last cell passed its full 40 pixels at 3000.
    EXPECT_EQ(runner.step(3289, 3289, false), TransitionStep::Drew);
    EXPECT_TRUE(isNew(799, 599)); // the last cell is full
    EXPECT_FALSE(isNew(0, 0));
    EXPECT_EQ(runner.step(3290, 3290, false), TransitionStep::Drew);
    EXPECT_TRUE(isNew(3, 3)); // 2990 units later the first cell grows
    EXPECT_FALSE(isNew(4, 0));

    // -2990 + 5990 = 3000, ten stages of 4 pixels, fills the first cell, which is the last to
    // finish. The end comes one unit later so that this picture is still drawn.
    EXPECT_EQ(runner.step(5990, 5990, false), TransitionStep::Drew);
    EXPECT_TRUE(samePixels(s.out, s.to));
    EXPECT_EQ(runner.step(5991, 5991, false), TransitionStep::Ended);
}

TEST(TransitionRunner, AllCellsAtOnceAndARestartForgetsTheOldCells) {
    Screens s;
    TransitionRunner runner;
    s.start(runner, 3); // pattern 0
    EXPECT_EQ(runner.step(600, 600, false), TransitionStep::Drew);
    // The first cell, one from the middle and the last. Cell 137 lies in column 17 and row 6, so
    // its corner is (680, 240).
    for (int cell : {0, 137, 299}) {
        const int x = cell % 20 * 40, y = cell / 20 * 40;
        EXPECT_EQ(s.out.GetPixelRaw(x + 7, y + 7), newAt(x + 7, y + 7)) << cell; // side 8
        EXPECT_EQ(s.out.GetPixelRaw(x + 8, y), oldAt(x + 8, y)) << cell;
    }

    // Method 5 again after its first cell began: a fresh table starts it over.
    s.start(runner, 5);
    EXPECT_EQ(runner.step(3290, 3290, false), TransitionStep::Drew);
    // Wipes out what the earlier runs drew, so that a new pixel found below could only come from
    // the restarted run.
    ASSERT_TRUE(s.out.CopyFrom(s.from));
    s.start(runner, 5);
    // With a fresh table the first cell stands at -2990 + 300 = -2690 and stays hidden. Had its
    // old count been kept, it would already be past 300 and drawn.
    EXPECT_EQ(runner.step(300, 300, false), TransitionStep::Drew);
    EXPECT_EQ(s.out.GetPixelRaw(0, 0), oldAt(0, 0));
}

TEST(TransitionRunner, GrowingRectanglesRevealTheNewPicture) {
    const std::uint32_t black = 0xFF000000u;
    struct Probe {
        int x;
        int y;
        std::uint32_t expected;
    };
    struct Case {
        int method;
        std::uint32_t progress;
        std::vector<Probe> probes;
    };
    // At progress p, method 14 shows p columns by 3p / 4 rows, so 400 gives 400 x 300 and 1 gives
    // a height of 0. Method 15 adds the old picture pushed away from the same corner: its (0, 0)
    // lands on (400, 300), and the two areas left over are black. Methods 16 and 17 uncover p full
    // rows and p full columns.
    const Case cases[] = {
        {14,
         400,
         {{399, 299, newAt(399, 299)}, {400, 299, oldAt(400, 299)}, {399, 300, oldAt(399, 300)}}},
        {14, 1, {{0, 0, oldAt(0, 0)}}}, // (0, 0, 1, 0) is empty: nothing drawn
        {15,
         400,
         {{399, 299, newAt(399, 299)},
          {400, 300, oldAt(0, 0)},
          {799, 599, oldAt(399, 299)},
          {0, 300, black},
          {399, 599, black},
          {400, 0, black},
          {799, 299, black}}},
        {16, 400, {{799, 399, newAt(799, 399)}, {0, 400, oldAt(0, 400)}}},
        {17, 400, {{399, 599, newAt(399, 599)}, {400, 0, oldAt(400, 0)}}},
    };
    for (const Case& c : cases) {
        Screens s;
        TransitionRunner runner;
        s.start(runner, c.method);
        EXPECT_EQ(runner.step(c.progress, c.progress, false), TransitionStep::Drew);
        for (const Probe& p : c.probes)
            EXPECT_EQ(s.out.GetPixelRaw(p.x, p.y), p.expected)
                << "method " << c.method << " at " << p.x << "," << p.y;
    }

    // Each ends on the first step past its full size.
    for (auto [method, last] : {std::pair{14, 800u}, {15, 800u}, {16, 600u}, {17, 800u}}) {
        Screens s;
        TransitionRunner runner;
        s.start(runner, method);
        // Methods 14 and 15 fill the screen at 800, as 800 x 3 / 4 = 600; method 16 needs only the
        // 600 rows.
        EXPECT_EQ(runner.step(last, last, false), TransitionStep::Drew) << method;
        EXPECT_TRUE(samePixels(s.out, s.to)) << method;
        EXPECT_EQ(runner.step(last + 1, last + 1, false), TransitionStep::Ended) << method;
    }
}

TEST(TransitionRunner, ZoomTrailsTowardsTheCentreAndEndsWithTheNewPicture) {
    Screens s;
    TransitionRunner runner;
    s.start(runner, 2);
    // p = 10: factor 1.2499..., centre 640 x 480 at (80, 60) stretched over the
    // screen; (0, 0) becomes the byte average of old (0, 0) and old (80, 60).
    EXPECT_EQ(runner.step(10, 10, false), TransitionStep::Drew);
    // Averaged byte by byte from 0x7F000000 and 0x7F03C050: 0x7F stays, 0x03 halves to 0x01
    // rounded down, 0xC0 to 0x60 and 0x50 to 0x28.
    EXPECT_EQ(s.out.GetPixelRaw(0, 0), 0x7F016028u);
    for (std::uint32_t t = 20; t <= 390; t += 10)
        ASSERT_EQ(runner.step(t, t, false), TransitionStep::Drew) << t;
    // The zoom does not arrive at the new picture by itself; the step that ends the run puts it
    // there.
    EXPECT_FALSE(samePixels(s.out, s.to));
    EXPECT_EQ(runner.step(400, 400, false), TransitionStep::Ended);
    EXPECT_TRUE(samePixels(s.out, s.to));
}

} // namespace
} // namespace quilla
