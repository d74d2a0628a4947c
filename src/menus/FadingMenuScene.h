#pragma once

#include "core/Scene.h"
#include "media/layer/BlackLayer.h"
#include "media/layer/Layer.h"
#include "media/picture/PngCodec.h"
#include "media/surface/Surface.h"
#include "util/Rect.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quilla {

struct Engine;

// What the extras' scenes share: pictures from the system archive, a fade-in
// when the scene takes the screen and a fade-out when it leaves, both on the
// menu stopwatch (4 opacity steps a tick, so 64 ticks to full), the step of
// per-item opacities towards their targets, and the hand-over to the next
// scene. A scene whose pictures are missing stays inert: it shows nothing and
// reacts to nothing, and the player leaves it through the window's return to
// the title.
class FadingMenuScene : public Scene {
  public:
    static constexpr int kBackgroundZ = 50;
    static constexpr int kWorkZ = 60;
    static constexpr int kFadeStep = 4;
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;
    // The "Exit" button of every extras screen, cut from its background.
    static constexpr Rect kExitArea = {724, 554, 800, 600};

    ~FadingMenuScene() override;

    bool enter() override;
    bool leave() override;
    bool update() override;
    // Nothing moves in an inert scene; a fading one moves at every tick; an
    // interactive one says what it still has to do.
    RestTicks restTicks() const final;
    // The window's return to the title: a new title menu follows.
    void leaveGame() override;
    // Esc, once the scene is interactive, does what the screen's own way
    // back does (see back()).
    bool onKeyDown(int key) override;

    bool inert() const { return inert_; }
    // 0 to 255: how far the scene has faded in (255 once interactive).
    int fade() const { return fade_; }
    bool interactive() const { return entered_ && !leaving_ && !inert_; }

    // Moves `current` towards `target` by `amount` without overshooting.
    static int stepTowards(int current, int target, int amount);

  protected:
    explicit FadingMenuScene(Engine& engine);

    // Called once when the fade-in is complete, and once as the fade-out
    // begins.
    virtual void onFadedIn() {}
    virtual void onLeaving() {}
    // The scene's own work of one pass while interactive.
    virtual void step() {}
    // Ticks until step() has something to do: the next tick while an item
    // still fades towards its opacity or a request waits for the next pass.
    virtual RestTicks interactiveRest() const { return 1; }
    // What the screen's back or exit button does, for Esc.
    virtual void back() {}
    // Applies the fade to the scene's layers; the default fades those given
    // to showLayer().
    virtual void applyFade();

    // Loads a picture of the system archive; false when it is missing.
    [[nodiscard]] bool loadSystemPicture(Surface& into, std::string_view name, AlphaMode alpha);
    // Loads a picture of the background archives; false when it is missing.
    [[nodiscard]] bool loadBackgroundPicture(Surface& into, std::string_view name);
    // Puts `layer` with `surface` into the layer list at `z`, at the given
    // place, and (unless told otherwise) under the scene's fade.
    void showLayer(Layer& layer, Surface* surface, int z, int x = 0, int y = 0, bool fades = true);
    void setOpacity(Layer& layer, int opacity);
    void invalidate(Layer& layer, const Rect& rect);
    // Copies `rect` of `from` to the same place of `to` (a button cut from a
    // sheet or a background).
    static bool cut(Surface& to, const Surface& from, const Rect& rect);

    std::uint32_t menuTicks() const;
    // Ticks of the menu stopwatch since the previous call (for the opacity
    // steps of hovered items).
    std::uint32_t ticksSinceLastStep();
    // Schedules the scene that follows this one; refused while another is
    // already on its way.
    bool scheduleNext(std::unique_ptr<Scene> next);
    bool nextPending() const;
    void makeInert() { inert_ = true; }
    void makeActive() { inert_ = false; }

    Engine& engine_;

  private:
    bool inert_ = true;
    bool entered_ = false;
    bool enterStarted_ = false;
    bool leaving_ = false;
    bool leaveStarted_ = false;
    int fade_ = 0;
    std::uint32_t lastStep_ = 0;
    std::vector<Layer*> fadedLayers_;
    // Black: what an inert scene shows, so that the screen it replaced does
    // not stay behind, and what a leaving scene fades out to.
    BlackLayer black_;
};

} // namespace quilla
