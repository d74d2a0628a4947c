#pragma once

#include "media/sound/LevelMeter.h"
#include "media/widget/Widget.h"
#include "media/widget/WidgetGroup.h"
#include "media/widget/WidgetListener.h"
#include "menus/ExtrasTables.h"
#include "menus/FadingMenuScene.h"
#include "menus/SpectrumMeter.h"

#include <array>
#include <string>

namespace quilla {

// The music room: the game's tracks (up to 25), listed in the background
// picture.
// The player selects a row and plays it; the room marks the playing track,
// shows its number and elapsed time in digits cut from a sheet of pieces,
// follows a track that ends with the next one, and draws a 20-bar spectrum
// of the music from the samples the playing channel copies into its meter.
class MusicRoomScene final : public FadingMenuScene, private WidgetListener {
  public:
    static constexpr std::string_view kBackground = "musicMode.png";
    static constexpr std::string_view kMeterColours = "musicLevelMeter.png";
    static constexpr std::string_view kParts = "musicParts.png";
    static constexpr std::size_t kRingBytes = 8192;

    static constexpr Rect kMarkPiece = {60, 51, 72, 67};
    static constexpr Rect kPanelArea = {580, 60, 786, 130};
    static constexpr Rect kMeterArea = {450, 250, 610, 325};
    static constexpr int kMarkX = 58;
    static constexpr int kRowTop = 50;
    static constexpr int kRowHeight = 20;
    static constexpr int kHighlightLeft = 76;
    static constexpr int kHighlightRight = 408;
    static constexpr std::uint32_t kHighlightColour = 0x0000FF; // red (0x00BBGGRR)
    static constexpr int kHighlightAlpha = 128;
    static constexpr std::uint32_t kMeterColour = 0x644B32;
    static constexpr int kMeterAlpha = 100;
    // The ticks between refreshes of the meter and the time while a track
    // plays. The meter runs with the ticks elapsed since its last run, so its
    // bars fall as fast as when it ran every tick.
    static constexpr RestTicks kMeterRefreshTicks = 3;

    MusicRoomScene(Engine& engine);
    ~MusicRoomScene() override;

    void onMouse(int x, int y, ButtonState state, MouseMotion motion) override;
    void onButtonClicked(std::string_view name) override;
    bool onKeyDown(int key) override;
    WidgetGroup* widgets() override { return &group_; }
    std::string_view typeName() const override { return "musicRoom"; }

    // --- for tests ---
    int selected() const { return selected_; }
    int playingTrack() const { return playingTrack_; }
    bool playing() const { return playing_; }
    int markedTrack() const { return markedTrack_; }
    int shownSeconds() const { return shownSeconds_; }
    const SpectrumMeter& spectrum() const { return spectrum_; }
    const Surface& work() const { return work_; }

  private:
    struct Button {
        Widget widget;
        Surface picture;
    };

    void Clicked(std::string_view name) override { onButtonClicked(name); }
    void back() override { onButtonClicked("Exit"); }
    void step() override;
    RestTicks interactiveRest() const override;
    void onFadedIn() override;
    void onLeaving() override;

    int trackCount() const;
    // `track` wrapped round the tracks.
    int wrap(int track) const;
    // The row one step up (-1) or down (+1) from `row`.
    int stepRow(int row, int step) const;
    void play(int track);
    void stop();
    void releaseChannel();
    void select(int row);
    void drawHighlight(int row, bool on);
    void drawMark();
    void drawDisplay(int seconds);
    void drawDigit(const std::array<Surface, 10>& set, int digit, int x, int y);
    void runMeter(std::uint32_t elapsed);
    void drawBars();
    void trace(std::string_view action, int track) const;

    Surface background_;
    Surface parts_;
    Surface meterColours_;
    Surface work_;
    Surface mark_;
    Surface panel_;
    std::array<Surface, 10> smallDigits_;
    std::array<Surface, 10> largeDigits_;
    Layer backgroundLayer_;
    Layer workLayer_;
    WidgetGroup group_;
    std::array<Button, 5> buttons_; // Prev, Play, Next, Stop, Exit
    std::vector<ExtrasTables::Track> tracks_;

    int selected_ = 0;
    int playingTrack_ = -1;
    int place_ = -1;
    int markedTrack_ = -1;
    bool playing_ = false;
    bool displayDirty_ = true;
    bool exitPending_ = false;
    int shownSeconds_ = -1;
    std::uint32_t lastTick_ = 0;
    LevelMeter meter_;
    SpectrumMeter spectrum_;
    // The ring's samples as the meter reads them, copied out each tick.
    std::array<std::int16_t, SpectrumMeter::kSamples> samples_{};
};

} // namespace quilla
