#pragma once

#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "media/widget/Widget.h"
#include "text/TextBox.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace quilla {

class LayerList;
class SystemParams;
class TextPictures;
class WidgetGroup;

// Told by the message window who speaks: the speaker key (the name without
// its marker and spaces), or an empty key for nobody.
class SpeakerListener {
  public:
    virtual ~SpeakerListener() = default;
    virtual void speakerChanged(std::string_view key) = 0;
};

// The panel on which dialogue is shown: a backdrop picture on a layer, a text
// box for the speaker name and one for the message, the page-wait mark, and in
// mode 10 a strip of five buttons. A change of panel style is prepared, may
// cross-fade, and is then committed.
class MessageWindow {
  public:
    static constexpr int kPanelZ = 950100;
    static constexpr int kButtonStripZ = 950110;
    static constexpr int kDefaultFadeSpeed = 16;
    static constexpr int kNameSize = 22;
    static constexpr int kRubySize = 10;
    static constexpr int kButtonCount = 5;
    static constexpr int kStripX = 700;
    static constexpr int kStripY = 451;
    static constexpr int kStripWidth = 75;
    static constexpr int kStripHeight = 140;
    static constexpr std::uint32_t kWhite = 0xFFFFFF;

    // What the window draws with. Everything is borrowed.
    struct Services {
        LayerList* layers = nullptr;
        TextPictures* pictures = nullptr;
        font::FontLibrary* fonts = nullptr;
        WidgetGroup* widgets = nullptr;
        const SystemParams* settings = nullptr;
        // The script option "Wind" was set when the game started.
        bool wind = false;
    };

    explicit MessageWindow(const Services& services);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // Loads the gaiji and page-wait pictures, connects the text box to the
    // game for its notices, and starts in mode 0 (nothing shown).
    void init(TextNotifications* notices, SpeakerListener* speaker);

    // Prepares a new style; false when mode and picture are what they are.
    bool setPanel(int mode, int fadeSpeed = -1, std::string_view name = {});
    // Makes the prepared style current (or re-lays out the current one).
    void commitPanel();
    bool panelPending() const { return pending_.has_value(); }
    // A cross-fade step `ticks` after the change began; true while more
    // steps remain.
    bool fade(std::uint32_t ticks);

    // Shows or hides the current panel; false when it already was so.
    bool setVisible(bool visible);
    bool isVisible() const { return visible_; }
    void toggleVisible();
    // A panel is set and the player hid it.
    bool isHidden() const { return mode_ != 0 && !visible_; }
    bool hasPanel() const { return mode_ != 0; }

    void clearBoth();
    enum class Page { Same, New };
    // Puts the speaker name up and hands the text to the text box. False
    // when the name was marked "#" (shown as nobody).
    bool setMessage(std::string_view name, std::string_view text, Page page, Notices notices);
    // One reveal step of the text (line-end check on).
    bool reveal(Reveal reveal, Notices notices);
    void skipPages(int n) { text_.skipPages(n); }
    void setPageWaitPicture(int id, int nextId);
    void alignCursors(int y);
    bool drawPageWait(std::uint32_t tick) { return text_.drawPageWaitFrame(tick); }
    void erasePageWait() { text_.erasePageWaitFrame(); }
    RestTicks pageWaitRest(std::uint32_t tick) const { return text_.pageWaitRest(tick); }
    void setNameColour(std::uint32_t colour) { name_.setColour(colour); }
    void setTextColour(std::uint32_t colour) { text_.setColour(colour); }
    void setColours(std::uint32_t colour);
    // 0 an ordinary name, 1 "@" (shown as "？？？"), 2 "#" (not shown).
    int setSpeaker(std::string_view name, Notices notices);
    // The face ("fontname") and shadow ("shadow") settings; with "Wind" also
    // button 3's pictures. The text on screen is drawn again in them.
    void applySettings();
    int textY() const { return textY_; }
    void setButtonsDisabled(bool disabled);

    int mode() const { return mode_; }
    const std::string& panelName() const { return panelName_; }
    int fadeSpeed() const { return fadeSpeed_; }
    TextBox& nameBox() { return name_; }
    TextBox& textBox() { return text_; }
    Layer* panelLayer() const { return current_.a.get(); }
    Layer* stripLayer() const { return current_.b.get(); }
    const Surface* workingPicture() const { return current_.working.get(); }
    const Surface* currentPageWaitMark() const { return currentMark_; }
    const Surface* pageWaitMark() const { return &mark_; }
    const Surface* nextPageWaitMark() const { return &markNextPage_; }
    Widget* button(int i) { return &buttons_[static_cast<std::size_t>(i)].widget; }

    // The speaker-name decorations, in Shift-JIS.
    static const std::string& unknownSpeaker(); // "？？？"
    // The name as the window shows it: "？？？" for a name marked "@", none
    // for one marked "#", else what follows its last "=".
    static std::string shownName(std::string_view name);

  private:
    // One style's layers and pictures.
    struct Panel {
        int mode = 0;
        std::string name;
        std::unique_ptr<Layer> a;
        std::unique_ptr<Layer> b;
        std::unique_ptr<Surface> working;
        std::unique_ptr<Surface> clean;
        std::unique_ptr<Surface> strip;
        bool aShown = false;
        bool bShown = false;
    };
    struct Button {
        Widget widget;
        Surface normal;
        Surface focused;
    };
    // A message on the page now shown, kept to draw the page again.
    struct ShownMessage {
        std::string name;
        std::string text;
        Page page;
    };

    static std::string defaultPicture(int mode);
    void showLayer(Panel& panel, Layer& layer, Surface* picture, int x, int y, bool shown);
    void loadPanelPicture(Panel& panel, std::string_view name, bool transparent);
    void setUpButtons(Panel& panel);
    void chooseButton3Pictures();
    void releaseButtons();
    void layout();
    void drawName(std::string_view display);
    // Draws the messages of the page on screen again, up to where the
    // reveal had got.
    void redrawPage();

    Services services_;
    int mode_ = 0;
    int fadeSpeed_ = kDefaultFadeSpeed;
    std::string panelName_;
    Panel current_;
    std::optional<Panel> pending_;
    TextBox name_;
    TextBox text_;
    std::vector<ShownMessage> page_;
    Surface gaiji_;
    Surface mark_;
    Surface markNextPage_;
    const Surface* currentMark_ = nullptr;
    std::array<Button, kButtonCount> buttons_;
    Surface button3Play_;
    Surface button3PlayFocused_;
    bool buttonsLoaded_ = false;
    bool buttonsRegistered_ = false;
    bool visible_ = true;
    bool buttonsDisabled_ = false;
    int textY_ = 0;
    SpeakerListener* speaker_ = nullptr;
};

} // namespace quilla
