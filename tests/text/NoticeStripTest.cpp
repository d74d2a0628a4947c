#include "TextFixture.h"

#include "media/layer/DirtyRegion.h"
#include "media/layer/LayerList.h"
#include "text/NoticeStrip.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

TEST(NoticeStripTest, NoticesRiseStayAndSinkSideBySide) {
    test::MemoryTextPictures pictures;
    pictures.add("nmQuickSave.png", 300, 40, 0xFF0000FF);
    pictures.add("nmSystemSave.png", 600, 30, 0xFF00FF00);
    DirtyRegion region;
    LayerList layers(&region);
    NoticeStrip strip(&layers, &pictures);
    EXPECT_FALSE(strip.Show("missing.png", 500));
    ASSERT_TRUE(strip.Show("nmQuickSave.png", 50));
    const Layer& quick = *strip.layer(0);
    EXPECT_EQ(quick.z(), NoticeStrip::kZ);
    EXPECT_EQ(quick.x(), 0);
    EXPECT_EQ(quick.y(), 600);

    // Rising by the elapsed ticks (1 on the first call), never above fully
    // visible; nothing when the tick count did not change.
    struct Step {
        std::uint32_t now;
        int y;
    };
    for (const Step s : {Step{100, 599}, Step{100, 599}, Step{110, 589}, Step{140, 560},
                         Step{145, 560}, Step{151, 566}, Step{180, 595}, Step{185, 600}}) {
        strip.Advance(s.now);
        ASSERT_EQ(strip.count(), 1u) << s.now;
        EXPECT_EQ(quick.y(), s.y) << s.now;
    }
    // Finished: removed on the next pass.
    strip.Advance(186);
    EXPECT_EQ(strip.count(), 0u);

    // Side by side; one that would reach past the right edge starts at 0.
    ASSERT_TRUE(strip.Show("nmQuickSave.png", 500));
    ASSERT_TRUE(strip.Show("nmQuickSave.png", 500));
    ASSERT_TRUE(strip.Show("nmSystemSave.png", 500));
    EXPECT_EQ(strip.layer(0)->x(), 0);
    EXPECT_EQ(strip.layer(1)->x(), 300);
    EXPECT_EQ(strip.layer(2)->x(), 0);
}

} // namespace
} // namespace quilla
