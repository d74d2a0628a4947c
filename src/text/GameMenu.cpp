/*
 * Runs a small game menu that grows out of a fixed screen corner, offers picture buttons and
 * shrinks back when it is done. Pointer input starts the opening and the closing, while update()
 * draws the steps between them from the GameMenu stopwatch, which is reset at the start of each
 * animation. During an animation the background layer shows a scaled copy in work_; once fully
 * open it shows the background picture itself, with the items on top. build() must succeed first:
 * until then pointer() and update() return at once.
 */
#include "text/GameMenu.h"

#include "core/GameClock.h"
#include "core/SystemParams.h"
#include "media/layer/LayerList.h"
#include "media/sound/SoundSystem.h"
#include "media/sound/WavSound.h"
#include "script/VariableStore.h"
#include "text/TextPictures.h"
#include "util/Trace.h"

#include <algorithm>
#include <cstdlib>

namespace quilla {

namespace {

constexpr int kSystemSlot = 4;

// Items 0 to 4 (item 0 in its skip form) and the auto form of item 0: the
// picture and its place relative to the background's top-left.
struct ItemPlace {
    const char* picture;
    int dx, dy;
};
// The order is the item number used everywhere else: pointer() disables items 1, 3 and 4 by index,
// and perform() receives the index. The last entry shares the place of the first because only one
// of the two is shown at a time.
constexpr std::array<ItemPlace, 6> kItemPlaces = {{
    {"gameMenuSkip.png", 23, 41},
    {"gameMenuQSave.png", 100, 22},
    {"gameMenuSystem.png", 112, 97},
    {"gameMenuLoad.png", 72, 127},
    {"gameMenuSave.png", 27, 101},
    {"gameMenuAuto.png", 23, 41},
}};
constexpr std::size_t kAutoVariant = 5;

std::string_view phaseName(GameMenu::Phase phase) {
    switch (phase) {
    case GameMenu::Phase::Open: return "open";
    case GameMenu::Phase::Opening: return "opening";
    case GameMenu::Phase::Closing: return "closing";
    case GameMenu::Phase::CloseRequested: return "close-requested";
    case GameMenu::Phase::Closed: return "closed";
    }
    return "closed";
}

} // namespace

GameMenu::GameMenu(const Services& services, GameMenuHost& host)
    : services_(services), host_(host) {
    // items_ holds the items in use, allItems_ owns every variant. Slot 0 starts on the skip form
    // and is pointed at the auto form or back again by update() while the menu opens.
    for (int i = 0; i < kItems; ++i)
        items_[static_cast<std::size_t>(i)] = &allItems_[static_cast<std::size_t>(i)];
}

GameMenu::~GameMenu() {
    release();
}

// Also called at the start of build(), so building again does not add the layer twice. The layer
// comes off the list before the surfaces are freed, because it points at work_ or at a background.
void GameMenu::release() {
    for (GameMenuItem& item : allItems_)
        item.release();
    if (backLayerAdded_ && services_.layers) services_.layers->Remove(backLayer_);
    backLayerAdded_ = false;
    cursor_.reset();
    click_.reset();
    back_.Free();
    backAuto_.Free();
    work_.Free();
    built_ = false;
}

// Each early return leaves built_ false, which keeps the menu inert.
void GameMenu::build() {
    release();
    if (SoundSystem* sound = services_.sound) {
        cursor_ = std::make_unique<WavSound>(sound->Mixer());
        // A sound that fails to load is dropped, so playSound() gets null and the menu works
        // without it.
        if (!sound->LoadWav(*cursor_, kSystemSlot, "cursor.wav")) cursor_.reset();
        click_ = std::make_unique<WavSound>(sound->Mixer());
        if (!sound->LoadWav(*click_, kSystemSlot, "click.wav")) click_.reset();
    }
    LayerList* layers = services_.layers;
    TextPictures* pictures = services_.pictures;
    if (!layers || !pictures) return;
    // Without its background the menu cannot grow: it stays closed.
    if (!pictures->load(back_, "gameMenuBack.png") || !back_.valid() || back_.width() <= 0 ||
        back_.height() <= 0)
        return;
    // The auto background is optional; update() falls back on back_ when it is not valid.
    if (!pictures->load(backAuto_, "gameMenuBackAuto.png")) backAuto_.Free();
    if (!work_.Create(back_.width(), back_.height(), 32)) return;
    work_.Clear();
    // The full-size menu has its bottom-right at the corner point, so item places are offsets from
    // the corner minus the background size. Item 1, for instance, lands at left + 100, top + 22.
    const int left = kCornerX - back_.width();
    const int top = kCornerY - back_.height();
    for (std::size_t i = 0; i < allItems_.size(); ++i)
        allItems_[i].build(*pictures, layers, kItemPlaces[i].picture, left + kItemPlaces[i].dx,
                           top + kItemPlaces[i].dy);
    backLayer_.setMainSurface(&work_);
    (void)layers->Add(backLayer_);
    backLayerAdded_ = true;
    layers->SetShown(backLayer_, false);
    layers->SetBlend(backLayer_, true);
    layers->SetZ(backLayer_, kZ);
    phase_ = Phase::Closed;
    lastButton_ = false;
    pressedItem_ = 0;
    lastTick_ = 0;
    built_ = true;
}

std::uint32_t GameMenu::stopwatch() const {
    return services_.clock ? services_.clock->stopwatch(Stopwatch::GameMenu) : 0;
}

void GameMenu::setPhase(Phase phase) {
    if (phase == phase_) return;
    phase_ = phase;
    if (services_.trace) services_.trace->event("gamemenu", {"phase", phaseName(phase)});
}

// Muted effects leave no trace event either. Without settings the sound plays at volume 100.
void GameMenu::playSound(WavSound* sound, std::string_view name) {
    const SystemParams* settings = services_.settings;
    if (settings && settings->muteSE()) return;
    if (sound) sound->Play(WavSound::Looping::Once, settings ? settings->volumeSE() : 100);
    if (services_.trace) services_.trace->event("gamemenu", {"sound", name});
}

// Allowing only sets the flag; the menu still waits for the pointer to reach the hot spot.
// Disallowing closes an open or opening menu, at once or with the shrinking animation. An
// animation that is already closing is left to finish unless `immediately` is set.
void GameMenu::setAllowed(bool allowed, bool immediately) {
    allowed_ = allowed;
    if (allowed || !built_) return;
    if (immediately) {
        if (phase_ != Phase::Closed) closeAtOnce();
        return;
    }
    if (phase_ == Phase::Open || phase_ == Phase::Opening) {
        // The pointer() call turns the request into Closing straight away. Its coordinates don't
        // matter, since CloseRequested skips both the item and the area tests.
        setPhase(Phase::CloseRequested);
        (void)pointer(0, 0, false);
    }
}

// Returns true when an item took the event. `pressed` is the state of the button, not a click, so
// clicks are found by comparing it with lastButton_.
bool GameMenu::pointer(int x, int y, bool pressed) {
    if (!built_) return false;
    if (!allowed_ && phase_ == Phase::Closed && inHotSpot(x, y)) host_.cornerTouched();
    if (phase_ == Phase::Closed) {
        // Only the presence of the variable counts, not its value. It is read while the menu is
        // closed, so a change made while it is open takes effect after it has closed.
        const bool saveLoad =
            !(services_.gameVariables && services_.gameVariables->Has("prohibitSaveLoad"));
        for (int i : {1, 3, 4})
            itemAt(i).setEnabled(saveLoad);
        if (allowed_ && inHotSpot(x, y)) {
            host_.menuOpening();
            playSound(cursor_.get(), "cursor.wav");
            // update() takes the size from this stopwatch, so it must restart before Opening
            // begins or the menu would appear already partly grown.
            if (services_.clock) services_.clock->resetStopwatch(Stopwatch::GameMenu);
            width_ = height_ = alpha_ = 0;
            setPhase(Phase::Opening);
        }
        return false;
    }
    if (phase_ == Phase::Opening || phase_ == Phase::Closing) return false;

    bool consumed = false;
    bool performed = false;
    if (phase_ == Phase::Open) {
        // The loop goes on after a hit so that the remaining items get their hover state too;
        // `consumed` lets only the first item hit act.
        for (int i = 0; i < kItems; ++i) {
            GameMenuItem& item = itemAt(i);
            const bool hit = item.hit(x, y);
            item.hover(hit);
            if (!hit || consumed) continue;
            consumed = true;
            // A disabled item swallows the event and does nothing.
            if (!item.enabled()) return true;
            // A change to pressed records the item, and a change to released performs the recorded
            // one. Calls with an unchanged button only update the hover state.
            if (pressed != lastButton_) {
                if (pressed) {
                    pressedItem_ = i;
                } else {
                    playSound(click_.get(), "click.wav");
                    if (services_.trace)
                        services_.trace->event("gamemenu", {"item", std::to_string(pressedItem_)});
                    performed = true;
                    host_.perform(pressedItem_);
                }
            }
            lastButton_ = pressed;
        }
    }
    // The phase is tested again because perform() runs host code: if that called setAllowed(), the
    // menu may already be closing or closed, and the animation must not start again.
    if (phase_ != Phase::Open && phase_ != Phase::CloseRequested) return consumed;
    // An open menu stays while the pointer is inside its area and nothing was performed. Leaving
    // the area, performing an item or a close request goes on to the shrinking below.
    if (phase_ != Phase::CloseRequested && !performed && inMenuArea(x, y)) return consumed;
    setPhase(Phase::Closing);
    if (services_.clock) services_.clock->resetStopwatch(Stopwatch::GameMenu);
    if (LayerList* layers = services_.layers) {
        // While open, the layer shows a background picture directly; shrinking needs the scaled
        // copy again.
        layers->SetSurface(backLayer_, &work_);
        layers->SetSourceRect(backLayer_, work_.bounds());
        layers->SetPosition(backLayer_, kCornerX - work_.width(), kCornerY - work_.height());
    }
    for (GameMenuItem& item : allItems_) {
        item.hover(false);
        item.setShown(false);
    }
    return consumed;
}

// Ends the menu without animation, and is also the last step of the shrinking one. Clearing
// lastButton_ lets the next opening start with the button counted as up.
void GameMenu::closeAtOnce() {
    setPhase(Phase::Closed);
    for (GameMenuItem& item : allItems_) {
        item.reset();
        item.setShown(false);
    }
    if (services_.layers && backLayerAdded_) services_.layers->SetShown(backLayer_, false);
    lastButton_ = false;
}

// Asks for another update after one tick while the menu moves or an item is still fading, and
// otherwise rests until input.
RestTicks GameMenu::restTicks() const {
    if (phase_ == Phase::Closed || !built_) return kRestUntilInput;
    if (phase_ != Phase::Open) return 1;
    for (int i = 0; i < kItems; ++i)
        if (!item(i).settled()) return 1;
    return kRestUntilInput;
}

void GameMenu::update() {
    if (!built_) return;
    LayerList* layers = services_.layers;
    const std::uint32_t now = stopwatch();
    switch (phase_) {
    case Phase::Open: {
        // The absolute difference copes with a stopwatch that was reset. With lastTick_ 500 and
        // now 20 it gives 480, where a plain unsigned subtraction would wrap to a huge number.
        const std::uint32_t t = now > lastTick_ ? now - lastTick_ : lastTick_ - now;
        if (t == 0) return;
        lastTick_ = now;
        const int ticks = static_cast<int>(std::min<std::uint32_t>(t, 1000));
        for (int i = 0; i < kItems; ++i)
            itemAt(i).fade(ticks);
        return;
    }
    case Phase::Opening: {
        // The play mode picks background and item 0 together. Replacing items_[0] makes hit tests,
        // fading and restTicks() work on the form that is shown.
        const bool autoPlay = services_.settings && services_.settings->playMode();
        currentBack_ = autoPlay && backAuto_.valid() ? &backAuto_ : &back_;
        current0_ = autoPlay ? &allItems_[kAutoVariant] : &allItems_[0];
        items_[0] = current0_;
        layers->SetShown(backLayer_, true);
        const int w = currentBack_->width();
        const int h = currentBack_->height();
        // Both sides grow by the same number of pixels, each stopping at its own full size. For a
        // 200 by 150 background, 160 pixels of growth draw 160 by 150 at four fifths of
        // kGrowAlpha, and the phase lasts until growth reaches 200. The wide type keeps the
        // product from overflowing.
        const long long grown = static_cast<long long>(now) * kGrowStep;
        width_ = static_cast<int>(std::min<long long>(w, grown));
        height_ = static_cast<int>(std::min<long long>(h, grown));
        alpha_ = width_ * kGrowAlpha / w;
        // work_ has the size of the normal background, so a larger auto background is cut to what
        // fits.
        const int drawW = std::min(width_, work_.width());
        const int drawH = std::min(height_, work_.height());
        if (drawW > 0 && drawH > 0) work_.StretchInto(*currentBack_, Rect{0, 0, drawW, drawH});
        layers->SetSurface(backLayer_, &work_);
        layers->SetSourceRect(backLayer_, Rect{0, 0, drawW, drawH});
        layers->SetPosition(backLayer_, kCornerX - width_, kCornerY - height_);
        layers->SetOpacity(backLayer_, alpha_);
        layers->Invalidate(backLayer_);
        if (width_ == w && height_ == h) {
            setPhase(Phase::Open);
            layers->SetSurface(backLayer_, const_cast<Surface*>(currentBack_));
            layers->SetSourceRect(backLayer_, currentBack_->bounds());
            layers->SetPosition(backLayer_, kCornerX - w, kCornerY - h);
            for (int i = 0; i < kItems; ++i) {
                itemAt(i).reset();
                itemAt(i).setShown(true);
            }
            alpha_ = 255;
            layers->SetOpacity(backLayer_, 255);
            // Item fading counts from this moment and not from an earlier opening.
            lastTick_ = now;
        }
        return;
    }
    case Phase::Closing: {
        const Surface& sized = backAuto_.valid() ? backAuto_ : back_;
        const long long shrunk = static_cast<long long>(now) * kShrinkStep;
        // Sizes stop at 1, and both sides reaching 1 marks the end. From 200 by 150, 149 pixels of
        // shrinking leave 51 by 1, and the menu closes at 199.
        width_ = static_cast<int>(std::max<long long>(sized.width() - shrunk, 1));
        height_ = static_cast<int>(std::max<long long>(sized.height() - shrunk, 1));
        const int drawW = std::min(width_, work_.width());
        const int drawH = std::min(height_, work_.height());
        if (currentBack_) work_.StretchInto(*currentBack_, Rect{0, 0, drawW, drawH});
        layers->SetSourceRect(backLayer_, Rect{0, 0, drawW, drawH});
        layers->SetPosition(backLayer_, kCornerX - width_, kCornerY - height_);
        layers->Invalidate(backLayer_);
        if (width_ == 1 && height_ == 1) closeAtOnce();
        return;
    }
    // Nothing is drawn for a request; pointer() moves it on to Closing.
    case Phase::CloseRequested:
    case Phase::Closed:
        return;
    }
}

} // namespace quilla
