/*
 * Shows the pictures of one group full screen, fading from what is on the screen to each next
 * picture. show() keeps the whole picture, composes the part at its scroll offset and saves the
 * old screen; the transition runner then blends the last two into the surface the layer displays.
 * update() starts the first picture and drives the fade, while clicks and keys finish a fade, move
 * on or scroll. The state runs one way, from started_ to leaving_ to left_, and left_ means that a
 * following scene has been scheduled.
 */
#include "menus/GalleryViewScene.h"

#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/SceneManager.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/layer/LayerList.h"
#include "media/picture/PictureLoader.h"
#include "menus/GalleryPageScene.h"

#include <algorithm>
#include <optional>

namespace quilla {

namespace {
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kWheelNotch = 120;
} // namespace

GalleryViewScene::GalleryViewScene(Engine& engine, int route, int page,
                                   std::vector<std::string> names)
    : engine_(engine), route_(route), page_(page), names_(std::move(names)) {
    if (!screen_.Create(kScreenWidth, kScreenHeight, 32) ||
        !previous_.Create(kScreenWidth, kScreenHeight, 32) ||
        !composed_.Create(kScreenWidth, kScreenHeight, 32))
        return;
    // The first fade starts from this black, because show() takes the old screen from screen_.
    screen_.FillRect(0x000000, 255);
    layer_.setMainSurface(&screen_);
}

void GalleryViewScene::showLayer() {
    // Not before the first update: until then the page the player came from
    // is still fading out underneath, and must be seen doing so.
    if (LayerList* layers = engine_.layers; layers && !layers->Contains(layer_)) {
        (void)layers->Add(layer_);
        layers->SetZ(layer_, kZ);
        layers->SetSurface(layer_, &screen_);
    }
}

GalleryViewScene::~GalleryViewScene() {
    // The runner was given pointers to this scene's surfaces, so it is ended while they still
    // exist.
    runner_.finish();
}

// Loads into a local surface first, so a missing picture leaves the current one, its scroll offset
// and its fade untouched and showNext() can try another name.
bool GalleryViewScene::show(const std::string& name) {
    if (!engine_.archives) return false;
    PictureLoader loader(engine_.archives, engine_.keys, engine_.decodedPictures);
    Surface picture;
    bool loaded = false;
    for (ArchiveSlot slot : {ArchiveSlot::Backgrounds, ArchiveSlot::Backgrounds2})
        if (!loaded)
            loaded = loader.LoadFromSlot(picture, static_cast<int>(slot), name, AlphaMode::Strip);
    if (!loaded || !picture.is32()) return false;
    // A fade still running is ended before the surfaces it works on are overwritten.
    runner_.finish();
    picture_ = std::move(picture);
    shownName_ = name;
    // Reset before compose(), which reads the offset, so each picture opens at its top-left
    // corner.
    scrollX_ = scrollY_ = 0;
    (void)previous_.Copy(screen_, 0, 0);
    compose();
    fadeStart_ = engine_.clock ? engine_.clock->now() : 0;
    // Drops a click meant for the previous fade, which would otherwise cut this one short.
    finishFadeNow_ = false;
    // If no transition can start, the new picture is copied to the screen at once.
    if (!runner_.start(kFadeMethod, kFadeSpeed, &previous_, &composed_, &screen_, kDrawInterval,
                       engine_.random))
        (void)screen_.Copy(composed_, 0, 0);
    present();
    return true;
}

void GalleryViewScene::compose() {
    // The picture is the background of a fresh composition, drawn from its
    // scroll offset; a smaller one leaves black around it.
    composed_.FillRect(0x000000, 255);
    // With scrollX_ at 200, a picture 1000 pixels wide shows its columns 200 to 999.
    const Rect from = {scrollX_, scrollY_, scrollX_ + kScreenWidth, scrollY_ + kScreenHeight};
    (void)composed_.Copy(picture_, from, 0, 0);
}

void GalleryViewScene::present() {
    if (engine_.layers && engine_.layers->Contains(layer_)) engine_.layers->Invalidate(layer_);
}

void GalleryViewScene::showNext() {
    // The index advances whether or not the picture loads, so missing names are passed over and
    // the loop ends.
    while (nextIndex_ < names_.size())
        if (show(names_[nextIndex_++])) return;
    // Every picture shown: fade to the end picture (or plain black), then
    // go back to the page.
    leaving_ = true;
    if (!show(std::string(kEndPicture))) {
        // Without the end picture a black one is made in memory and taken through the same steps
        // as in show(), so the view still fades out.
        picture_.Free();
        (void)picture_.Create(kScreenWidth, kScreenHeight, 32);
        picture_.FillRect(0x000000, 255);
        shownName_ = kEndPicture;
        (void)previous_.Copy(screen_, 0, 0);
        compose();
        fadeStart_ = engine_.clock ? engine_.clock->now() : 0;
        if (!runner_.start(kFadeMethod, kFadeSpeed, &previous_, &composed_, &screen_, kDrawInterval,
                           engine_.random))
            (void)screen_.Copy(composed_, 0, 0);
        present();
    }
}

bool GalleryViewScene::update() {
    if (!started_) {
        started_ = true;
        showLayer();
        showNext();
    }
    if (runner_.running()) {
        const std::uint32_t now = engine_.clock ? engine_.clock->now() : 0;
        // The elapsed time is an unsigned difference, which stays right when the clock value wraps
        // around.
        const TransitionStep step = runner_.step(now - fadeStart_, now, finishFadeNow_);
        finishFadeNow_ = false;
        if (step == TransitionStep::Drew || step == TransitionStep::Ended) present();
    }
    // Waits for the end fade and for any scene already scheduled. A refused schedule leaves left_
    // false, so the next pass tries again. Passing page_ brings the player back to the same page
    // with the music left alone.
    if (leaving_ && !runner_.running() && !left_) {
        SceneManager* scenes = engine_.scenes;
        if (scenes && !scenes->next())
            left_ = scenes->schedule(std::make_unique<GalleryPageScene>(engine_, route_, page_));
    }
    return true;
}

void GalleryViewScene::press() {
    if (left_) return;
    if (runner_.running()) {
        // Only a request: update() passes it to the runner on its next pass and then clears it.
        finishFadeNow_ = true;
        return;
    }
    if (!leaving_) showNext();
}

void GalleryViewScene::close() {
    if (left_ || leaving_) return;
    // As a click after the last picture: the rest of the group is passed
    // over, and the view fades to its end picture and back to the page.
    nextIndex_ = names_.size();
    // Esc can come before the first update. Setting started_ here keeps update() from calling
    // showNext() a second time.
    if (!started_) {
        started_ = true;
        showLayer();
    }
    showNext();
}

void GalleryViewScene::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    pointerX_ = x;
    pointerY_ = y;
    if (motion == MouseMotion::Button &&
        (state == ButtonState::Pressed || state == ButtonState::DoubleClick))
        press();
}

// A picture of 1000 by 600 scrolls from 0 to 200 across and not at all down. For one smaller than
// the screen the inner max gives 0, since std::clamp needs an upper bound no lower than the lower
// one.
void GalleryViewScene::clampScroll() {
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, picture_.width() - kScreenWidth));
    scrollY_ = std::clamp(scrollY_, 0, std::max(0, picture_.height() - kScreenHeight));
}

void GalleryViewScene::scrollBy(int dx, int dy) {
    if (!picture_.valid()) return;
    const int oldX = scrollX_, oldY = scrollY_;
    scrollX_ += dx;
    scrollY_ += dy;
    clampScroll();
    // At the edge of the picture the clamp undoes the move, and nothing is redrawn.
    if (scrollX_ == oldX && scrollY_ == oldY) return;
    compose();
    // A running cross-fade reads the new composition as it goes on.
    if (!runner_.running()) (void)screen_.Copy(composed_, 0, 0);
    present();
}

void GalleryViewScene::onWheel(int x, int y, int delta) {
    // A delta of -240 is two notches, so the offset grows by -50 * -2 = 100 pixels.
    const int amount = -kWheelScroll * (delta / kWheelNotch);
    // A picture wider than the screen takes the wheel sideways, even when it is taller as well.
    if (picture_.width() > kScreenWidth)
        scrollBy(amount, 0);
    else
        scrollBy(0, amount);
}

bool GalleryViewScene::onKeyDown(int key) {
    switch (key) {
    case kEnter:
        press();
        break;
    case kLeft:
        scrollBy(-kKeyScroll, 0);
        break;
    case kRight:
        scrollBy(kKeyScroll, 0);
        break;
    case kUp:
        scrollBy(0, -kKeyScroll);
        break;
    case kDown:
        scrollBy(0, kKeyScroll);
        break;
    case kEscape:
        close();
        break;
    default:
        break;
    }
    return true;
}

void GalleryViewScene::leaveGame() {
    SceneManager* scenes = engine_.scenes;
    // left_ also keeps update() from scheduling the gallery page once the title menu is on its
    // way.
    if (left_ || !scenes || scenes->next() || !engine_.scenesFactory) return;
    left_ = scenes->schedule(engine_.scenesFactory->makeTitleMenu());
}

} // namespace quilla
