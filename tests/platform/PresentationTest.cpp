#include "platform/FramePacer.h"
#include "platform/FrameTimeLog.h"
#include "platform/ShownPicture.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

using namespace quilla;
using namespace quilla::platform;
using namespace std::chrono_literals;

namespace {

struct Picture {
    int width = 8, height = 6, pitch = 10; // a pitch wider than the picture
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(60, 0xFF000000u);
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * pitch + x)]; }
    Rect take(ShownPicture& shown, const Rect& area) {
        return shown.take(pixels.data(), width, height, pitch, area);
    }
};

} // namespace

TEST(ShownPicture, PassesOnlyRowsThatDifferFromWhatWasSent) {
    ShownPicture shown;
    Picture p;
    const Rect whole{0, 0, 8, 6};
    EXPECT_EQ(p.take(shown, whole), whole) << "the first picture is new everywhere";
    EXPECT_TRUE(p.take(shown, whole).empty()) << "the same picture again";
    EXPECT_TRUE(p.take(shown, {2, 1, 6, 5}).empty()) << "an unchanged dirty rectangle";

    p.at(3, 2) = 0xFFFFFFFFu;
    p.at(4, 4) = 0xFF00FF00u;
    EXPECT_EQ(p.take(shown, {2, 0, 6, 6}), (Rect{2, 2, 6, 5})) << "the band of changed rows, as wide as asked";
    EXPECT_TRUE(p.take(shown, whole).empty()) << "the copy took the change";

    // A change outside the rectangle asked for is not looked at (nor taken).
    p.at(7, 0) = 0xFF0000FFu;
    EXPECT_TRUE(p.take(shown, {0, 1, 8, 6}).empty());
    EXPECT_EQ(p.take(shown, whole), (Rect{0, 0, 8, 1}));

    // Clipped to the picture; areas outside it give nothing.
    p.at(0, 5) = 0xFF123456u;
    EXPECT_EQ(p.take(shown, {-4, 3, 100, 100}), (Rect{0, 5, 8, 6}));
    EXPECT_TRUE(p.take(shown, {8, 0, 12, 6}).empty());
}

TEST(ShownPicture, StartsAfreshAfterForgettingOrForAnotherSize) {
    ShownPicture shown;
    Picture p;
    const Rect whole{0, 0, 8, 6};
    (void)p.take(shown, whole);
    shown.forget(); // the window lost its picture: it must all be sent again
    EXPECT_EQ(p.take(shown, whole), whole);

    Picture wider;
    wider.width = 10;
    EXPECT_EQ(wider.take(shown, {0, 0, 10, 6}), (Rect{0, 0, 10, 6}));
    EXPECT_TRUE(shown.take(nullptr, 10, 6, 10, {0, 0, 10, 6}).empty());
    EXPECT_TRUE(shown.take(wider.pixels.data(), 10, 6, 9, {0, 0, 10, 6}).empty()) << "pitch below width";
}

TEST(FramePacer, ShowsPicturesNoCloserThanTheRefreshAndKeepsAnEvenGrid) {
    using Clock = FramePacer::Clock;
    FramePacer pacer(50); // 20 ms
    EXPECT_EQ(pacer.period(), 20ms);
    const Clock::time_point t0{1s};
    EXPECT_TRUE(pacer.due(t0)) << "nothing shown yet";
    pacer.shown(t0);
    EXPECT_FALSE(pacer.due(t0 + 19ms));
    EXPECT_EQ(pacer.untilDue(t0 + 5ms), 15ms);
    EXPECT_TRUE(pacer.due(t0 + 20ms));
    EXPECT_EQ(pacer.untilDue(t0 + 25ms), Clock::duration::zero());

    // Shown a little late: the next turn stays on the grid (t0 + 40 ms), so
    // a steady stream is shown at an even rate.
    pacer.shown(t0 + 23ms);
    EXPECT_FALSE(pacer.due(t0 + 39ms));
    EXPECT_TRUE(pacer.due(t0 + 40ms));
    // After a pause the grid starts from the picture shown.
    pacer.shown(t0 + 500ms);
    EXPECT_FALSE(pacer.due(t0 + 519ms));
    EXPECT_TRUE(pacer.due(t0 + 520ms));
    // Shown out of turn (the window was exposed): the next waits a whole
    // period from then.
    pacer.shown(t0 + 510ms);
    EXPECT_FALSE(pacer.due(t0 + 529ms));
    EXPECT_TRUE(pacer.due(t0 + 530ms));
}

TEST(FramePacer, UnknownRatesAreSixtyAndTheRenderersOwnWaitShortensThePeriod) {
    EXPECT_EQ(FramePacer(0).period(), std::chrono::nanoseconds(16'666'666));
    EXPECT_EQ(FramePacer(-5).period(), std::chrono::nanoseconds(16'666'666));
    EXPECT_EQ(FramePacer(100, true).period(), 7500us);
}

TEST(FrameTimeLog, WritesOneLinePerPictureWithTheTimeSinceTheOneBefore) {
    test::TempDir dir;
    const auto path = dir.path() / "frames.txt";
    {
        FrameTimeLog log;
        ASSERT_TRUE(log.open(path.string()));
        const FrameTimeLog::Clock::time_point t0{5s};
        log.shown(t0);
        log.shown(t0 + 16667us);
        log.shown(t0 + 50ms);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "0.000\n16.667\n33.333\n");

    FrameTimeLog bad;
    EXPECT_FALSE(bad.open((dir.path() / "missing" / "frames.txt").string()));
    bad.shown(FrameTimeLog::Clock::now()); // nothing to write to: no harm
}
