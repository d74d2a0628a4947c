/*
 * Drives widgets on a test stage's layer and checks which picture they draw, which screen area
 * they mark as changed, which points they accept and how a slider turns values into knob
 * positions. Results are read back as raw pixels, the bounds of the stage's dirty region, a redraw
 * count and a log of value notices. The slider tests share a stage that sets up pictures, range
 * and track first and then adds the slider to a group whose listener is the log. Each test builds
 * its own stage, so nothing carries over.
 */
#include "WidgetFixture.h"

#include "media/widget/WidgetGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilla;
using quilla::test::solidPicture;
using quilla::test::WidgetStage;

namespace {

// Stored pixel values of the three solid pictures (red, green, blue).
constexpr std::uint32_t kNormalPixel = 0xFFFF0000;
constexpr std::uint32_t kHoverPixel = 0xFF00FF00;
constexpr std::uint32_t kPressedPixel = 0xFF0000FF;
constexpr std::uint32_t kUnderPixel = 0xFF808080; // what lies there before

// Right and bottom are exclusive: the area is 30 wide and 15 high, and its last pixel is (39, 34).
constexpr Rect kArea{10, 20, 40, 35};

// Counts redraws while still drawing.
class CountingWidget : public Widget {
  public:
    // Overriding the virtual call also counts the redraws that the setters start themselves, not
    // just those a test asks for.
    void Redraw() override {
        ++redraws;
        Widget::Redraw();
    }
    int redraws = 0;
};

class ValueLog : public WidgetListener {
  public:
    // Name and value become one string such as "volume=40", so a test can compare the whole
    // history, order included, in one expectation.
    void ValueChanged(std::string_view name, int value) override {
        values.push_back(std::string(name) + "=" + std::to_string(value));
    }
    std::vector<std::string> values;
};

struct PictureCase {
    const char* what;
    bool normal, hover, pressed; // which pictures exist
    bool latched, enabled;
    WidgetState state;
    // The value 0 stands for an invisible widget and selects the other set of pixel checks in the
    // test body.
    std::uint32_t expected; // pixel at the hit area's corner after Redraw
    WidgetState stateAfter;
};

// GoogleTest finds this overload by argument lookup and prints the case's description in place of
// the struct's raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.what;
}

class WidgetPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(WidgetPictureTest, RedrawChoosesThePictureOfItsState) {
    const PictureCase& c = GetParam();
    WidgetStage stage;
    // Colours go in as 0x00BBGGRR and are read back as 0xAARRGGBB, so 0x0000FF here matches
    // kNormalPixel, 0xFFFF0000. At 8 x 6 the pictures are smaller than the 30 x 15 hit area, which
    // lets the checks tell the picture's extent from the area's.
    auto normal = solidPicture(8, 6, 0x0000FF);
    auto hover = solidPicture(8, 6, 0x00FF00);
    auto pressed = solidPicture(8, 6, 0xFF0000);
    // An opaque grey ground separates three outcomes: a picture's colour, a cleared pixel (0) and
    // a pixel that was not touched.
    stage.target().FillRect(0x808080, 255);

    Widget w;
    w.SetOwner(&stage.layers, &stage.layer);
    w.SetPictures(c.normal ? normal.get() : nullptr, c.hover ? hover.get() : nullptr,
                  c.pressed ? pressed.get() : nullptr);
    w.SetHitArea(kArea);
    w.SetEnabled(c.enabled);
    w.SetLatched(c.latched);
    w.SetState(c.state);
    // SetState redraws just on a change, so this call makes sure that something is drawn even when
    // the case's state is the one the widget already has.
    w.Redraw();

    EXPECT_EQ(stage.pixel(kArea.left, kArea.top), c.expected) << c.what;
    EXPECT_EQ(w.State(), c.stateAfter) << c.what;
    if (c.expected == 0) {
        // No picture: the whole hit area is cleared, nothing beyond it.
        EXPECT_EQ(stage.pixel(kArea.right - 1, kArea.bottom - 1), 0u) << c.what;
        EXPECT_EQ(stage.pixel(kArea.right, kArea.bottom), kUnderPixel) << c.what;
    } else {
        // A picture is copied whole at the corner, whatever the hit size.
        EXPECT_EQ(stage.pixel(kArea.left + 7, kArea.top + 5), c.expected) << c.what;
        // Column 18 is past the 8-pixel picture but still inside the hit area. It must stay grey,
        // so neither this redraw nor an earlier setter may clear the area when a picture is shown.
        EXPECT_EQ(stage.pixel(kArea.left + 8, kArea.top), kUnderPixel) << c.what;
    }
}

using S = WidgetState;
// An unlatched widget uses the picture of its state and falls back straight to the normal one:
// pressed without its picture shows normal although hover exists. A latched widget ignores its
// state and tries pressed, then hover, then normal. Disabling an unlatched widget also rewrites
// its state to Normal, while a latched one keeps both state and pressed picture.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetPictureTest,
    ::testing::Values(
        PictureCase{"normal", true, true, true, false, true, S::Normal, kNormalPixel, S::Normal},
        PictureCase{"hover", true, true, true, false, true, S::Hover, kHoverPixel, S::Hover},
        PictureCase{"pressed", true, true, true, false, true, S::Pressed, kPressedPixel,
                    S::Pressed},
        PictureCase{"never drawn", true, true, true, false, true, S::Initial, kNormalPixel,
                    S::Initial},
        PictureCase{"hover without hover picture", true, false, true, false, true, S::Hover,
                    kNormalPixel, S::Hover},
        PictureCase{"pressed without pressed picture", true, true, false, false, true, S::Pressed,
                    kNormalPixel, S::Pressed},
        PictureCase{"no normal picture is invisible", false, true, true, false, true, S::Normal, 0u,
                    S::Normal},
        PictureCase{"no normal picture shows on hover", false, true, true, false, true, S::Hover,
                    kHoverPixel, S::Hover},
        PictureCase{"latched", true, true, true, true, true, S::Normal, kPressedPixel, S::Normal},
        PictureCase{"latched without pressed", true, true, false, true, true, S::Normal,
                    kHoverPixel, S::Normal},
        PictureCase{"latched with normal only", true, false, false, true, true, S::Hover,
                    kNormalPixel, S::Hover},
        PictureCase{"disabled falls back from hover", true, true, true, false, false, S::Hover,
                    kNormalPixel, S::Normal},
        PictureCase{"disabled falls back from pressed", true, true, true, false, false, S::Pressed,
                    kNormalPixel, S::Normal},
        PictureCase{"disabled but latched keeps state", true, true, true, true, false, S::Pressed,
                    kPressedPixel, S::Pressed}));

TEST(Widget, RedrawInvalidatesThePictureAreaOnTheScreen) {
    WidgetStage stage;
    // The picture is wider than the hit area (50 against 30) and lower (5 against 15), so the
    // bounds show which of the two was invalidated.
    auto hover = solidPicture(50, 5, 0x00FF00);
    Widget w;
    w.SetOwner(&stage.layers, &stage.layer);
    w.SetPictures(nullptr, hover.get(), nullptr);
    w.SetHitArea(kArea);

    w.SetState(WidgetState::Hover);
    // The picture's size at the hit corner, moved by the layer position.
    const int x = WidgetStage::kLayerX, y = WidgetStage::kLayerY;
    // The right edge is 10 + 50 = 60 and the bottom edge 20 + 5 = 25, both before the layer offset
    // is added.
    EXPECT_EQ(stage.region.bounds(), (Rect{x + 10, y + 20, x + 60, y + 25}));

    // Without clearing, the bounds would still contain the first redraw and reach x + 60.
    stage.region.Clear();
    w.SetState(WidgetState::Normal); // no picture: the hit area itself
    EXPECT_EQ(stage.region.bounds(), (Rect{x + 10, y + 20, x + 40, y + 35}));
}

TEST(Widget, RedrawWithoutOwnerOrHitAreaDrawsNothing) {
    WidgetStage stage;
    auto normal = solidPicture(4, 4, 0x0000FF);
    Widget noOwner;
    noOwner.SetPictures(normal.get(), nullptr, nullptr);
    noOwner.SetHitArea(kArea);
    // With no owner there is no layer to draw on; the call has to return without touching one.
    noOwner.Redraw();

    Widget noArea;
    noArea.SetOwner(&stage.layers, &stage.layer);
    noArea.SetPictures(normal.get(), nullptr, nullptr);
    noArea.Redraw();

    EXPECT_EQ(stage.region.count(), 0);
    // A picture placed by an all-zero area would start at this pixel, so it has to be blank still.
    EXPECT_EQ(stage.pixel(0, 0), 0u);
}

TEST(Widget, StateAndLatchRedrawOnlyOnChange) {
    WidgetStage stage;
    CountingWidget w;
    w.SetOwner(&stage.layers, &stage.layer);
    w.SetHitArea(kArea);
    w.SetState(WidgetState::Hover);
    w.SetState(WidgetState::Hover);
    w.SetLatched(true);
    w.SetLatched(true);
    // Four calls give two redraws: one for the first SetState and one for the first SetLatched.
    // The total also shows that setting the owner and the hit area does not redraw.
    EXPECT_EQ(w.redraws, 2);
}

struct HitCase {
    int x, y;
    // With hasArea false the test skips SetHitArea altogether instead of passing an empty
    // rectangle.
    bool latched, enabled, hasArea;
    bool expected;
};

TEST(Widget, HitTestIsRelativeToTheOwnerLayer) {
    // The points are screen points, so the layer position is added to the hit area's corner: (10,
    // 20) on the layer is (lx + 10, ly + 20) here.
    const int lx = WidgetStage::kLayerX, ly = WidgetStage::kLayerY;
    const HitCase cases[] = {
        {lx + 10, ly + 20, false, true, true, true},   // top-left corner is inside
        {lx + 39, ly + 34, false, true, true, true},   // last pixel inside
        {lx + 40, ly + 20, false, true, true, false},  // right edge is outside
        {lx + 10, ly + 35, false, true, true, false},  // bottom edge is outside
        {10, 20, false, true, true, false},            // layer-relative point as screen point
        {lx + 20, ly + 25, true, true, true, false},   // latched
        {lx + 20, ly + 25, false, false, true, false}, // disabled
        {lx + 20, ly + 25, false, true, false, false}, // no hit area
    };
    WidgetStage stage;
    for (const HitCase& c : cases) {
        // A new widget for each case keeps a latch, a disabled flag or an area from leaking into
        // the next one.
        Widget w;
        w.SetOwner(&stage.layers, &stage.layer);
        if (c.hasArea) w.SetHitArea(kArea);
        w.SetLatched(c.latched);
        w.SetEnabled(c.enabled);
        EXPECT_EQ(w.HitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

// A slider over the layer: hit area at (10, 20), track from x 0 to 100 at
// y 2, knob 10 x 10 with its left column transparent.
struct SliderStage : WidgetStage {
    // The canvas has the hit area's size, 120 x 14. A 10 x 10 knob at the track's end covers x 100
    // to 109 and y 2 to 11, so it fits at every position. The slider and the group receive plain
    // pointers to members declared before them, which therefore outlive both.
    std::unique_ptr<Surface> canvas = solidPicture(120, 14, 0);
    std::unique_ptr<Surface> knob = solidPicture(10, 10, 0x0000FF);
    std::unique_ptr<Surface> knobPressed = solidPicture(10, 10, 0x00FF00);
    CountingWidget slider;
    WidgetGroup group;
    ValueLog log;

    explicit SliderStage(int minimum = 0, int maximum = 100) {
        // Alpha 0 in column 0 makes a part of the knob that is inside its rectangle but must not
        // count as a hit.
        for (int y = 0; y < 10; ++y)
            knob->SetPixel(0, y, 0x0000FF, 0);
        slider.SetOwner(&layers, &layer);
        slider.SetPictures(canvas.get(), nullptr, nullptr);
        slider.SetHitArea({10, 20, 130, 34});
        slider.SetSlider(true);
        slider.SetKnobPictures(knob.get(), knobPressed.get());
        slider.SetRange(minimum, maximum);
        slider.SetTrack({0, 2}, {100, 2});
        slider.SetName("volume");
        // The log is attached to the group and not to the slider, so value changes reach it
        // through the membership made by Add. Attaching it last keeps the setup calls out of the
        // log.
        group.SetListener(&log);
        group.Add(&slider);
    }
};

TEST(WidgetSlider, SetValueClampsAndPlacesTheKnob) {
    struct Case {
        int minimum, maximum, value;
        int expectedValue, expectedKnobX;
    };
    // The expected x is value * 100 / (maximum - minimum), 100 being the track's length: 50 * 100
    // / 200 = 25, and 75 * 100 / (150 - 50) = 75. The value is clamped first, so 150 in 0..100 is
    // placed as 100.
    const Case cases[] = {
        {0, 100, 50, 50, 50},
        {0, 100, 150, 100, 100},
        {0, 100, -5, 0, 0},
        {0, 200, 50, 50, 25},
        // The minimum is not subtracted: 100 of 50..150 lands at the end.
        {50, 150, 100, 100, 100},
        {50, 150, 75, 75, 75},
        // An empty range cannot divide; the knob stays at the track start.
        {7, 7, 9, 7, 0},
    };
    for (const Case& c : cases) {
        SliderStage s(c.minimum, c.maximum);
        s.slider.SetValue(c.value);
        EXPECT_EQ(s.slider.Value(), c.expectedValue) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(s.slider.KnobX(), c.expectedKnobX) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(s.slider.KnobY(), 2);
    }
}

TEST(WidgetSlider, SetValueNotifiesUnlessUnchangedOrQuiet) {
    SliderStage s;
    s.slider.SetValue(40);
    EXPECT_EQ(s.log.values, (std::vector<std::string>{"volume=40"}));
    // Setup and the first SetValue have already redrawn, so later counts are compared with this
    // base.
    const int redraws = s.slider.redraws;

    s.slider.SetValue(40); // unchanged, not forced: nothing at all
    EXPECT_EQ(s.slider.redraws, redraws);
    EXPECT_EQ(s.log.values.size(), 1u);

    // Force repeats both the redraw and the notice although the value stays 40.
    s.slider.SetValue(40, Force::Yes);
    EXPECT_EQ(s.slider.redraws, redraws + 1);
    EXPECT_EQ(s.log.values.size(), 2u);

    // Quiet holds back the notice alone; the new value is stored as usual.
    s.slider.SetValue(60, Force::No, SliderNotify::Quiet);
    EXPECT_EQ(s.slider.Value(), 60);
    EXPECT_EQ(s.log.values.size(), 2u);
}

TEST(WidgetSlider, KnobIsDrawnIntoTheNormalPicture) {
    SliderStage s;
    s.slider.SetValue(30);
    // Knob at (30, 2) of the canvas; its transparent left column included.
    EXPECT_EQ(s.canvas->GetPixelRaw(31, 2), kNormalPixel);
    // Just the alpha byte is compared, because a transparent pixel may still carry the knob's
    // colour bits.
    EXPECT_EQ(s.canvas->GetPixelRaw(30, 2) >> 24, 0u);
    EXPECT_EQ(s.canvas->GetPixelRaw(29, 2), 0u);
    // ... and the canvas on the layer at the hit area.
    EXPECT_EQ(s.pixel(10 + 31, 20 + 2), kNormalPixel);

    // The pressed picture has to appear at once, without a SetValue in between; kHoverPixel is
    // simply the green of that picture.
    s.slider.SetKnobPressed(true);
    EXPECT_EQ(s.canvas->GetPixelRaw(31, 2), kHoverPixel);
    // At value 0 the knob covers x 0 to 9, so a pixel left at 31 could come from the old position
    // alone.
    s.slider.SetValue(0);
    EXPECT_EQ(s.canvas->GetPixelRaw(31, 2), 0u) << "the old knob is cleared";
}

TEST(WidgetSlider, StepsByATenthOfTheRange) {
    struct Case {
        int minimum, maximum, start;
        bool up;
        int expected;
    };
    // The step is the range divided by 10 in whole numbers: 255 / 10 = 25, while 5 / 10 = 0 leaves
    // the value at 3. A step past an end is clamped, as from 95 to 100.
    const Case cases[] = {
        {0, 100, 0, true, 10}, {0, 100, 95, true, 100}, {0, 100, 100, true, 100},
        {0, 100, 5, false, 0}, {0, 100, 50, false, 40}, {0, 5, 3, true, 3}, // step 0
        {0, 255, 0, true, 25},
    };
    for (const Case& c : cases) {
        SliderStage s(c.minimum, c.maximum);
        s.slider.SetValue(c.start);
        const std::size_t notes = s.log.values.size();
        c.up ? s.slider.StepUp() : s.slider.StepDown();
        EXPECT_EQ(s.slider.Value(), c.expected) << c.start << (c.up ? " up" : " down");
        // A step that ends where it began, at a limit or with step 0, sends no notice; a clamped
        // step that still moves sends one.
        EXPECT_EQ(s.log.values.size(), notes + (c.expected != c.start ? 1 : 0));
    }
}

TEST(WidgetSlider, DragFollowsTheGrabPoint) {
    // Range 200 on a 100-pixel track makes each pixel of knob travel worth 2.
    SliderStage s(0, 200);
    s.slider.SetValue(0);
    // Grab the knob 3 pixels into it: the grab point is kept while dragging.
    // Points are on the screen; the layer sits at (kLayerX, kLayerY).
    const int lx = WidgetStage::kLayerX;
    s.slider.BeginDrag(lx + 10 + 3, WidgetStage::kLayerY + 25);
    // The pointer moves 50 pixels from the grab point, so the knob goes to 50 and the value to 50
    // * 200 / 100 = 100. Ignoring the 3-pixel grab offset would put the knob at 53.
    EXPECT_EQ(s.slider.DragTo(lx + 10 + 3 + 50), 100);
    EXPECT_EQ(s.slider.KnobX(), 50);
    // The knob stops at the track's end, x 100, however far the pointer goes.
    EXPECT_EQ(s.slider.DragTo(lx + 10 + 3 + 500), 200);
    EXPECT_EQ(s.slider.KnobX(), 100);
    EXPECT_EQ(s.slider.DragTo(0), 0);
    EXPECT_EQ(s.slider.KnobX(), 0);

    const std::size_t notes = s.log.values.size();
    EXPECT_EQ(s.slider.DragTo(-40), 0); // the knob does not move: no notice
    EXPECT_EQ(s.log.values.size(), notes);
}

TEST(WidgetSlider, KnobHitNeedsAnOpaqueKnobPixel) {
    SliderStage s;
    s.slider.SetValue(30); // knob at x 30..39, y 2..11 of the hit area
    // Screen points: the layer sits at (kLayerX, kLayerY).
    const int kx = WidgetStage::kLayerX + 10 + 30, ky = WidgetStage::kLayerY + 20 + 2;
    EXPECT_TRUE(s.slider.KnobHit(kx + 1, ky));
    EXPECT_TRUE(s.slider.KnobHit(kx + 9, ky + 9));
    EXPECT_FALSE(s.slider.KnobHit(kx, ky + 5)) << "transparent column";
    EXPECT_FALSE(s.slider.KnobHit(kx + 10, ky)) << "beside the knob";
    EXPECT_FALSE(s.slider.KnobHit(kx + 1, ky - 1)) << "above the knob";
    EXPECT_FALSE(s.slider.KnobHit(10 + 31, 20 + 2)) << "a layer point taken as a screen point";

    s.slider.SetEnabled(false);
    EXPECT_FALSE(s.slider.KnobHit(kx + 1, ky));
    // The slider is enabled again first, so the last miss can come from the slider mode alone.
    s.slider.SetEnabled(true);
    s.slider.SetSlider(false);
    EXPECT_FALSE(s.slider.KnobHit(kx + 1, ky));
}

} // namespace
