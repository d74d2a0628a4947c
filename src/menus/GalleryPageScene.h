#pragma once

#include "media/widget/Widget.h"
#include "media/widget/WidgetGroup.h"
#include "media/widget/WidgetListener.h"
#include "menus/FadingMenuScene.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quilla {

// One page of a route's picture gallery: twelve thumbnails, one per group of
// the route's table. A group the player has seen shows its "th_" picture
// and brightens under the pointer; a click opens it full screen. An unseen
// group is a black box that neither brightens nor opens.
class GalleryPageScene final : public FadingMenuScene, private WidgetListener {
  public:
    static constexpr std::array<std::string_view, 5> kBackgrounds = {
        "cgvOru.png", "cgvTolmae.png", "cgvSawenn.png", "cgvLirra.png", "cgvPrologue.png"};
    static constexpr std::array<std::string_view, 5> kThemes = {
        "BGM_01.ogg", "BGM_18.ogg", "BGM_09.ogg", "BGM_04.ogg", "BGM_07.ogg"};
    static constexpr std::string_view kButtonSheet = "cgvButtons.png";
    static constexpr Rect kBackArea = {460, 545, 584, 600};
    static constexpr Rect kNextArea = {599, 545, 716, 600};
    static constexpr int kThumbWidth = 108;
    static constexpr int kThumbHeight = 81;
    static constexpr int kDimOpacity = 100;
    static constexpr int kLitOpacity = 255;
    static constexpr std::uint32_t kMissingColour = 0x0000FF; // opaque red (0x00BBGGRR)

    // The top-left corner of thumbnail slot `s` (three columns, four rows).
    static int slotX(int s) { return 40 + 146 * (s % 3); }
    static int slotY(int s) { return 68 + 115 * (s / 3); }

    enum class Action { None, Back, Next, Exit };

    // Opened from the extras menu: page 0, with the route's theme music.
    GalleryPageScene(Engine& engine, int route);
    // Back from the view: the given page (clamped), the music left alone.
    GalleryPageScene(Engine& engine, int route, int page);
    ~GalleryPageScene() override;

    void onMouse(int x, int y, ButtonState state, MouseMotion motion) override;
    void onButtonClicked(std::string_view name) override;
    WidgetGroup* widgets() override { return &group_; }
    std::string_view typeName() const override { return "gallery"; }

    // --- for tests ---
    int route() const { return route_; }
    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    // The thumbnails of the page shown: group name, seen, opacity.
    struct ThumbInfo {
        std::string name;
        bool seen;
        int opacity;
    };
    std::vector<ThumbInfo> thumbs() const;
    bool backShown() const;
    bool nextShown() const;

  private:
    struct Thumb {
        int group = 0;
        int slot = 0;
        bool seen = false;
        Surface picture;
        Layer layer;
        int opacity = 0;
        int target = kDimOpacity;
    };
    struct Button {
        Widget widget;
        Surface picture;
    };

    GalleryPageScene(Engine& engine, int route, std::optional<int> page);
    void Clicked(std::string_view name) override { onButtonClicked(name); }
    void back() override { onButtonClicked("Exit"); }
    void onFadedIn() override;
    void step() override;
    RestTicks interactiveRest() const override;
    void applyFade() override;
    void applyCorrections();
    void startTheme();
    void buildPage();
    void showButton(Button& button, const Rect& area, bool shown);
    Rect thumbArea(const Thumb& t) const;

    int route_;
    int page_ = 0;
    int pageCount_ = 1;
    bool built_ = false;
    Action action_ = Action::None;
    std::vector<std::vector<std::string>> groups_;
    Surface background_;
    Surface work_;
    Surface buttonSheet_;
    Layer backgroundLayer_;
    Layer workLayer_;
    WidgetGroup group_;
    std::array<Button, 3> buttons_; // Back, Next, Exit
    std::vector<std::unique_ptr<Thumb>> thumbs_;
};

} // namespace quilla
