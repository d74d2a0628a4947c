#pragma once

#include "media/widget/Widget.h"
#include "media/widget/WidgetGroup.h"
#include "media/widget/WidgetListener.h"
#include "menus/ExtrasTables.h"
#include "menus/FadingMenuScene.h"

#include <memory>
#include <vector>

namespace quilla {

// The event replay of one route: a title picture for every event the player
// has unlocked (by its system variable), each in its own slot of the list so
// that a locked event leaves a gap. A click plays the event's script in a new
// game scene; the script's "exitFromEvent" brings the player back here.
class EventListScene final : public FadingMenuScene, private WidgetListener {
  public:
    static constexpr int kEntryWidth = 400;
    static constexpr int kEntryHeight = 50;
    static constexpr int kDimOpacity = 100;
    static constexpr int kLitOpacity = 255;
    static constexpr std::uint32_t kMissingColour = 0x0000FF; // opaque red (0x00BBGGRR)

    EventListScene(Engine& engine, int route);
    ~EventListScene() override;

    // The top-left corner of the slot of table entry `index`.
    static int slotX(int index) { return 10 + 10 * index; }
    static int slotY(int index) { return 20 + 80 * index; }

    void onMouse(int x, int y, ButtonState state, MouseMotion motion) override;
    void onButtonClicked(std::string_view name) override;
    WidgetGroup* widgets() override { return &group_; }
    std::string_view typeName() const override { return "eventList"; }

    // --- for tests ---
    int route() const { return route_; }
    // The table positions of the entries shown.
    std::vector<int> shownEntries() const;
    int entryOpacity(int tablePosition) const;

  private:
    struct Entry {
        int position = 0;
        Surface picture;
        Layer layer;
        int opacity = 0;
        int target = kDimOpacity;
    };

    void Clicked(std::string_view name) override { onButtonClicked(name); }
    void back() override { onButtonClicked("Exit"); }
    void onFadedIn() override;
    void step() override;
    RestTicks interactiveRest() const override;
    void applyFade() override;
    void buildList();
    Rect entryArea(const Entry& e) const;
    void startReplay(const Entry& e);

    int route_;
    std::vector<ExtrasTables::Event> events_; // the route's table
    bool exitPending_ = false;
    Surface background_;
    Surface work_;
    Layer backgroundLayer_;
    Layer workLayer_;
    WidgetGroup group_;
    Widget exit_;
    Surface exitPicture_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

} // namespace quilla
