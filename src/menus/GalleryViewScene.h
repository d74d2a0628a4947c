#pragma once

#include "core/Scene.h"
#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "stage/TransitionRunner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quilla {

struct Engine;

// A gallery group full screen: its pictures one after the other, each
// cross-faded in over the last, then "BLACK.png" and back to the page the
// player came from. A picture larger than the screen scrolls with the arrow
// keys and the wheel. A click during a cross-fade finishes it; the next
// click moves on. Esc closes the view as a click after the last picture does.
class GalleryViewScene final : public Scene {
  public:
    static constexpr std::string_view kEndPicture = "BLACK.png";
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;
    static constexpr int kZ = 60;
    static constexpr int kFadeMethod = 0; // cross-fade
    static constexpr int kFadeSpeed = 50;
    static constexpr int kKeyScroll = 200;
    static constexpr int kWheelScroll = 50; // per notch of 120
    static constexpr int kDrawInterval = 1;

    GalleryViewScene(Engine& engine, int route, int page, std::vector<std::string> names);
    ~GalleryViewScene() override;

    bool update() override;
    // Still between pictures; the cross-fade and the way out move each tick.
    RestTicks restTicks() const override {
        return started_ && !runner_.running() && !leaving_ ? kRestUntilInput : 1;
    }
    void onMouse(int x, int y, ButtonState state, MouseMotion motion) override;
    void onWheel(int x, int y, int delta) override;
    bool onKeyDown(int key) override;
    void leaveGame() override;
    std::string_view typeName() const override { return "galleryView"; }

    // --- for tests ---
    // The picture shown (or fading in); empty before the first.
    const std::string& shownName() const { return shownName_; }
    int scrollX() const { return scrollX_; }
    int scrollY() const { return scrollY_; }
    bool fading() const { return runner_.running(); }

  private:
    void showLayer();
    void press();
    // Esc: straight to the end picture and back to the page.
    void close();
    // Shows the next name that exists (or the end picture); false when the
    // list is used up and the end picture was shown.
    void showNext();
    bool show(const std::string& name);
    void compose();
    void clampScroll();
    void scrollBy(int dx, int dy);
    void present();

    Engine& engine_;
    int route_;
    int page_;
    std::vector<std::string> names_;
    std::size_t nextIndex_ = 0;
    std::string shownName_;
    bool started_ = false;
    bool finishFadeNow_ = false;
    bool leaving_ = false;
    bool left_ = false;
    int scrollX_ = 0;
    int scrollY_ = 0;
    int pointerX_ = 0;
    int pointerY_ = 0;
    std::uint32_t fadeStart_ = 0;

    Surface picture_;  // the picture shown, whole
    Surface previous_; // the screen before the cross-fade
    Surface composed_; // the picture at its scroll offset
    Surface screen_;   // what the layer shows
    Layer layer_;
    TransitionRunner runner_;
};

} // namespace quilla
