#pragma once

#include "core/Scene.h"
#include "media/font/FontList.h"
#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "menus/ConfigLayout.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilla {

struct Engine;
class TextBox;
class WavSound;

// The configuration screen: a modal overlay in which the player changes the
// settings. Every control changes the settings object at once; OK keeps the
// values (switching the screen mode when it was changed, storing the font,
// saving the file and telling the current scene), while Cancel, Esc or the
// right button read the settings file again, which discards every change.
//
// The page is one picture with everything painted in it; the screen draws
// only what moves into it (knobs, check marks, the hover ring over OK and
// Cancel, the chosen font's name and a sample in it), restoring a group's
// rectangle from a clean copy of the page before drawing that group again.
class ConfigScreen final : public Overlay {
  public:
    enum class Phase { FadingIn, Shown, FadingOut };

    static constexpr int kZ = 990000;
    // Opacity steps per tick of the fades: each takes 64 ticks.
    static constexpr int kFadeStep = 4;

    // Loads the pictures and test sounds, reads the settings file again and
    // draws every group. Without its pictures or sounds the screen is
    // finished at once.
    explicit ConfigScreen(Engine& engine);
    ~ConfigScreen() override;
    ConfigScreen(const ConfigScreen&) = delete;
    ConfigScreen& operator=(const ConfigScreen&) = delete;

    bool onMouse(int x, int y, ButtonState state, MouseMotion motion) override;
    bool onRightButton() override;
    bool onKeyUp(int key) override;
    void update() override;
    bool finished() const override { return finished_; }
    // The mode changed under the open screen (the window lost the focus,
    // say): the choice follows it, so OK does not switch back.
    void onScreenModeChanged(bool fullScreen) override;
    std::string_view typeName() const override { return "config"; }

    Phase phase() const { return phase_; }
    // Between its fades the screen changes only with input.
    RestTicks restTicks() const override {
        return phase_ == Phase::Shown && !cancelRequest_ && !finished_ ? kRestUntilInput : 1;
    }
    bool resourcesLoaded() const { return loaded_; }
    // The screen-mode choice (1 full screen, 0 window) and the chosen face.
    int screenChoice() const { return screenChoice_; }
    int fontIndex() const { return fontIndex_; }
    const font::FontList& fonts() const { return fontList_; }
    // The control under the pointer, and the slider being dragged (0: none).
    int hovered() const { return hovered_; }
    int dragged() const { return dragging_ ? dragged_ : config::code::kNone; }
    const Surface& pagePicture() const { return page_; }

  private:
    struct Hit {
        int code = config::code::kNone;
        int position = 0; // pointer x minus the control's origin x
    };

    bool loadPicture(Surface& surface, std::string_view name);
    bool loadResources();
    void reload();
    Hit hitTest(int x, int y) const;

    void redraw(config::Group group);
    void drawMark(const Surface& mark, int x, int y);
    void drawKnob(int c, int value);
    void drawCheck(int c, bool on);
    void drawFontBoxes();
    void drawRing(int c, bool shown);

    void perform(int c, int position);
    void ok();
    void cancel();
    void startFadeOut() { phase_ = Phase::FadingOut; }
    void setOpacity(int opacity);
    void endDrag();
    WavSound* testSound(int c);

    // Settings the screen may change, as "key", "value" texts (UTF-8), to
    // tell what OK changed.
    std::vector<std::pair<std::string, std::string>> snapshot() const;

    Engine& engine_;
    Phase phase_ = Phase::FadingIn;
    bool finished_ = false;
    bool restartFade_ = true;
    bool cancelRequest_ = false;
    bool loaded_ = false;

    Surface page_;
    Surface clean_;
    Surface knob_;
    Surface check_;
    Surface smallCheck_;
    Surface ring_;
    Layer layer_;
    std::unique_ptr<TextBox> nameBox_;
    std::unique_ptr<TextBox> sampleBox_;
    std::array<std::unique_ptr<WavSound>, 3> tests_; // music, voice, sound effect

    font::FontList fontList_;
    int fontIndex_ = 0;
    int screenChoice_ = 0;

    int hovered_ = config::code::kNone;
    int pressed_ = config::code::kNone;
    int dragged_ = config::code::kNone;
    bool dragging_ = false;
    ButtonState lastButton_ = ButtonState::None;

    // The settings as the file held them when the screen opened.
    std::vector<std::pair<std::string, std::string>> opened_;
};

} // namespace quilla
