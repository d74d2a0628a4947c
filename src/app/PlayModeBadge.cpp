/*
 * Paints a small framed label with play marks and a word, and keeps it on the layer list. The
 * caller turns the game's state into a value with shownFor and passes it to show, which redraws
 * only on a change. Drawing builds a new surface first, then setOnScreen adds or reveals the
 * layer. LeftOut hides that same layer for its lifetime without touching shown_, so the state
 * survives.
 */
#include "app/PlayModeBadge.h"

#include "core/SystemParams.h"
#include "media/display/DisplayDevice.h"
#include "media/layer/LayerList.h"
#include "media/surface/Surface.h"
#include "script/GameRuntime.h"

#include <memory>

namespace quilla {

namespace {
// Colours are 0x00BBGGRR.
constexpr std::uint32_t kFill = 0x201818;
constexpr std::uint32_t kText = 0xFFFFFF;
constexpr std::uint32_t kAutoAccent = 0x78C86E; // green
constexpr std::uint32_t kSkipAccent = 0x3CA0FF; // orange
constexpr int kPadding = 6;
// The play marks left of the word: one triangle for auto, two for skip.
constexpr int kMarkWidth = 6;
constexpr int kMarkStep = 7;

// A triangle pointing right, kMarkWidth wide, its tip at mid-height.
void playMark(Surface& surface, int left, int midY, std::uint32_t colour) {
    for (int i = 0; i < kMarkWidth; ++i)
        surface.FillClipped(Rect{left + i, midY - 5 + i, left + i + 1, midY + 5 - i}, colour, 255);
}
} // namespace

PlayModeBadge::PlayModeBadge(LayerList* layers, font::FontLibrary* fonts)
    : layers_(layers), painter_(fonts) {}

PlayModeBadge::~PlayModeBadge() {
    // The list must outlive the badge, and the layer leaves it before the member is destroyed.
    if (layers_) layers_->Remove(layer_);
}

PlayModeShown PlayModeBadge::shownFor(const GameRuntime& runtime, bool overlayOpen) {
    if (!runtime.settings().showPlayMode() || overlayOpen) return PlayModeShown::None;
    // Skipping is tested before auto, so holding a skip during auto play shows SKIP.
    if (runtime.playMode() == PlayMode::Skip || runtime.IsSkipping()) return PlayModeShown::Skip;
    if (runtime.playMode() == PlayMode::Auto) return PlayModeShown::Auto;
    return PlayModeShown::None;
}

void PlayModeBadge::show(PlayModeShown what) {
    if (what == shown_) return;
    // The state is recorded even without a layer list, so shown() and rect() still answer.
    shown_ = what;
    if (what == PlayModeShown::None) {
        setOnScreen(false);
        return;
    }
    draw(what);
    setOnScreen(true);
}

void PlayModeBadge::draw(PlayModeShown what) {
    const bool skip = what == PlayModeShown::Skip;
    const std::string word = skip ? "SKIP" : "AUTO";
    const int marks = skip ? 2 : 1;
    // AUTO's text starts at 6 + 7 + 2 = 15, SKIP's at 6 + 14 + 2 = 22, clear of the second mark.
    const int textLeft = kPadding + marks * kMarkStep + 2;
    const int width = textLeft + painter_.textWidth(word) + kPadding;
    auto surface = std::make_unique<Surface>();
    if (!surface->Create(width, kHeight, 32)) return;
    const std::uint32_t accent = skip ? kSkipAccent : kAutoAccent;
    PopupPainter::frame(*surface, surface->bounds(), kFill, accent);
    for (int i = 0; i < marks; ++i)
        playMark(*surface, kPadding + i * kMarkStep, kHeight / 2, accent);
    painter_.drawText(*surface, textLeft, (kHeight - PopupPainter::kFontHeight) / 2, word, kText);
    rect_ = Rect{kX, kY, kX + width, kY + kHeight};
    // Taking the old layer off first makes setOnScreen add it again and set its depth and position
    // for the new surface.
    if (layers_ && layers_->Contains(layer_)) layers_->Remove(layer_);
    layer_.setOwnedSurface(std::move(surface));
}

void PlayModeBadge::setOnScreen(bool on) {
    if (!layers_) return;
    if (!on) {
        layers_->SetShown(layer_, false);
        return;
    }
    if (!layer_.hasSurface()) return;
    if (!layers_->Contains(layer_)) {
        (void)layers_->Add(layer_);
        layers_->SetZ(layer_, kZ);
        layers_->SetSourceRect(layer_);
        layers_->SetBlend(layer_, false);
        layer_.setOverTransitions(true);
        layers_->SetPosition(layer_, kX, kY, Force::Yes);
    }
    layers_->SetShown(layer_, true);
    layers_->Invalidate(layer_);
}

// A badge that shows nothing is stored as null, so the destructor cannot put up one that was down.
PlayModeBadge::LeftOut::LeftOut(PlayModeBadge* badge, DisplayDevice* display)
    : badge_(badge && badge->shown_ != PlayModeShown::None ? badge : nullptr) {
    if (!badge_) return;
    badge_->setOnScreen(false);
    // Composed now, presented only with the badge back on it.
    if (display) display->render(false, false);
}

PlayModeBadge::LeftOut::~LeftOut() {
    if (badge_) badge_->setOnScreen(true);
}

} // namespace quilla
