/*
 * Drives a WidgetGroup with pointer and key events and checks widget states, focus, capture and
 * the order of listener events. A stage supplies a layer placed off the origin, a headless
 * platform holding the pointer, and a log of events; tests give hit areas in layer coordinates but
 * send the pointer in screen coordinates. Widgets begin in the Initial state, so many tests first
 * send a pointer event away from them to bring them to Normal. Return values matter too: they tell
 * whether the group consumed the event.
 */
#include "WidgetFixture.h"

#include "media/widget/WidgetGroup.h"
#include "platform/Events.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace quilla;
using quilla::test::solidPicture;
using quilla::test::WidgetStage;
namespace vk = quilla::platform::vk;

namespace {

class EventLog : public WidgetListener {
  public:
    void PointerEntered(std::string_view name) override { add("enter", name); }
    void PointerLeft(std::string_view name) override { add("left", name); }
    void Clicked(std::string_view name) override { add("click", name); }
    void ValueChanged(std::string_view name, int value) override {
        add("value", std::string(name) + "=" + std::to_string(value));
    }
    // Hands over the events and leaves the log empty, so each check sees only what happened since
    // the previous one.
    std::vector<std::string> take() { return std::exchange(events, {}); }
    std::vector<std::string> events;

  private:
    void add(const char* what, std::string_view name) {
        events.push_back(std::string(what) + " " + std::string(name));
    }
};

using Events = std::vector<std::string>;

// Buttons on the fixture's layer (at 30, 40), each with its hit area given
// in layer coordinates.
struct GroupStage : WidgetStage {
    // Members are destroyed in reverse order, so the group goes before the widgets and the
    // platform it points to.
    platform::HeadlessPlatform platform;
    std::vector<std::unique_ptr<Widget>> widgets;
    WidgetGroup group{&platform};
    EventLog log;

    GroupStage() { group.SetListener(&log); }

    Widget& add(const std::string& name, Rect area) {
        auto w = std::make_unique<Widget>();
        w->SetOwner(&layers, &layer);
        // The name has to be set before group.Add, which uses it to find a widget to replace.
        w->SetName(name);
        w->SetHitArea(area);
        group.Add(w.get());
        // The stage owns the widgets and the group holds plain pointers. Each widget has its own
        // allocation, so references returned here stay valid when the vector grows, and a replaced
        // widget lives on.
        widgets.push_back(std::move(w));
        return *widgets.back();
    }
    // Screen point of a layer point.
    static int sx(int x) { return x + kLayerX; }
    static int sy(int y) { return y + kLayerY; }
};

TEST(WidgetGroup, PressAndReleaseOnAWidgetClicksIt) {
    GroupStage g;
    Widget& a = g.add("A", {0, 0, 20, 20});
    // Layer point (50, 50) is screen point (80, 90), outside A. The event is not consumed but
    // still takes A from Initial to Normal.
    EXPECT_FALSE(g.group.Mouse(g.sx(50), g.sy(50), Press::Up));
    EXPECT_EQ(a.State(), WidgetState::Normal);

    EXPECT_TRUE(g.group.Mouse(g.sx(5), g.sy(5), Press::Up));
    EXPECT_EQ(a.State(), WidgetState::Hover);
    EXPECT_EQ(g.group.Focus(), &a);
    EXPECT_TRUE(g.group.Mouse(g.sx(5), g.sy(5), Press::Down));
    EXPECT_EQ(a.State(), WidgetState::Pressed);
    // The release need not hit the same pixel as the press, only the same widget.
    EXPECT_TRUE(g.group.Mouse(g.sx(6), g.sy(6), Press::Up));
    EXPECT_EQ(a.State(), WidgetState::Hover);
    EXPECT_EQ(g.log.take(), (Events{"enter A", "click A"}));
}

TEST(WidgetGroup, ReleaseBesideAWidgetSendsLeftAndNoClick) {
    GroupStage g;
    Widget& a = g.add("A", {0, 0, 20, 20});
    (void)g.group.Mouse(0, 0, Press::Up);
    // Arriving with the button already down presses at once.
    EXPECT_TRUE(g.group.Mouse(g.sx(19), g.sy(19), Press::Down));
    // The right edge is exclusive: x 19 is inside the area, x 20 outside.
    EXPECT_FALSE(g.group.Mouse(g.sx(20), g.sy(19), Press::Up));
    EXPECT_EQ(a.State(), WidgetState::Normal);
    EXPECT_EQ(g.log.take(), (Events{"enter A", "left A"}));
    EXPECT_EQ(g.group.Focus(), nullptr);
}

TEST(WidgetGroup, OverlappingWidgetsTheEarlierWins) {
    GroupStage g;
    Widget& a = g.add("A", {0, 0, 20, 20});
    Widget& b = g.add("B", {10, 10, 30, 30});
    (void)g.group.Mouse(0, 0, Press::Up);
    g.log.take();

    EXPECT_TRUE(g.group.Mouse(g.sx(15), g.sy(15), Press::Up));
    EXPECT_EQ(a.State(), WidgetState::Hover);
    EXPECT_EQ(b.State(), WidgetState::Normal);
    // B is entered and left again within one event, because A already holds the pointer. A
    // listener must expect such pairs from covered widgets.
    EXPECT_EQ(g.log.take(), (Events{"enter A", "enter B", "left B"}));

    // Only the first widget under the pointer takes a press; the later one
    // arrives again and is sent away again.
    EXPECT_TRUE(g.group.Mouse(g.sx(15), g.sy(15), Press::Down));
    EXPECT_EQ(a.State(), WidgetState::Pressed);
    EXPECT_EQ(b.State(), WidgetState::Normal);
    EXPECT_EQ(g.log.take(), (Events{"enter B", "left B"}));
    (void)g.group.Mouse(g.sx(15), g.sy(15), Press::Up);
    // A's click is sent before B is visited, so the order of the widgets is also the order of
    // their events.
    EXPECT_EQ(g.log.take(), (Events{"click A", "enter B", "left B"}));

    // Outside A but inside B: B takes it.
    (void)g.group.Mouse(g.sx(25), g.sy(25), Press::Up);
    EXPECT_EQ(b.State(), WidgetState::Hover);
    // The widget that loses the pointer reports before the one that gains it, again following list
    // order.
    EXPECT_EQ(g.log.take(), (Events{"left A", "enter B"}));
}

TEST(WidgetGroup, DisabledAndLatchedWidgetsIgnoreThePointer) {
    GroupStage g;
    Widget& a = g.add("A", {0, 0, 20, 20});
    Widget& b = g.add("B", {30, 0, 50, 20});
    a.SetEnabled(false);
    b.SetLatched(true);
    (void)g.group.Mouse(0, 0, Press::Up);
    // A is disabled and B latched; neither a press nor a release is consumed or logged.
    EXPECT_FALSE(g.group.Mouse(g.sx(5), g.sy(5), Press::Down));
    EXPECT_FALSE(g.group.Mouse(g.sx(35), g.sy(5), Press::Down));
    EXPECT_FALSE(g.group.Mouse(g.sx(35), g.sy(5), Press::Up));
    EXPECT_TRUE(g.log.events.empty());
    // The plain hit test skips disabled widgets as well, so it agrees with Mouse.
    EXPECT_FALSE(g.group.HitTestAny(g.sx(5), g.sy(5)));
    a.SetEnabled(true);
    EXPECT_TRUE(g.group.HitTestAny(g.sx(5), g.sy(5)));
}

TEST(WidgetGroup, AddReplacesAWidgetOfTheSameName) {
    GroupStage g;
    Widget& first = g.add("A", {0, 0, 10, 10});
    g.add("B", {0, 0, 10, 10});
    Widget& second = g.add("A", {20, 0, 30, 10});
    ASSERT_EQ(g.group.Widgets().size(), 2u);
    // The new A does not take the old one's place: the old entry is removed and the new one
    // appended, which leaves B first.
    EXPECT_EQ(g.group.Widgets()[1], &second);
    EXPECT_EQ(g.group.FindByName("A"), &second);
    // The stage still owns the replaced widget, so it can be read here.
    EXPECT_EQ(first.Group(), nullptr) << "the replaced widget is detached";
    EXPECT_EQ(g.group.FindByName("a"), nullptr) << "names compare byte for byte";

    Widget& front = *g.widgets.emplace_back(std::make_unique<Widget>());
    front.SetName("F");
    g.group.AddFront(&front);
    EXPECT_EQ(g.group.Widgets().front(), &front);
    // A null widget is ignored, and the list stays at F, B, A.
    g.group.Add(nullptr);
    EXPECT_EQ(g.group.Widgets().size(), 3u);
}

TEST(WidgetGroup, RemoveAndDestructionLeaveTheList) {
    GroupStage g;
    Widget& a = g.add("A", {0, 0, 10, 10});
    EXPECT_TRUE(g.group.Remove(&a));
    // A second removal reports false, as the widget is no longer in the list.
    EXPECT_FALSE(g.group.Remove(&a));
    EXPECT_FALSE(g.group.Remove(nullptr));
    EXPECT_EQ(a.Group(), nullptr);

    {
        // Goes out of scope while still in the group. Its destruction must take it off the list,
        // or the group would keep a pointer to a dead widget.
        Widget temporary;
        temporary.SetName("T");
        g.group.Add(&temporary);
        EXPECT_EQ(g.group.Widgets().size(), 1u);
    }
    EXPECT_TRUE(g.group.Widgets().empty());
    EXPECT_FALSE(g.group.Mouse(0, 0, Press::Down));
}

// A listener that destroys the clicked widget, as a screen that closes on a
// click does. The rest of the event must not touch it again.
class ClosingListener : public WidgetListener {
  public:
    explicit ClosingListener(std::vector<std::unique_ptr<Widget>>& widgets) : widgets_(widgets) {}
    void Clicked(std::string_view name) override {
        // The name is copied before the widgets are destroyed, since the view may refer to text
        // that belongs to one of them.
        clicked = std::string(name);
        widgets_.clear();
    }
    std::string clicked;

  private:
    std::vector<std::unique_ptr<Widget>>& widgets_;
};

TEST(WidgetGroup, AListenerMayDestroyWidgetsDuringAnEvent) {
    GroupStage g;
    ClosingListener closing(g.widgets);
    g.group.SetListener(&closing);
    g.add("A", {0, 0, 20, 20});
    // B lies under the same point, so when A's click destroys both, the event still has a widget
    // ahead of it that no longer exists.
    g.add("B", {0, 0, 20, 20});
    (void)g.group.Mouse(g.sx(5), g.sy(5), Press::Down);
    (void)g.group.Mouse(g.sx(5), g.sy(5), Press::Up);
    EXPECT_EQ(closing.clicked, "A");
    EXPECT_TRUE(g.group.Widgets().empty());
}

TEST(WidgetGroup, ArrowKeysMoveThePointerToVisibleWidgets) {
    GroupStage g;
    Widget& hidden = g.add("hidden", {0, 0, 10, 10});
    g.add("A", {0, 20, 50, 40});
    g.add("B", {0, 50, 60, 70});
    Widget& hiddenLast = g.add("hiddenLast", {0, 80, 10, 90});
    hidden.SetVisible(false);
    hiddenLast.SetVisible(false);

    // Down from nothing: the first visible widget, 8 pixels inside its
    // bottom-right corner on the screen. The widget itself is not changed.
    EXPECT_TRUE(g.group.KeyDown(vk::Down));
    EXPECT_EQ(g.group.Focus()->Name(), "A");
    int x = 0, y = 0;
    ASSERT_TRUE(g.platform.cursorPosition(x, y));
    EXPECT_EQ(x, g.sx(50 - 8));
    EXPECT_EQ(y, g.sy(40 - 8));
    // The key moves only the focus and the platform's pointer. No enter event is handled until a
    // pointer event reaches the group.
    EXPECT_EQ(g.group.Focus()->State(), WidgetState::Initial);

    EXPECT_TRUE(g.group.KeyDown(vk::Right));
    EXPECT_EQ(g.group.Focus()->Name(), "B");
    // Forward past the end wraps, skipping the invisible ones.
    EXPECT_TRUE(g.group.KeyDown(vk::Down));
    EXPECT_EQ(g.group.Focus()->Name(), "A");
    // Going back from A passes the hidden first widget, wraps to the end and passes the hidden
    // last one, arriving at B.
    EXPECT_TRUE(g.group.KeyDown(vk::Up));
    EXPECT_EQ(g.group.Focus()->Name(), "B");

    // Up from nothing: the last visible widget.
    ASSERT_TRUE(g.group.KeyDown(vk::Escape));
    EXPECT_TRUE(g.group.KeyDown(vk::Up));
    EXPECT_EQ(g.group.Focus()->Name(), "B");
    EXPECT_FALSE(g.group.KeyDown('A')) << "other keys are not consumed";
}

TEST(WidgetGroup, ArrowKeysWithoutAnotherVisibleWidgetConsumeNothing) {
    GroupStage g;
    g.add("A", {0, 0, 10, 10});
    Widget& hidden = g.add("hidden", {0, 20, 10, 30});
    hidden.SetVisible(false);
    ASSERT_TRUE(g.group.KeyDown(vk::Down));
    // One visible widget: a full circle comes back to it.
    EXPECT_FALSE(g.group.KeyDown(vk::Down));
    EXPECT_FALSE(g.group.KeyDown(vk::Up));
    EXPECT_EQ(g.group.Focus()->Name(), "A");

    GroupStage none;
    none.add("hidden", {0, 0, 10, 10}).SetVisible(false);
    EXPECT_FALSE(none.group.KeyDown(vk::Down));
    EXPECT_FALSE(none.group.KeyDown(vk::Up));

    GroupStage empty;
    // With no widgets at all the search must still end, and each of these keys is left to others.
    for (int key : {vk::Down, vk::Up, vk::Return, vk::Escape})
        EXPECT_FALSE(empty.group.KeyDown(key));
}

TEST(WidgetGroup, EscapeDropsTheFocus) {
    GroupStage g;
    Widget& a = g.add("A", {0, 0, 20, 20});
    // Escape is consumed only when there is a focus to drop.
    EXPECT_FALSE(g.group.KeyDown(vk::Escape)) << "nothing focused";
    (void)g.group.Mouse(0, 0, Press::Up);
    (void)g.group.Mouse(g.sx(5), g.sy(5), Press::Up);
    ASSERT_EQ(a.State(), WidgetState::Hover);
    // The widget returns to Normal at once, without waiting for the pointer to move away.
    EXPECT_TRUE(g.group.KeyDown(vk::Escape));
    EXPECT_EQ(a.State(), WidgetState::Normal);
    EXPECT_EQ(g.group.Focus(), nullptr);
}

TEST(WidgetGroup, EnterPressesAndItsReleaseClicksTheFocusedWidget) {
    GroupStage g;
    g.add("A", {0, 0, 20, 20});
    Widget& b = g.add("B", {0, 30, 20, 50});
    (void)g.group.Mouse(0, 0, Press::Up);
    EXPECT_FALSE(g.group.KeyDown(vk::Return)) << "nothing focused";
    // Up from nothing picks the last widget, B, which so far is focused but has not been entered.
    ASSERT_TRUE(g.group.KeyDown(vk::Up));
    ASSERT_EQ(g.group.Focus(), &b);
    // The real pointer wanders off; the release still lands on B.
    g.platform.warpCursor(700, 500);

    // The key press works on the focus and not on the pointer position. Since B was not entered
    // yet, its enter event is sent before it becomes Pressed.
    EXPECT_TRUE(g.group.KeyDown(vk::Return));
    EXPECT_EQ(b.State(), WidgetState::Pressed);
    EXPECT_TRUE(g.group.KeyUp(vk::Return));
    EXPECT_EQ(b.State(), WidgetState::Hover);
    EXPECT_EQ(g.log.take(), (Events{"enter B", "click B"}));

    // A key release counts only for a widget that is pressed, so a second one does not click
    // again.
    EXPECT_FALSE(g.group.KeyUp(vk::Return)) << "B is no longer pressed";
    EXPECT_FALSE(g.group.KeyUp(vk::Escape));
}

TEST(WidgetGroup, EnterIgnoresAnInvisibleFocusedWidget) {
    GroupStage g;
    Widget& a = g.add("A", {0, 0, 20, 20});
    ASSERT_TRUE(g.group.KeyDown(vk::Down));
    // Hidden after it got the focus, so the focus still names a widget that cannot be seen.
    // Neither key below is consumed then.
    a.SetVisible(false);
    EXPECT_FALSE(g.group.KeyDown(vk::Return));
    EXPECT_FALSE(g.group.KeyDown(vk::Escape));
}

TEST(WidgetGroup, MouseAtCursorUsesThePlatformPointer) {
    GroupStage g;
    Widget& a = g.add("A", {0, 0, 20, 20});
    // Moves the platform's pointer without sending the group an event; MouseAtCursor then reads
    // the position from there.
    g.platform.warpCursor(g.sx(3), g.sy(3));
    EXPECT_TRUE(g.group.MouseAtCursor(Press::Down));
    EXPECT_EQ(a.State(), WidgetState::Pressed);

    // Without a platform there is no pointer to ask, so the call reports false.
    WidgetGroup noPlatform;
    EXPECT_FALSE(noPlatform.MouseAtCursor(Press::Down));
}

// A slider (hit area 0..120 x 0..14 on the layer, knob 10 x 10 at the track
// position) in a group.
struct SliderGroupStage : GroupStage {
    std::unique_ptr<Surface> canvas = solidPicture(120, 14, 0);
    std::unique_ptr<Surface> knob = solidPicture(10, 10, 0x0000FF);
    // The base stage is complete before this member is initialised, so add() can already use its
    // group and widget list.
    Widget& slider = add("volume", {0, 0, 120, 14});

    SliderGroupStage() {
        slider.SetPictures(canvas.get(), nullptr, nullptr);
        slider.SetSlider(true);
        slider.SetKnobPictures(knob.get(), nullptr);
        // The track is 100 pixels long and value 20 puts the knob at x 20, so one pixel of
        // dragging changes the value by one.
        slider.SetTrack({0, 0}, {100, 0});
        slider.SetValue(20, Force::No, SliderNotify::Quiet); // knob at x 20..29
        (void)group.Mouse(0, 0, Press::Up);
        // Drops whatever the set-up logged, so tests start with an empty log.
        log.take();
    }
};

TEST(WidgetGroup, ASliderIsDraggedByItsKnob) {
    SliderGroupStage g;
    // Beside the knob a slider is not entered and cannot be pressed.
    EXPECT_TRUE(g.group.Mouse(g.sx(5), g.sy(5), Press::Down));
    EXPECT_EQ(g.slider.State(), WidgetState::Normal);
    EXPECT_EQ(g.group.Captured(), nullptr);
    (void)g.group.Mouse(g.sx(5), g.sy(5), Press::Up);
    EXPECT_TRUE(g.log.take().empty());

    // Press on the knob (2 pixels into it), drag 30 to the right, release.
    ASSERT_TRUE(g.group.Mouse(g.sx(22), g.sy(5), Press::Down));
    EXPECT_EQ(g.group.Captured(), &g.slider);
    EXPECT_EQ(g.slider.State(), WidgetState::Pressed);
    EXPECT_TRUE(g.group.Mouse(g.sx(52), g.sy(90), Press::Down)) << "captured: anywhere counts";
    // The grip 2 pixels into the knob is kept during the drag: 52 - 2 = 50. The y of 90 plays no
    // part, as the track is horizontal.
    EXPECT_EQ(g.slider.Value(), 50);
    (void)g.group.Mouse(g.sx(52), g.sy(5), Press::Up);
    EXPECT_EQ(g.group.Captured(), nullptr);
    // One click only: the release's own, not a second from the hit loop.
    EXPECT_EQ(g.log.take(), (Events{"enter volume", "value volume=20", "value volume=50",
                                    "value volume=50", "value volume=50", "click volume"}));
    EXPECT_EQ(g.slider.State(), WidgetState::Hover);
}

TEST(WidgetGroup, RemovingTheCapturedSliderEndsTheDrag) {
    SliderGroupStage g;
    ASSERT_TRUE(g.group.Mouse(g.sx(22), g.sy(5), Press::Down));
    ASSERT_EQ(g.group.Captured(), &g.slider);
    // Removal must also clear the capture; otherwise the next pointer event would still go to the
    // removed slider.
    EXPECT_TRUE(g.group.Remove(&g.slider));
    EXPECT_EQ(g.group.Captured(), nullptr);
    EXPECT_FALSE(g.group.Mouse(g.sx(40), g.sy(5), Press::Down));
}

} // namespace
