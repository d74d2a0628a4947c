/*
 * Builds a column of labelled buttons on one shared layer and lets the widget group handle the
 * pointer. show() first removes any earlier list, loads the state pictures once, copies them per
 * choice, draws each label into its own copies and registers the widgets. The widgets and the
 * layer point into surfaces owned here, so remove() detaches them before freeing anything, and
 * both show() and the destructor rely on it. Positions in the column follow from the index times
 * the button height.
 */
#include "text/ChoiceList.h"

#include "media/layer/LayerList.h"
#include "media/widget/WidgetGroup.h"
#include "text/TextBox.h"
#include "text/TextPictures.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <charconv>

namespace quilla {

namespace {

// Labels are rendered into a strip this wide so that they never wrap; the
// part beyond the button is clipped when the strip is blended in.
constexpr int kLabelStripWidth = 2048;

// Converted once and kept, because the text drawing takes its strings in Shift-JIS.
const std::string& labelFace() {
    static const std::string face = sjis::fromUtf8("ＭＳ ゴシック");
    return face;
}

} // namespace

ChoiceList::ChoiceList(const Services& services) : services_(services) {}

ChoiceList::~ChoiceList() {
    remove();
}

bool ChoiceList::show(const std::vector<std::string>& labels) {
    remove();
    const std::size_t count = std::min<std::size_t>(labels.size(), kMaxChoices);
    if (count == 0 || !services_.pictures) return false;

    // Kept local until the pictures and the column surface are ready, so a failure leaves choices_
    // empty.
    auto first = std::make_unique<Choice>();
    if (!services_.pictures->load(first->blur, "SelectBlur.png") ||
        !services_.pictures->load(first->focus, "SelectFocus.png") ||
        !services_.pictures->load(first->active, "SelectActive.png"))
        return false;
    width_ = first->blur.width();
    height_ = first->blur.height();
    if (width_ <= 0 || height_ <= 0) return false;
    if (!picture_.Create(width_, height_ * static_cast<int>(count), 32)) return false;
    picture_.Clear();

    // The choices are held by pointer because the widget group and the widgets keep addresses
    // inside them, which must not move when the vector grows.
    choices_.push_back(std::move(first));
    for (std::size_t i = 1; i < count; ++i) {
        auto choice = std::make_unique<Choice>();
        (void)choice->blur.CopyFrom(choices_[0]->blur);
        (void)choice->focus.CopyFrom(choices_[0]->focus);
        (void)choice->active.CopyFrom(choices_[0]->active);
        choices_.push_back(std::move(choice));
    }
    labels_.assign(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(count));

    LayerList* layers = services_.layers;
    layer_.setMainSurface(&picture_);
    if (layers) {
        (void)layers->Add(layer_);
        layers->SetZ(layer_, kZ);
        layers->SetSurface(layer_, &picture_);
        // With buttons of 400 x 40 and three labels, the layer lies at x (800 - 400) / 2 = 200 and
        // y (410 - 120) / 2 = 145.
        layers->SetPosition(layer_, (kScreenWidth - width_) / 2,
                            (kAreaHeight - height_ * static_cast<int>(count)) / 2);
        layers->SetShown(layer_, true);
    }
    // From the last to the first, each at the front: the list ends up in
    // order, SELECT0 first.
    for (std::size_t n = count; n-- > 0;) {
        Choice& choice = *choices_[n];
        drawLabel(choice, labels_[n]);
        const int i = static_cast<int>(n);
        choice.widget.SetOwner(layers, &layer_);
        choice.widget.SetPictures(&choice.blur, &choice.focus, &choice.active);
        choice.widget.SetName(std::string(kNamePrefix) + std::to_string(i));
        // Relative to the layer: with a height of 40, button 1 covers rows 40 to 80.
        choice.widget.SetHitArea({0, i * height_, width_, (i + 1) * height_});
        choice.widget.SetEnabled(true);
        if (services_.widgets) services_.widgets->AddFront(&choice.widget);
    }
    if (services_.widgets) {
        // The pointer may already rest on a button.
        (void)services_.widgets->MouseAtCursor(Press::Up);
        services_.widgets->RedrawAll();
    }
    // Also draws the buttons when there is no widget group.
    for (auto& choice : choices_)
        choice->widget.Redraw();
    shown_ = true;
    return true;
}

// Draws the label once on a clear strip, which also yields its width, then blends the used part
// into all three state pictures so that the text stays put when the state changes. If fonts or the
// strip are unavailable, the button simply stays without a label.
void ChoiceList::drawLabel(Choice& choice, std::string_view label) {
    if (!services_.fonts) return;
    Surface strip;
    if (!strip.Create(kLabelStripWidth, kStripHeight, 32)) return;
    strip.Clear();
    TextBox box(*services_.fonts);
    box.attachToPicture(&strip, Rect{0, 0, kLabelStripWidth, kStripHeight});
    box.setFaces(labelFace(), labelFace());
    box.setFontSizes(kTextSize, 0);
    box.setColour(kLabelColour);
    box.setShadow(true);
    box.setText(label);
    int width = 0;
    (void)box.step(Reveal::Continuous, LineEnd::NoCheck, &width, Notices::Off);
    width = std::clamp(width, 0, kLabelStripWidth);
    // Centred, on an even column, never left of the button.
    const int x = std::max(0, (width_ - width) / 2) & ~1;
    const int y = (height_ - kTextSize) / 2;
    const int shown = std::min(width, width_ - x);
    if (shown <= 0) return;
    for (Surface* picture : {&choice.blur, &choice.focus, &choice.active})
        picture->AlphaBlit(strip, {0, 0, shown, kStripHeight}, x, y);
}

// Can be called at any time, even with nothing shown. Widgets leave the group before they are
// destroyed, and the layer lets go of the picture before it is freed.
void ChoiceList::remove() {
    for (auto& choice : choices_) {
        if (services_.widgets) (void)services_.widgets->Remove(&choice->widget);
        choice->widget.SetOwner(nullptr, nullptr);
    }
    choices_.clear();
    labels_.clear();
    if (services_.layers && services_.layers->Contains(layer_)) services_.layers->Remove(layer_);
    layer_.setMainSurface(nullptr);
    picture_.Free();
    shown_ = false;
}

void ChoiceList::setVisible(bool visible) {
    // Only the layer is hidden; shown_ stays true, so indexOf() and buttonRect() go on answering.
    if (shown_ && services_.layers) services_.layers->SetShown(layer_, visible);
}

// The prefix must be followed by a number and nothing else. With three choices "SELECT2" gives 2,
// while "SELECT", "SELECT2x" and "SELECT3" give none.
std::optional<int> ChoiceList::indexOf(std::string_view name) const {
    if (!shown_ || name.substr(0, kNamePrefix.size()) != kNamePrefix) return std::nullopt;
    name.remove_prefix(kNamePrefix.size());
    int index = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    if (index < 0 || index >= static_cast<int>(choices_.size())) return std::nullopt;
    return index;
}

std::optional<Rect> ChoiceList::buttonRect(int i) const {
    if (!shown_ || i < 0 || i >= static_cast<int>(choices_.size())) return std::nullopt;
    // With the layer at 200, 145 and buttons of 400 x 40, button 1 spans 200 to 600 across and 185
    // to 225 down.
    return Rect{layer_.x(), layer_.y() + i * height_, layer_.x() + width_,
                layer_.y() + (i + 1) * height_};
}

const Surface* ChoiceList::statePicture(int i, WidgetState state) const {
    // Needs no test of shown_, since remove() empties choices_ and then no index fits.
    if (i < 0 || i >= static_cast<int>(choices_.size())) return nullptr;
    const Choice& c = *choices_[static_cast<std::size_t>(i)];
    switch (state) {
    case WidgetState::Hover:
        return &c.focus;
    case WidgetState::Pressed:
        return &c.active;
    default:
        return &c.blur;
    }
}

} // namespace quilla
