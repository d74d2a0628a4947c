/*
 * Checks the exact pixels a stage composition paints: the background window, filters and colour
 * adjustments, stand placement and blending, and the two foreground layers. The fixture serves
 * pictures from memory through two caches and hands the composition its own main surface and
 * foreground layers. Backgrounds and stands are read back from the main surface, foregrounds from
 * their own surfaces. A background call comes first wherever stands are measured, because it
 * replaces the stale fill they would otherwise be compared with. Expected values are worked out by
 * hand or with the blend helper, which one test pins to a hand-worked value.
 */
#include "stage/StageComposition.h"
#include "media/layer/LayerList.h"
#include "stage/StandName.h"

#include "StageFixture.h"

#include <gtest/gtest.h>

using namespace quilla;
using test::solid;

namespace {

constexpr std::uint32_t kBgPixel = 0xFF646464u; // grey 100

// A composition drawing into its own 800 x 600 main surface and foreground
// layers, with pictures from memory.
struct CompositionFixture {
    test::MemoryPictureSource source;
    LayerList layers;
    Surface main;
    Surface fgA, fgB;
    Layer layerA, layerB;
    PictureCache bgCache{3}, stCache{10};
    // Declared last and so destroyed first, while the surfaces, layers and caches it was given by
    // pointer still exist.
    std::unique_ptr<StageComposition> c;

    explicit CompositionFixture(StageOptions options = {}) {
        EXPECT_TRUE(main.Create(800, 600, 32));
        main.FillRect(0x123456, 255); // stale content a stage must replace
        // Both layers start disabled with a 1 x 1 surface, the same state an empty foreground part
        // returns to, so a test can tell a shown part from an empty one.
        for (auto [layer, surface, z] :
             {std::tuple{&layerA, &fgA, 940100}, std::tuple{&layerB, &fgB, 940000}}) {
            EXPECT_TRUE(surface->Create(1, 1, 32));
            layers.Add(*layer);
            layers.SetZ(*layer, z);
            layers.SetSurface(*layer, surface);
            layer->setEnabled(false);
        }
        bgCache.setArchive(&source, PictureKind::Background);
        stCache.setArchive(&source, PictureKind::Standing);
        source.addPicture(PictureKind::Background, "bg", solid(800, 600, kBgPixel));
        c = std::make_unique<StageComposition>(&main, layers, &source, nullptr, options);
        c->setForegroundLayers(&layerA, &fgA, &layerB, &fgB);
        c->setPictureCaches(&bgCache, &stCache);
    }
    // Only puts the picture into the source; nothing is drawn until placeStand asks for that name.
    void addStand(const std::string& name, int w, int h, std::uint32_t argb) {
        source.addPicture(PictureKind::Standing, name, solid(w, h, argb));
    }
    // The box of main-surface pixels that differ from the background.
    Rect paintedBox() const {
        // Starts inside out, so the first differing pixel sets all four edges. If none differs it
        // stays {800, 600, 0, 0}, the value a test expects for "nothing painted". The background
        // must have been drawn before, or stale pixels count as painted.
        Rect box{800, 600, 0, 0};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (main.GetPixelRaw(x, y) != kBgPixel) {
                    // Right and bottom lie one past the last painted pixel, so right - left is the
                    // width.
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
};

// A picture whose pixel at column x is x (blue and green bytes), opaque.
Surface ramp(int width, int height) {
    Surface s;
    EXPECT_TRUE(s.Create(width, height, 32));
    // All rows are alike: a pixel gives the column it came from (300 reads 0xFF00012C) but not the
    // row, so a test of the vertical position needs a mark of its own.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row32(y)[x] = 0xFF000000u | std::uint32_t(x & 0xFFFF);
    return s;
}

} // namespace

TEST(StageComposition, BackgroundWindowIsClampedToThePicture) {
    struct Case {
        int width, height, x, y;
        int left, top; // expected window corner
    };
    // The corner is held between 0 and the picture size less the screen size. For 1000 x 900 the
    // limits are 200 and 300, so 999, 999 becomes 200, 300. A 1600 x 600 picture has no room to
    // move down, so y 50 becomes 0. Where the limit is negative the corner is 0.
    const Case cases[] = {
        {1600, 600, 1000, 0, 800, 0}, // the 1600-pixel BG shows from 800
        {1600, 600, 300, 50, 300, 0},    {1600, 600, -20, 0, 0, 0},
        {1000, 900, 150, 200, 150, 200}, {1000, 900, 999, 999, 200, 300},
        {600, 400, 100, 100, 0, 0}, // smaller than the screen: from 0
    };
    for (const Case& k : cases) {
        // A new fixture for each row brings an empty cache; a shared one could hand back the
        // previous row's "wide".
        CompositionFixture f;
        Surface picture = ramp(k.width, k.height);
        picture.row32(k.top)[k.left] = 0xFFABCDEFu; // marks the expected corner
        f.source.addPicture(PictureKind::Background, "wide", std::move(picture));
        f.c->setBackground("wide", k.x, k.y, Draw::Yes);
        EXPECT_EQ(f.c->bgWindowX(), k.left);
        EXPECT_EQ(f.c->bgWindowY(), k.top);
        EXPECT_EQ(f.main.GetPixelRaw(0, 0), 0xFFABCDEFu) << k.width << " " << k.x;
        // Row 1 lies below the mark, so this reads the plain ramp and shows that the columns
        // follow on from the corner.
        EXPECT_EQ(f.main.GetPixelRaw(5, 1), 0xFF000000u | std::uint32_t(k.left + 5));
    }
}

TEST(StageComposition, MissingBackgroundGivesAZeroWindow) {
    for (const char* name : {"", "nothere"}) {
        CompositionFixture f;
        f.c->setBackground(name, 0, 0, Draw::Yes);
        // Zero, not the fill of the fixture: a missing picture still clears the whole surface.
        EXPECT_EQ(f.main.GetPixelRaw(0, 0), 0u) << name;
        EXPECT_EQ(f.main.GetPixelRaw(799, 599), 0u) << name;
        // The name is kept as given even when no picture was found for it.
        EXPECT_EQ(f.c->bgName(), name);
    }
    // A picture smaller than the screen leaves the rest cleared, not stale.
    CompositionFixture f;
    f.source.addPicture(PictureKind::Background, "small", solid(100, 100, kBgPixel));
    f.c->setBackground("small", 0, 0, Draw::Yes);
    EXPECT_EQ(f.main.GetPixelRaw(50, 50), kBgPixel);
    EXPECT_EQ(f.main.GetPixelRaw(400, 300), 0u);
}

TEST(StageComposition, BackgroundFiltersGiveExactPixelsAndLeaveTheCacheAlone) {
    CompositionFixture f;
    // Filter columns: overlay colour 200 on every channel, screen colour 50.
    auto overlay = std::make_shared<Surface>(solid(1, 600, 0xFFC8C8C8u));
    auto screen = std::make_shared<Surface>(solid(1, 600, 0xFF323232u));
    // Only the middle picture, the one for the BG, is set, and it must be set before
    // setBackground, which draws at once. The screen filter works on the result of the overlay.
    f.c->setOverlayPictures(nullptr, overlay, nullptr);
    f.c->setScreenPictures(nullptr, screen, nullptr);
    f.c->setBackground("bg", 0, 0, Draw::Yes);
    // Overlay of 100 with 200: 2 x ((100 x 200 + 255) >> 8) = 158.
    // Screen of 158 with 50: 254 - (((255 - 158) x (255 - 50)) >> 8) = 177.
    EXPECT_EQ(f.main.GetPixelRaw(10, 10), 0xFFB1B1B1u);
    // The cached picture was not touched: a plain stage shows it unchanged.
    CompositionFixture plain;
    // A second, unfiltered composition reads through the first one's caches, so it would show any
    // change the filters had made to the cached picture.
    plain.c->setPictureCaches(&f.bgCache, &f.stCache);
    plain.c->setBackground("bg", 0, 0, Draw::Yes);
    EXPECT_EQ(plain.main.GetPixelRaw(10, 10), kBgPixel);
    EXPECT_EQ(plain.c->bgPicture(), f.bgCache.lookup("bg").get()); // shared, not copied
}

TEST(StageComposition, AdjustmentsAreClampedAndSaturationApplies) {
    CompositionFixture f;
    f.source.addPicture(PictureKind::Background, "red", solid(800, 600, 0xFFC86432u));
    // The first three numbers are hue, saturation and value for the BG, the last three the same
    // for stands.
    f.c->setAdjustments(0, -500, 0, 0, 0, 0); // clamped to -100: grey
    f.c->setBackground("red", 0, 0, Draw::Yes);
    const std::uint32_t p = f.main.GetPixelRaw(0, 0);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Without saturation the three channels are equal. Their level here is 8139550 >> 16 = 124;
    // the weights add up to 65536, so the shift divides by their sum and white stays white.
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b);
    // Luminance weights of 200, 100, 50: (200 x 19595 + 100 x 38470 + 50 x 7471) >> 16.
    EXPECT_EQ(r, (200 * 19595 + 100 * 38470 + 50 * 7471) >> 16);
}

TEST(StageComposition, StandPlacement) {
    struct Case {
        const char* what;
        StageOptions options;
        int width, height, position, offset;
        Rect box; // painted area; empty when nothing is painted
    };
    StageOptions leftEdge;
    leftEdge.standXIsLeftEdge = true;
    StageOptions topLeft;
    topLeft.standOriginTopLeft = true;
    // x is the position less half the width, rounded down to even: 400 - 101 = 299 gives 298.
    // Rounding goes down below zero too: 0 - 5 = -5 gives -6, so 11 columns end at 5; rounding
    // toward zero would end at 7. The top is 600 less the rows left after the offset: 600 - (500 -
    // 120) = 220. With the origin at the top left, the offset of 30 is the top row and also cuts
    // 30 rows, so 200 rows end at 200.
    const Case cases[] = {
        {"centred on the position", {}, 200, 300, 400, 0, {300, 300, 500, 600}},
        {"x rounded down to even", {}, 202, 300, 400, 0, {298, 300, 500, 600}},
        {"odd left edge rounded down", leftEdge, 100, 100, 333, 0, {332, 500, 432, 600}},
        {"negative x rounded down", {}, 11, 100, 0, 0, {0, 500, 5, 600}},
        {"offset cuts the bottom rows", {}, 100, 500, 400, 120, {350, 220, 450, 600}},
        {"offset at the picture height paints nothing", {}, 100, 500, 400, 500, {800, 600, 0, 0}},
        {"origin top left", topLeft, 100, 200, 51, 30, {50, 30, 150, 200}},
    };
    for (const Case& k : cases) {
        CompositionFixture f(k.options);
        // Must come before the stand, since paintedBox takes every pixel unlike this background as
        // painted.
        f.c->setBackground("bg", 0, 0, Draw::Yes);
        f.addStand("girl", k.width, k.height, 0xFFFF0000u);
        f.c->placeStand("girl", k.position, k.offset, StandAnimations::Skip, Draw::Yes);
        EXPECT_EQ(f.paintedBox(), k.box) << k.what;
        // The slot is taken even when the offset leaves no row to paint.
        EXPECT_EQ(f.c->standName(0), "girl") << k.what;
    }
}

TEST(StageComposition, StandsBlendWithAlphaInSlotOrder) {
    CompositionFixture f;
    f.c->setBackground("bg", 0, 0, Draw::Yes);
    f.addStand("half", 100, 100, 0x80C80000u); // red 200 at alpha 128
    f.addStand("solid", 100, 100, 0xFF0000FFu);
    f.c->placeStand("half", 400, 0, StandAnimations::Skip, Draw::Yes);
    // 100 + (((200 - 100) x 128) >> 8) = 150 red; green and blue
    // 100 + (((0 - 100) x 128) >> 8) = 50; alpha 255 + (((128 - 255) x 128) >> 8).
    const std::uint32_t half = 0xBF963232u;
    // Ties the helper to the hand-worked value before it is used for the overlap below. The alpha
    // step is -16256 >> 8, which rounds down to -64 and gives 191, or 0xBF.
    EXPECT_EQ(test::over(kBgPixel, 0x80C80000u), half);
    EXPECT_EQ(f.main.GetPixelRaw(400, 550), half);
    f.c->placeStand("solid", 450, 0, StandAnimations::Skip, Draw::Yes);
    // The stands cover columns 350 to 449 and 400 to 499, so 420 lies in both and 380 in the first
    // alone.
    EXPECT_EQ(f.main.GetPixelRaw(420, 550), test::over(half, 0xFF0000FFu)); // the later slot
    EXPECT_EQ(f.main.GetPixelRaw(380, 550), half);
    EXPECT_EQ(f.c->placedStands(), (std::vector<std::string>{"half", "solid"}));
}

TEST(StageComposition, StandOwnAdjustmentAndOverlay) {
    CompositionFixture f;
    f.c->setBackground("bg", 0, 0, Draw::Yes);
    f.addStand("girl", 10, 10, 0xFF646464u);
    // The overlay named in a stand's suffix is looked up among the system pictures, not the
    // standing ones.
    f.source.addPicture(PictureKind::System, "tint", solid(1, 600, 0xFFC8C8C8u));
    f.c->setAdjustments(0, 0, 0, 0, 0, 40); // ST value, replaced by the stand's own
    // The zeros in brackets are an adjustment of their own, not a missing one: they replace the 40
    // set above. If the 40 still applied, the pixel would not be the plain overlay result.
    f.c->placeStand("girl:[0,0,0]tint", 400, 0, StandAnimations::Skip, Draw::Yes);
    // Overlay only: 158, drawn over the background's 100.
    EXPECT_EQ(f.main.GetPixelRaw(400, 595), test::over(kBgPixel, 0xFF9E9E9Eu));
    // The cached picture is unchanged.
    EXPECT_EQ(f.stCache.lookup("girl")->GetPixelRaw(0, 0), 0xFF646464u);
    // The single placement fetches the overlay from the source exactly once.
    EXPECT_EQ(f.source.loads("tint"), 1);
}

TEST(StandName, SuffixParts) {
    struct Case {
        std::string name, file;
        // Kept apart from the numbers because [0,0,0] also counts as an own adjustment, while a
        // name without brackets leaves the stage's values in force.
        bool own;
        int h, s, v;
        std::string overlay;
    };
    // The suffix starts at the last colon, so "a:b.png" keeps its own. Numbers left out of the
    // brackets are 0. Without a closing bracket the whole suffix is taken as an overlay name and
    // no adjustment is set.
    const Case cases[] = {
        {"girl.png", "girl.png", false, 0, 0, 0, ""},
        {"girl.png:[10,-20,30]", "girl.png", true, 10, -20, 30, ""},
        {"girl.png:[1,2,3]dusk.png", "girl.png", true, 1, 2, 3, "dusk.png"},
        {"girl.png:dusk.png", "girl.png", false, 0, 0, 0, "dusk.png"},
        {"a:b.png:[5]", "a:b.png", true, 5, 0, 0, ""},
        {"girl.png:[1,2", "girl.png", false, 0, 0, 0, "[1,2"},
    };
    for (const Case& c : cases) {
        const StandName n = StandName::parse(c.name);
        EXPECT_EQ(n.file, c.file) << c.name;
        EXPECT_EQ(n.ownAdjustment, c.own) << c.name;
        EXPECT_EQ(n.hue, c.h) << c.name;
        EXPECT_EQ(n.saturation, c.s) << c.name;
        EXPECT_EQ(n.value, c.v) << c.name;
        EXPECT_EQ(n.overlay, c.overlay) << c.name;
    }
}

TEST(StageComposition, TwoPartForeground) {
    CompositionFixture f;
    f.source.addPicture(PictureKind::Background, "front1", ramp(1000, 600));
    f.source.addPicture(PictureKind::Background, "front2", ramp(1000, 600));
    // The "+" parts the FG-A name from the FG-B name. Both pictures are 1000 wide, so x may go up
    // to 200 and the 100 is used as it stands.
    EXPECT_TRUE(f.c->setForeground("front1+front2", 100, 0, Draw::Yes));
    EXPECT_EQ(f.c->fgName(), "front1+front2");
    EXPECT_TRUE(f.layerA.enabled());
    EXPECT_TRUE(f.layerB.enabled());
    // The surface has grown from 1 x 1 to the width of the screen.
    EXPECT_EQ(f.fgA.width(), 800);
    EXPECT_EQ(f.fgA.GetPixelRaw(0, 0), 0xFF000000u | 100); // FG-A at its position
    EXPECT_EQ(f.fgB.GetPixelRaw(0, 0), 0xFF000000u);       // FG-B always from (0, 0)
    EXPECT_EQ(f.c->foregroundPicture(0)->name(), "front1");

    // A missing FG-A fails, empties its layer and keeps the old name.
    EXPECT_FALSE(f.c->setForeground("gone+front2", 0, 0, Draw::Yes));
    // The failure is not all or nothing: the FG-A layer goes dark and shrinks to 1 x 1, while FG-B
    // is still shown.
    EXPECT_FALSE(f.layerA.enabled());
    EXPECT_EQ(f.fgA.width(), 1);
    EXPECT_TRUE(f.layerB.enabled());
    EXPECT_EQ(f.c->fgName(), "front1+front2");
    // No "+": FG-B is empty.
    EXPECT_TRUE(f.c->setForeground("front2", 0, 0, Draw::Yes));
    // FG-B was on after the call before, so a name without a second part has to switch it off, not
    // merely leave it alone.
    EXPECT_FALSE(f.layerB.enabled());
    EXPECT_EQ(f.fgB.width(), 1);
}
