#pragma once

#include "core/Scene.h"
#include "media/layer/BlackLayer.h"
#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "media/widget/Widget.h"
#include "media/widget/WidgetGroup.h"
#include "media/widget/WidgetListener.h"
#include "util/Rect.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

struct Engine;

// The title menu: the background picture fades in, five buttons lead to a
// new game, the load screen, the configuration screen, the extras and the
// end of the program, and the background fades out again before the next
// scene enters. The buttons' normal look is part of the background picture;
// each button's own picture is what it shows under the pointer and while
// pressed.
//
// Without its pictures the scene is inactive: it enters at once and its
// first update ends the program.
class TitleMenuScene final : public Scene, private WidgetListener {
  public:
    static constexpr int kBackgroundZ = 50;
    static constexpr int kWorkZ = 60;
    static constexpr int kMusicSlot = 5;
    static constexpr std::string_view kBackground = "topmenu.png";
    static constexpr std::string_view kMusic = "BGM_22.ogg";

    struct ButtonSpec {
        std::string_view name;
        std::string_view picture;
        Rect hitArea;
    };
    static constexpr std::array<ButtonSpec, 5> kButtons = {{
        {"NewGame", "mainmenuNewGame.png", {580, 44, 800, 86}},
        {"LoadGame", "mainmenuLoadGame.png", {580, 86, 800, 133}},
        {"System", "mainmenuSystem.png", {580, 133, 800, 174}},
        {"Memories", "mainmenuMemories.png", {580, 175, 800, 218}},
        {"Exit", "mainmenuExit.png", {580, 217, 800, 259}},
    }};
    // Any of these system variables holding a non-zero integer unlocks
    // "Memories" (one per finished route).
    static constexpr std::array<std::string_view, 4> kClearFlags = {"clearOru", "clearTolmae",
                                                                    "clearSawenn", "clearLirra"};

    enum class Choice { None, NewGame, LoadGame, System, Memories, Exit };

    // Loads the pictures from the system archive (deciphered with the
    // picture phrase of the engine's key table, when it has one).
    explicit TitleMenuScene(Engine& engine);
    ~TitleMenuScene() override;

    bool enter() override;
    bool update() override;
    bool leave() override;
    void onButtonClicked(std::string_view name) override;
    void onMouse(int x, int y, ButtonState state, MouseMotion motion) override;
    // The arrow keys move through the buttons and Enter presses one, as in
    // the game's choices, so that a game controller reaches them too.
    bool onKeyDown(int key) override;
    bool onKeyUp(int key) override;
    WidgetGroup* widgets() override { return &group_; }
    std::string_view typeName() const override { return "title"; }
    // Between its fades (which run while scenes switch) the title only
    // answers input.
    RestTicks restTicks() const override { return choice_ == Choice::None ? kRestUntilInput : 1; }

    // --- for tests and the runner ---
    bool active() const { return active_; }
    Choice choice() const { return choice_; }
    const Layer& backgroundLayer() const { return background_; }
    const Layer& workLayer() const { return workLayer_; }
    // The place the title music plays on, -1 for none.
    int musicPlace() const { return musicPlace_; }

  private:
    struct Button {
        Widget widget;
        Surface picture;
    };

    // WidgetListener: the group reports clicks here.
    void Clicked(std::string_view name) override { onButtonClicked(name); }

    bool loadPictures();
    void showLayers();
    void addButtons();
    bool memoriesUnlocked() const;
    void startMusic();
    void fadeOutMusic();
    bool musicStopped() const;
    void setBackgroundOpacity(int opacity);
    std::uint32_t menuTicks() const;
    // Carries out the remembered choice. False only for "Exit".
    bool act();

    Engine& engine_;
    bool active_ = false;
    bool entered_ = false;
    bool leaving_ = false;
    bool acted_ = false;
    Choice choice_ = Choice::None;
    int musicPlace_ = -1;

    Surface backgroundPicture_;
    Surface work_;
    Layer background_;
    Layer workLayer_;
    // Under the background while it fades out, so that the screen fades to
    // black instead of keeping the last picture.
    BlackLayer black_;
    WidgetGroup group_;
    std::array<Button, kButtons.size()> buttons_;
};

} // namespace quilla
