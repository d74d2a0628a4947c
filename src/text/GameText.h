#pragma once

#include "media/widget/WidgetGroup.h"
#include "media/widget/WidgetListener.h"
#include "script/MessageHooks.h"
#include "text/ChoiceList.h"
#include "text/MessageWindow.h"
#include "text/TextBox.h"
#include "text/TextPictures.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

struct Engine;
class GameRuntime;
class GameText;

// How the text commands find the text part of a game: the game's hooks
// implement this too.
class TextHost {
  public:
    virtual ~TextHost() = default;
    // None in a game without a message window.
    virtual GameText* text() = 0;
};

// Whether a panel change may fade.
enum class PanelChange { Fade, Immediate };

// The text part of one play: the message window, the choices and the game's
// widget group, connected to the interpreter. It answers the interpreter's
// message hooks, turns the text's wait codes into run states, and routes the
// clicks of the window's buttons and of the choices.
class GameText final : public MessageHooks,
                       private TextNotifications,
                       private SpeakerListener,
                       private WidgetListener {
  public:
    // `pictures` defaults to the engine's system archive; the engine must
    // have fonts.
    GameText(Engine& engine, GameRuntime& runtime,
             std::unique_ptr<TextPictures> pictures = nullptr);
    ~GameText() override;
    GameText(const GameText&) = delete;
    GameText& operator=(const GameText&) = delete;

    // `.panel`: prepares the style and waits for its fade (or commits it in
    // the next pass when skipping or `Immediate`).
    void setPanel(int mode, int fadeSpeed, std::string_view name, PanelChange change);
    // `.select`: shows the labels and waits for a choice; with nothing to
    // show the script goes on at once.
    void select(const std::vector<std::string>& labels, std::vector<std::string> targets);

    // `.end` and `.chain` with "Wind": the text goes and the window closes
    // (mode 0) at once.
    void closeWindow();

    MessageWindow& window() { return *window_; }
    ChoiceList& choices() { return *choices_; }
    // Ticks from `now` until the wait mark shows its next frame.
    RestTicks waitMarkRest(std::uint32_t now) const;
    // The key of the current speaker (empty for nobody), for lip-sync.
    const std::string& speaker() const { return speaker_; }
    int textY() const { return textY_; }
    // Whether the message on screen began a new page.
    bool messageStartedPage() const { return pageStarted_; }
    // Told when a message's whole text has been shown (the backlog records
    // it then).
    void setCompletionListener(std::function<void()> listener) {
        completed_ = std::move(listener);
    }

    // --- MessageHooks ---
    void showMessage(int number, std::string_view speaker, std::string_view text, MessagePage page,
                     int next) override;
    bool reveal(RevealPace pace) override;
    void revealQuietly() override;
    void messageComplete() override;
    void resetColours() override;
    void speakerNone() override;
    void pageDone() override;
    void animateWaitMark(std::uint32_t now) override;
    bool hasPanel() const override;
    bool panelHidden() const override;
    void showPanel() override;
    void togglePanel() override;
    bool panelFading() override;
    void commitPanel() override;
    std::optional<std::string> takeChoice() override;
    bool offerMouse(int x, int y, ButtonState state) override;
    bool offerKeyDown(int key) override;
    bool offerKeyUp(int key) override;
    void settingsChanged() override;
    WidgetGroup* widgets() override { return &group_; }
    bool automationPoint(std::string_view what, std::string_view text, int& x, int& y) override;

  private:
    // TextNotifications
    void noWait() override;
    void voiceWait() override;
    void shortWait() override;
    void pageWait() override;
    bool indentationOff() const override { return wind_; }
    // SpeakerListener
    void speakerChanged(std::string_view key) override { speaker_ = std::string(key); }
    // WidgetListener: the window's buttons and the choices.
    void Clicked(std::string_view name) override;

    std::uint32_t now() const;

    Engine& engine_;
    GameRuntime& runtime_;
    std::unique_ptr<TextPictures> pictures_;
    bool wind_ = false;
    WidgetGroup group_;
    std::unique_ptr<MessageWindow> window_;
    std::unique_ptr<ChoiceList> choices_;
    std::vector<std::string> targets_;
    int selected_ = -1;
    std::uint32_t panelFadeStart_ = 0;
    std::string speaker_;
    int textY_ = 0;
    bool pageStarted_ = true;
    std::function<void()> completed_;
};

} // namespace quilla
