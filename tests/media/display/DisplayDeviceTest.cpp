/*
 * Checks which parts of the composed picture DisplayDevice hands to the window. A layer change
 * marks rectangles in the DirtyRegion; render composes them from the LayerList into the screen
 * surface and, if its second argument is true, presents them and empties the region. The headless
 * platform records each presentation and keeps the shown pixels, so the tests can compare both.
 */
#include "media/display/DisplayDevice.h"
#include "media/layer/LayerList.h"
#include "media/surface/Surface.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

using namespace quilla;

namespace {

// A window with one red full-screen layer, already presented once. Member order matters: layers
// keeps the address of region, and display is built from platform, layers and screen. The layer is
// declared last, so it is destroyed first and can leave a list that still exists.
struct Screen {
    platform::HeadlessPlatform platform;
    Surface screen;
    DirtyRegion region;
    LayerList layers{&region};
    DisplayDevice display{platform, layers, screen};
    Surface picture;
    Layer layer;

    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    Screen() {
        EXPECT_TRUE(platform.createWindow("t", 800, 600));
        EXPECT_TRUE(screen.Create(800, 600, 32));
        EXPECT_TRUE(picture.Create(800, 600, 32));
        picture.FillRect({0, 0, 800, 600}, 0x000000FF, 255); // red
        layers.Add(layer);
        layers.SetSurface(layer, &picture);
        // Setting the surface marked its whole area. This render uses that up, and the recorded
        // presentation is dropped after it, so each test starts with a clean region and a count of
        // zero.
        display.render(false, true);
        platform.clearPresentations();
    }
};

} // namespace

TEST(DisplayDevice, PresentsExactlyTheDirtyRectangles) {
    Screen s;
    // Drawing into the picture marks nothing by itself; the Invalidate call below does. FillRect
    // takes red in the lowest byte, while the pixels read back further down hold blue there.
    s.picture.FillRect({11, 20, 31, 40}, 0x00FF0000, 255); // blue square
    s.layers.Invalidate(s.layer, {11, 20, 31, 40});
    s.display.render(false, true);
    // Asserted, not expected, because the next line indexes the list.
    ASSERT_EQ(s.platform.presentations().size(), 1u);
    const auto& p = s.platform.presentations()[0];
    EXPECT_FALSE(p.full);
    ASSERT_EQ(p.rects.size(), 1u);
    // Composed rectangles are widened to even x on both sides.
    EXPECT_EQ(p.rects[0], (Rect{10, 20, 32, 40}));
    // The window shows what was composed: blue inside, red around it.
    const auto& shown = s.platform.screen();
    EXPECT_EQ(shown[20 * 800 + 11], s.screen.GetPixelRaw(11, 20));
    // The bounds leave a little room for blending. With the formula shown in LayerListTest, a
    // weight of 255 takes a channel from 0 only to 255 x 255 >> 8 = 254.
    EXPECT_GT(shown[20 * 800 + 11] & 0xFF, 250u);         // blue
    EXPECT_LT((shown[20 * 800 + 11] >> 16) & 0xFF, 5u);
    EXPECT_GT((shown[0] >> 16) & 0xFF, 250u);              // red
    EXPECT_LT(shown[0] & 0xFF, 5u);
    // Nothing changed since: nothing is presented.
    s.display.render(false, true);
    EXPECT_EQ(s.platform.presentations().size(), 1u);
}

// The 101 rectangles are 2 pixels wide and 6 apart, the last one at x = 600 to 602. They neither
// touch nor leave the screen, so none is merged or clipped away before the limit is passed.
TEST(DisplayDevice, OverflowOrForceSendsTheWholePicture) {
    Screen s;
    for (int i = 0; i < 101; ++i) // more rectangles than the region keeps
        s.layers.Invalidate(s.layer, {i * 6, 0, i * 6 + 2, 2});
    s.display.render(false, true);
    ASSERT_EQ(s.platform.presentations().size(), 1u);
    EXPECT_TRUE(s.platform.presentations()[0].full);
    // The region is empty again here, so the second full picture is due to the force argument
    // alone.
    s.display.render(true, true);
    EXPECT_TRUE(s.platform.presentations()[1].full);
}

TEST(DisplayDevice, ComposingWithoutPresentingKeepsTheRegion) {
    Screen s;
    s.layers.Invalidate(s.layer, {0, 0, 8, 8});
    s.display.render(false, false);
    EXPECT_TRUE(s.platform.presentations().empty());
    // The first call composed without presenting. Had it emptied the region, this call would have
    // nothing to send.
    s.display.render(false, true);
    ASSERT_EQ(s.platform.presentations().size(), 1u);
    EXPECT_EQ(s.platform.presentations()[0].rects[0], (Rect{0, 0, 8, 8}));
}

TEST(DisplayDevice, WaitsWhileATransitionDraws) {
    Screen s;
    s.display.setTransitionRunning(true);
    s.layers.Invalidate(s.layer, {0, 0, 8, 8});
    // Even a forced render is held back while the transition runs.
    s.display.render(true, true);
    EXPECT_TRUE(s.platform.presentations().empty());
    s.display.setTransitionRunning(false);
    // Not forced, so the presentation has to come from the rectangle that was kept meanwhile.
    s.display.render(false, true);
    EXPECT_EQ(s.platform.presentations().size(), 1u);
}
