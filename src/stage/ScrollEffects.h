#pragma once

#include "stage/PictureCache.h"
#include "stage/ScreenEffect.h"

#include <memory>

namespace quilla {

// An endless panorama: the 800 x 600 window of a wide picture moving right by
// SPEED tenths of a pixel a tick (left when SPEED is negative), wrapping
// around, and bobbing up and down with a period of COUNT ticks when the
// picture is taller than the screen. FILE is "picture[:n]", n the start
// column and base row; without FILE the stage's background picture is used.
class WScrollEffect final : public ScreenEffect {
  public:
    WScrollEffect(const EffectContext& context, EffectParameters parameters);
    void update(std::uint32_t tick) override;
    RestTicks restTicks(std::uint32_t tick) const override { return timer_.rest(tick, drawInterval()); }
    std::string_view name() const override { return "WScroll"; }

    const Surface* picture() const { return picture_.get(); }
    int windowX() const { return lastX_; }
    int windowY() const { return lastY_; }

  private:
    void preparePicture();
    void drawWindow(Surface& dest, int x, int y) const;

    SharedPicture picture_;
    EffectTimer timer_;
    int start_ = 0;
    int amplitude_ = 0;
    long long total_ = 0;
    int lastX_ = 0, lastY_ = 0;
    bool drawn_ = false;
};

// Two-plane panoramas. The stage's background and its first standing picture
// (taken on the first update) scroll endlessly in the effect layer, the stand
// at the full speed and the background at a fifth of it, while the
// foreground window sways with the distance travelled. "WScroll2" scrolls at
// SPEED tenths of a pixel a tick and holds still while the variable
// "wscroll2pause" exists; "WScroll3" scrolls at PARAM and also sways the
// second foreground part, with the period SPEED (COUNT when not positive).
// COUNT is the sway period of the first part, in distance units.
class SwayScrollEffect final : public ScreenEffect {
  public:
    enum class Kind { Pausing, TwoForegrounds };

    SwayScrollEffect(const EffectContext& context, EffectParameters parameters, Kind kind);
    void update(std::uint32_t tick) override;
    RestTicks restTicks(std::uint32_t tick) const override { return timer_.rest(tick, drawInterval()); }
    std::string_view name() const override {
        return kind_ == Kind::Pausing ? "WScroll2" : "WScroll3";
    }

    // A `.stage` during the effect keeps the swaying foreground and puts the
    // first stand where the effect has scrolled it.
    bool keepsForegroundPosition() const override { return true; }
    bool overridesFirstStand() const override { return true; }
    int firstStandPosition() const override { return standOffset_; }
    bool recreateOnRepeat() const override { return true; }

    const Surface* background() const { return bg_.get(); }
    const Surface* stand() const { return stand_.get(); }
    // The background's and the stand's first visible column.
    int backgroundColumn() const { return bgColumn_; }
    int standOffset() const { return standOffset_; }
    // The last foreground positions set (part 0 and part 1).
    int foregroundX(int part) const { return fgX_[part & 1]; }
    int foregroundY(int part) const { return fgY_[part & 1]; }

  private:
    void takePictures();
    bool paused() const;
    void sway(int part, int period, long long distance);

    Kind kind_;
    std::unique_ptr<Surface> bg_;
    std::unique_ptr<Surface> stand_;
    EffectTimer timer_;
    long long total_ = 0;
    long long lastDistance_ = 0;
    long long pending_ = 0; // distance not yet passed on to the background
    int bgColumn_ = 0, bgRow_ = 0;
    int standOrigin_ = 0;
    int standOffset_ = 0;
    int fgX_[2] = {0, 0}, fgY_[2] = {0, 0};
};

} // namespace quilla
