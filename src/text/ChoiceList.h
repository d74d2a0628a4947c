#pragma once

#include "media/layer/Layer.h"
#include "media/surface/Surface.h"
#include "media/widget/Widget.h"
#include "util/Rect.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

class LayerList;
class TextPictures;
class WidgetGroup;
namespace font {
class FontLibrary;
}

// The choices of a `.select`: a column of picture buttons centred in the
// upper part of the screen, each made from the three state pictures with its
// label drawn in. The buttons join the game's widget group, which reports the
// click (by mouse, or by the arrows and Enter) as "SELECT0" ... "SELECT3".
class ChoiceList {
  public:
    static constexpr int kMaxChoices = 4;
    static constexpr int kZ = 980000;
    // The buttons are centred vertically in the screen's upper 410 pixels,
    // above the message window.
    static constexpr int kAreaHeight = 410;
    static constexpr int kScreenWidth = 800;
    // Label strips: 22 pixels of text and room for the shadow.
    static constexpr int kTextSize = 22;
    static constexpr int kStripHeight = 26;
    // 0x00BBGGRR: red 255, green 200, blue 200.
    static constexpr std::uint32_t kLabelColour = 0xC8C8FF;
    static constexpr std::string_view kNamePrefix = "SELECT";

    struct Services {
        LayerList* layers = nullptr;
        TextPictures* pictures = nullptr;
        font::FontLibrary* fonts = nullptr;
        WidgetGroup* widgets = nullptr;
    };

    explicit ChoiceList(const Services& services);
    ~ChoiceList();
    ChoiceList(const ChoiceList&) = delete;
    ChoiceList& operator=(const ChoiceList&) = delete;

    // Builds and shows one button per label (at most four, Shift-JIS).
    // False, with nothing shown, when there is no label or no state picture.
    bool show(const std::vector<std::string>& labels);
    // Unregisters the buttons and removes the layer.
    void remove();
    bool shown() const { return shown_; }
    // Hides the list while the backlog is open, and shows it again.
    void setVisible(bool visible);

    const std::vector<std::string>& labels() const { return labels_; }
    // The index of a button name "SELECTn" of this list, or none.
    std::optional<int> indexOf(std::string_view name) const;
    // Button `i` on the screen.
    std::optional<Rect> buttonRect(int i) const;
    const Layer& layer() const { return layer_; }
    const Surface& picture() const { return picture_; }
    // The three state pictures of choice `i`, with its label drawn in.
    const Surface* statePicture(int i, WidgetState state) const;

  private:
    struct Choice {
        Surface blur;
        Surface focus;
        Surface active;
        Widget widget;
    };

    void drawLabel(Choice& choice, std::string_view label);

    Services services_;
    std::vector<std::unique_ptr<Choice>> choices_;
    std::vector<std::string> labels_;
    Layer layer_;
    Surface picture_;
    int width_ = 0;
    int height_ = 0;
    bool shown_ = false;
};

} // namespace quilla
