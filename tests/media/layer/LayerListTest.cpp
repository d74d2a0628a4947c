/*
 * Checks how LayerList keeps layers in drawing order, marks screen areas when they change and
 * composes them onto an 800 x 600 surface. Setters go through the list, which compares old and new
 * state and adds the affected areas to its DirtyRegion. ComposeAll draws the whole screen,
 * ComposeDirty only the marked rectangles, and ComposeAnimation one tier of animation depths. Most
 * tests clear the region after their setup, because placing a layer marks its area too.
 */
#include "media/layer/LayerList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quilla {
namespace {

// Writes raw pixel values, alpha included, so the expected colours are exact. Uses EXPECT because
// ASSERT cannot return from a function with a result.
Surface solid(int width, int height, std::uint32_t raw) {
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = raw;
    return s;
}

// The rectangles in held order, without the slots that are no longer valid.
std::vector<Rect> validRects(const DirtyRegion& r) {
    std::vector<Rect> out;
    for (int i = 0; i < r.count(); ++i)
        if (r.isValid(i)) out.push_back(r.rect(i));
    return out;
}

class LayerListTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(screen.Create(800, 600, 32)); }

    // Adds a shown, opaque, non-blending layer showing `surface` at (x, y).
    void place(Layer& layer, Surface& surface, int x, int y, int z) {
        // The order matters. SetSurface moves the layer to the origin and turns blending on, so
        // blending and position have to be set after it.
        ASSERT_TRUE(list.Add(layer));
        list.SetSurface(layer, &surface);
        list.SetBlend(layer, false);
        list.SetZ(layer, z);
        list.SetPosition(layer, x, y);
    }

    // Declared before the list, which keeps its address.
    DirtyRegion region;
    LayerList list{&region};
    Surface screen;
};

TEST_F(LayerListTest, AddTwiceKeepsOneEntryAndLayersLeaveWhenDestroyed) {
    Layer a;
    EXPECT_TRUE(list.Add(a));
    EXPECT_FALSE(list.Add(a));
    EXPECT_EQ(list.Layers().size(), 1u);
    {
        // A layer takes itself out of its list when it is destroyed, so the list is not left with
        // a dangling pointer at the end of this block.
        Layer b;
        ASSERT_TRUE(list.Add(b));
        EXPECT_EQ(list.Layers().size(), 2u);
    }
    EXPECT_EQ(list.Layers(), (std::vector<Layer*>{&a}));
    // A list can be built without a region; it then has nothing to mark.
    LayerList other;
    EXPECT_FALSE(other.Add(a)) << "a layer belongs to one list";
}

TEST_F(LayerListTest, InitialLayerStateAndOpacityClamp) {
    Layer layer;
    EXPECT_EQ(layer.z(), 10);
    // A new layer starts at 256, a value that SetOpacity cannot store because it clamps to 0 to
    // 255.
    EXPECT_EQ(layer.opacity(), 256);
    EXPECT_TRUE(layer.enabled());
    EXPECT_FALSE(layer.shown());
    EXPECT_FALSE(layer.blend());
    ASSERT_TRUE(list.Add(layer));
    for (auto [given, stored] : {std::pair{300, 255}, {-4, 0}, {128, 128}}) {
        list.SetOpacity(layer, given);
        EXPECT_EQ(list.Opacity(layer), stored);
    }
}

// A layer can hold three surfaces at once, and the strongest one present is drawn. The owned
// surface here has no pixels yet, so being set is what counts, not its content.
TEST_F(LayerListTest, DrawnSurfacePrefersOwnedThenSecondThenMain) {
    Surface main = solid(1, 1, 1), second = solid(1, 1, 2);
    Layer layer;
    EXPECT_FALSE(layer.hasSurface());
    layer.setMainSurface(&main);
    EXPECT_EQ(layer.drawnSurface(), &main);
    layer.setSecondSurface(&second);
    EXPECT_EQ(layer.drawnSurface(), &second);
    auto owned = std::make_unique<Surface>();
    // Taken before the move, which leaves the unique_ptr empty.
    Surface* ownedRaw = owned.get();
    layer.setOwnedSurface(std::move(owned));
    EXPECT_EQ(layer.drawnSurface(), ownedRaw);
}

TEST_F(LayerListTest, SetSurfaceShowsItWholeAtTheOriginAndInvalidates) {
    Surface s = solid(40, 30, 0xFF00FF00);
    Layer layer;
    ASSERT_TRUE(list.Add(layer));
    list.SetPosition(layer, 5, 5);
    EXPECT_EQ(region.count(), 0) << "no surface: nothing to invalidate";
    // Resets the flag so that the later check sees only what SetSurface does.
    list.SetChanged(false);
    list.SetSurface(layer, &s);
    // The position set before is lost: a new surface starts at the origin and shows its full size.
    EXPECT_EQ(layer.x(), 0);
    EXPECT_EQ(layer.sourceRect(), (Rect{0, 0, 40, 30}));
    EXPECT_TRUE(layer.shown());
    EXPECT_TRUE(layer.blend());
    EXPECT_TRUE(list.changed());
    EXPECT_EQ(validRects(region), (std::vector<Rect>{{0, 0, 40, 30}}));
    EXPECT_TRUE(list.NeedsRedraw());
}

TEST_F(LayerListTest, MovingInvalidatesOldAndNewAreas) {
    Surface s = solid(10, 10, 0xFFFFFFFF);
    Layer layer;
    ASSERT_TRUE(list.Add(layer));
    list.SetSurface(layer, &s);
    region.Clear();
    list.SetPosition(layer, 0, 0);
    EXPECT_EQ(region.count(), 0) << "unchanged position does nothing";
    // Force marks the area even without a move. The old and new areas are the same, so one
    // rectangle results.
    list.SetPosition(layer, 0, 0, Force::Yes);
    EXPECT_EQ(validRects(region), (std::vector<Rect>{{0, 0, 10, 10}}));
    region.Clear();
    list.SetPosition(layer, 100, 50);
    // The old place has to be redrawn as well, or the layer would leave its picture behind.
    EXPECT_EQ(validRects(region), (std::vector<Rect>{{0, 0, 10, 10}, {100, 50, 110, 60}}));
}

TEST_F(LayerListTest, AlignPlacesTheDrawnSurface) {
    Surface s = solid(200, 100, 0);
    // The low digit places vertically: 0 centre, 1 top, 2 bottom. The 0x100 digit places
    // horizontally: 0 centre, 1 left, 2 right. With a 200 x 100 surface the centre is (800 - 200)
    // / 2 = 300 and (600 - 100) / 2 = 250, the right edge 600 and the bottom 500.
    struct Case {
        int flags, x, y;
    } cases[] = {{0x0000, 300, 250}, {0x0001, 300, 0},   {0x0002, 300, 500},
                 {0x0100, 0, 250},   {0x0200, 600, 250}, {0x0201, 600, 0}};
    Layer layer;
    ASSERT_TRUE(list.Add(layer));
    list.SetSurface(layer, &s);
    for (const Case& c : cases) {
        list.Align(layer, c.flags);
        EXPECT_EQ(layer.x(), c.x) << c.flags;
        EXPECT_EQ(layer.y(), c.y) << c.flags;
    }
    // A hidden layer moves without invalidating.
    list.SetShown(layer, false);
    region.Clear();
    list.Align(layer, 0);
    EXPECT_EQ(layer.x(), 300);
    EXPECT_EQ(region.count(), 0);
}

TEST_F(LayerListTest, ShowRemoveAndZInvalidate) {
    Surface s = solid(10, 10, 0);
    Layer layer;
    ASSERT_TRUE(list.Add(layer));
    list.SetSurface(layer, &s);
    region.Clear();
    list.SetShown(layer, true);
    EXPECT_EQ(region.count(), 0) << "unchanged";
    // Hiding marks the area the layer covered, so that what lies below appears again.
    list.SetShown(layer, false);
    EXPECT_EQ(region.count(), 1);
    region.Clear();
    list.SetZ(layer, 99);
    // A change of depth marks the area even while the layer is hidden.
    EXPECT_EQ(region.count(), 1);
    region.Clear();
    list.Remove(layer);
    EXPECT_EQ(region.count(), 0) << "hidden layers leave without invalidating";
    EXPECT_TRUE(list.Layers().empty());
    // Operations on a layer outside the list do nothing.
    list.SetPosition(layer, 7, 7);
    list.SetShown(layer, true);
    // Both calls had no effect: the layer keeps the position and the hidden state it had when it
    // left.
    EXPECT_EQ(layer.x(), 0);
    EXPECT_FALSE(layer.shown());
    EXPECT_FALSE(list.IsShown(layer));
}

TEST_F(LayerListTest, InvalidateForms) {
    Surface s = solid(10, 10, 0);
    Layer layer;
    ASSERT_TRUE(list.Add(layer));
    list.SetSurface(layer, &s);
    list.SetPosition(layer, 100, 100);
    region.Clear();
    // Given relative to the layer, so (1, 2) becomes (101, 102) on the screen. InvalidateRect does
    // the same when a layer is passed and takes screen coordinates when none is.
    list.Invalidate(layer, {1, 2, 3, 4});
    list.InvalidateRect({20, 20, 25, 25}, &layer);
    list.InvalidateRect({700, 500, 710, 510});
    EXPECT_EQ(
        validRects(region),
        (std::vector<Rect>{{101, 102, 103, 104}, {120, 120, 125, 125}, {700, 500, 710, 510}}));
    // Three of the hundred places are used.
    EXPECT_EQ(list.FreeRectangles(), 97);
    list.Invalidate();
    EXPECT_TRUE(region.full());
    // A full region holds one screen-sized rectangle, so 99 places are reported although it takes
    // no more.
    EXPECT_EQ(list.FreeRectangles(), 99);
    LayerList detached;
    EXPECT_EQ(detached.FreeRectangles(), 0);
}

TEST_F(LayerListTest, HigherZDrawsOver) {
    Surface red = solid(10, 10, 0xFFFF0000), blue = solid(10, 10, 0xFF0000FF);
    Layer a, b;
    place(a, red, 0, 0, 100);
    // Overlaps the first layer from x = 5 to 10; the pixel at x = 7 shows which one was drawn
    // last.
    place(b, blue, 5, 0, 200);
    list.ComposeAll(screen, AnimationLayers::Skip, SnapshotLayers::Skip);
    EXPECT_EQ(screen.GetPixelRaw(7, 0), 0xFF0000FFu);
    list.SetZ(a, 300);
    list.ComposeAll(screen, AnimationLayers::Skip, SnapshotLayers::Skip);
    EXPECT_EQ(screen.GetPixelRaw(7, 0), 0xFFFF0000u);
    // The list is kept sorted by rising z, so changing the depth also moves the layer to the end.
    EXPECT_EQ(list.Layers(), (std::vector<Layer*>{&b, &a}));
}

// Four ways to put a pixel on the screen. Copy overwrites everything, alpha included. Keyed skips
// pixels with alpha 0, copies the others and ignores the opacity of 10. The last two blend by
// pixel alpha, scaled by the opacity.
TEST_F(LayerListTest, DrawingModes) {
    // Source: one transparent, one half-transparent pixel over a grey screen.
    Surface src;
    ASSERT_TRUE(src.Create(2, 1, 32));
    src.row32(0)[0] = 0x00FF0000;
    src.row32(0)[1] = 0x80FF0000;
    struct Case {
        const char* what;
        bool blend, keyed;
        int opacity;
        // For the opacity case with weight 64: red is 128 + (127 x 64 >> 8) = 159 or 0x9F, green
        // and blue are 128 - 32 = 96 or 0x60, and alpha is 255 - 32 = 223 or 0xDF.
        std::uint32_t p0, p1;
    } cases[] = {
        {"copy", false, false, 255, 0x00FF0000, 0x80FF0000},
        {"keyed", true, true, 10, 0xFF808080, 0x80FF0000},
        // d + (((s - d) x 128) >> 8): red 128 + 63, others 128 - 64, alpha 255 - 64
        {"alpha", true, false, 255, 0xFF808080, 0xBFBF4040},
        // weight (128 x 128) >> 8 = 64
        {"opacity", true, false, 128, 0xFF808080, 0xDF9F6060},
    };
    for (const Case& c : cases) {
        Layer layer;
        ASSERT_TRUE(list.Add(layer));
        list.SetSurface(layer, &src);
        // Set after the surface, because SetSurface turns blending on.
        list.SetBlend(layer, c.blend);
        layer.setKeyed(c.keyed);
        list.SetOpacity(layer, c.opacity);
        // Grey again for each case, since the blended results depend on what was there before.
        screen.FillRect(0x808080, 255);
        list.ComposeAll(screen, AnimationLayers::Skip, SnapshotLayers::Skip);
        EXPECT_EQ(screen.GetPixelRaw(0, 0), c.p0) << c.what;
        EXPECT_EQ(screen.GetPixelRaw(1, 0), c.p1) << c.what;
    }
}

// A layer has to be enabled and shown to be drawn at all. Snapshot-only layers and those at
// animation depths need their own option on top of that. The depth is compared exactly: 940110 is
// an animation depth, 940100 an ordinary one.
TEST_F(LayerListTest, CompositionFilter) {
    Surface s = solid(1, 1, 0xFF000001);
    struct Case {
        const char* what;
        int z;
        bool snapshotOnly, enabled, shown;
        bool inScreen, withAnimation, withSnapshot;
    } cases[] = {
        {"plain", 10, false, true, true, true, true, true},
        {"hidden", 10, false, true, false, false, false, false},
        {"disabled", 10, false, false, true, false, false, false},
        {"snapshot-only", 10, true, true, true, false, false, true},
        {"lower animation", 920000, false, true, true, false, true, false},
        {"upper animation", 940110, false, true, true, false, true, false},
        {"next to an animation depth", 940100, false, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        Layer layer;
        place(layer, s, 0, 0, c.z);
        layer.setSnapshotOnly(c.snapshotOnly);
        layer.setEnabled(c.enabled);
        // Comes after place, which shows the layer by giving it a surface.
        list.SetShown(layer, c.shown);
        // Composes onto a cleared screen and reports whether the one test pixel was drawn. The
        // layer's pixel is not zero, so any other value than zero means yes.
        auto drawnWith = [&](AnimationLayers a, SnapshotLayers sn) {
            screen.Clear();
            list.ComposeAll(screen, a, sn);
            return screen.GetPixelRaw(0, 0) != 0;
        };
        EXPECT_EQ(drawnWith(AnimationLayers::Skip, SnapshotLayers::Skip), c.inScreen) << c.what;
        EXPECT_EQ(drawnWith(AnimationLayers::Include, SnapshotLayers::Skip), c.withAnimation)
            << c.what;
        EXPECT_EQ(drawnWith(AnimationLayers::Skip, SnapshotLayers::Include), c.withSnapshot)
            << c.what;
    }
}

TEST_F(LayerListTest, ComposeAnimationDrawsOnlyItsTier) {
    Surface lower = solid(1, 1, 0xFF000001), upper = solid(1, 1, 0xFF000002),
            other = solid(1, 1, 0xFF000003);
    Layer a, b, c;
    place(a, lower, 0, 0, 920000);
    place(b, upper, 1, 0, 940110);
    place(c, other, 2, 0, 10);
    list.ComposeAnimation(screen, AnimationTier::Upper, SnapshotLayers::Skip);
    EXPECT_EQ(screen.GetPixelRaw(0, 0), 0u);
    EXPECT_EQ(screen.GetPixelRaw(1, 0), 0xFF000002u);
    EXPECT_EQ(screen.GetPixelRaw(2, 0), 0u);
    // The screen is not cleared in between: the lower tier is added to what is already there, and
    // the ordinary layer at x = 2 stays out both times.
    list.ComposeAnimation(screen, AnimationTier::Lower, SnapshotLayers::Skip);
    EXPECT_EQ(screen.GetPixelRaw(0, 0), 0xFF000001u);
    EXPECT_EQ(screen.GetPixelRaw(2, 0), 0u);
}

TEST_F(LayerListTest, ComposeDirtyDrawsOnlyTheEvenAlignedDirtyRectangles) {
    Surface full = solid(800, 600, 0xFF123456);
    Layer layer;
    place(layer, full, 0, 0, 10);
    // Drops the full-screen area marked by placing the layer; with it the whole screen would be
    // drawn.
    region.Clear();
    ASSERT_TRUE(region.Add({3, 10, 8, 11}));
    EXPECT_TRUE(list.ComposeDirty(screen, AnimationLayers::Skip, SnapshotLayers::Skip));
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(screen.GetPixelRaw(x, 10), x >= 2 && x < 8 ? 0xFF123456u : 0u) << x;
    EXPECT_EQ(screen.GetPixelRaw(4, 9), 0u);
    EXPECT_EQ(screen.GetPixelRaw(4, 11), 0u);
}

TEST_F(LayerListTest, ComposeDirtyClipsTheSourceRectangle) {
    // Pixel (x, y) of the source holds y * 100 + x; the layer shows its part
    // (10, 20)-(30, 40) at screen (100, 200).
    Surface src;
    ASSERT_TRUE(src.Create(50, 50, 32));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            src.row32(y)[x] = std::uint32_t(y * 100 + x);
    Layer layer;
    place(layer, src, 100, 200, 10);
    // Has to follow place, because setting a surface selects its whole area again. The layer now
    // covers (100, 200)-(120, 220).
    list.SetSourceRect(layer, {10, 20, 30, 40});
    region.Clear();
    ASSERT_TRUE(region.Add({110, 190, 140, 205}));
    EXPECT_TRUE(list.ComposeDirty(screen, AnimationLayers::Skip, SnapshotLayers::Skip));
    for (int y = 195; y < 215; ++y)
        for (int x = 95; x < 125; ++x) {
            // The overlap of the layer and the dirty rectangle (110, 190)-(140, 205).
            const bool inside = x >= 110 && x < 120 && y >= 200 && y < 205;
            const std::uint32_t expected =
                inside ? std::uint32_t((20 + y - 200) * 100 + (10 + x - 100)) : 0u;
            ASSERT_EQ(screen.GetPixelRaw(x, y), expected) << x << "," << y;
        }
    // No overlap: nothing drawn.
    region.Clear();
    ASSERT_TRUE(region.Add({500, 500, 510, 510}));
    // False reports that no layer touched a dirty rectangle.
    EXPECT_FALSE(list.ComposeDirty(screen, AnimationLayers::Skip, SnapshotLayers::Skip));
}

TEST_F(LayerListTest, ComposeNeedsAnEightHundredBySixHundredScreen) {
    Surface s = solid(4, 4, 0xFFFFFFFF);
    Layer layer;
    place(layer, s, 0, 0, 10);
    Surface small = solid(4, 4, 0);
    list.ComposeAll(small, AnimationLayers::Include, SnapshotLayers::Include);
    // Marks everything, so the refusal below is due to the size of the surface and not to an empty
    // region.
    list.MarkAllDirty();
    EXPECT_FALSE(list.ComposeDirty(small, AnimationLayers::Include, SnapshotLayers::Include));
    EXPECT_EQ(small.GetPixelRaw(0, 0), 0u);
}

TEST_F(LayerListTest, SourceRectChangeInvalidatesOldAndNewAreas) {
    Surface s = solid(100, 100, 0);
    Layer layer;
    place(layer, s, 10, 10, 10);
    region.Clear();
    // Without a rectangle the whole surface is selected, which is already the case here.
    list.SetSourceRect(layer);
    EXPECT_EQ(region.count(), 0) << "unchanged";
    list.SetSourceRect(layer, {0, 0, 20, 20});
    // The new area (10, 10)-(30, 30) lies inside the old one, so the region keeps only the larger
    // rectangle.
    EXPECT_EQ(validRects(region), (std::vector<Rect>{{10, 10, 110, 110}}));
}

} // namespace
} // namespace quilla
