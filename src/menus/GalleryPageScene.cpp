/*
 * Shows one page of a route's picture groups as thumbnails, with Back, Next and Exit drawn on a
 * work layer above the background. The constructor loads the background and sets up the buttons;
 * the thumbnails are built when the fade-in is complete and again at each page change. Button
 * clicks only record an action, which step() carries out on a later pass while it also moves the
 * thumbnail opacities. A click on a seen thumbnail schedules the full-screen view directly from
 * the mouse handler.
 */
#include "menus/GalleryPageScene.h"

#include "core/Engine.h"
#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/sound/SoundSystem.h"
#include "menus/ExtrasMenuScene.h"
#include "menus/ExtrasTables.h"
#include "menus/GalleryTable.h"
#include "menus/GalleryViewScene.h"
#include "script/SeenPictureRegistry.h"

#include <algorithm>

namespace quilla {

namespace {
constexpr int kMusicRate = 44100;
constexpr int kMusicChannels = 2;
constexpr int kMusicFadeInterval = 2;
constexpr int kMusicFadeStep = 1;
} // namespace

GalleryPageScene::GalleryPageScene(Engine& engine, int route)
    : GalleryPageScene(engine, route, std::nullopt) {}

GalleryPageScene::GalleryPageScene(Engine& engine, int route, int page)
    : GalleryPageScene(engine, route, std::optional<int>(page)) {}

// A missing page, not page 0, marks the entry from the extras menu: a return from the view to page
// 0 must not restart the theme. The route is clamped because it indexes kBackgrounds and kThemes.
GalleryPageScene::GalleryPageScene(Engine& engine, int route, std::optional<int> page)
    : FadingMenuScene(engine), route_(std::clamp(route, 0, 4)), group_(engine.platform) {
    applyCorrections();
    if (!page) startTheme();
    for (const ExtrasTables::GalleryGroup& g : ExtrasTables::of(engine_).gallery(route_))
        groups_.push_back(g.pictures);
    // Thirteen groups give (13 + 11) / 12 = 2 pages, so page_ is then held to 0 or 1.
    pageCount_ = galleryPageCount(static_cast<int>(groups_.size()));
    page_ = clampGalleryPage(page.value_or(0), static_cast<int>(groups_.size()));
    // Each early return leaves the scene inert, the state the base class starts in; makeActive()
    // is reached only with the background, the work surface and the Exit picture ready.
    if (!loadSystemPicture(background_, kBackgrounds[std::size_t(route_)], AlphaMode::Strip))
        return;
    if (!work_.Create(kScreenWidth, kScreenHeight, 32)) return;
    if (!cut(buttons_[2].picture, background_, kExitArea)) return;
    makeActive();
    showLayer(backgroundLayer_, &background_, kBackgroundZ);
    showLayer(workLayer_, &work_, kWorkZ);
    group_.SetLayerList(engine_.layers);
    group_.SetListener(this);
    // Both arrays follow the order of buttons_, and onButtonClicked() compares against these exact
    // names.
    const std::array<std::string_view, 3> names = {"Back", "Next", "Exit"};
    const std::array<Rect, 3> areas = {kBackArea, kNextArea, kExitArea};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        Button& b = buttons_[i];
        b.widget.SetOwner(engine_.layers, &workLayer_);
        b.widget.SetName(names[i]);
        b.widget.SetHitArea(areas[i]);
        group_.Add(&b.widget);
    }
    showButton(buttons_[2], kExitArea, true);
    // Back and Next appear with the first page, once the fade-in is over.
    showButton(buttons_[0], kBackArea, false);
    showButton(buttons_[1], kNextArea, false);
}

GalleryPageScene::~GalleryPageScene() {
    // buttons_ is declared after group_ and so is destroyed before it; the group is unbound while
    // its widgets still exist.
    group_.Unbind();
}

void GalleryPageScene::applyCorrections() {
    // Two endings of Lirra's route show their picture under another name.
    SeenPictureRegistry* seen = engine_.seenPictures;
    // buildPage() looks a group up by its first name, so the name the gallery uses has to be in
    // the registry before a page is built.
    if (!seen) return;
    if (seen->Seen("varesulirra_e.png")) seen->Add("ev_lirra058a01.png");
    if (seen->Seen("varesulirra_g.png")) seen->Add("ev_lirra058c01.png");
}

void GalleryPageScene::startTheme() {
    // Without settings the music counts as unmuted and plays at volume 100.
    if (!engine_.sound || (engine_.settings && engine_.settings->muteBGM())) return;
    const int volume = engine_.settings ? engine_.settings->volumeBGM() : 100;
    (void)engine_.sound->PlayFadeIn(static_cast<int>(ArchiveSlot::Music),
                                    kThemes[std::size_t(route_)], kMusicRate, kMusicChannels,
                                    SoundSystem::Looping::Repeat, volume, 0, nullptr,
                                    kMusicFadeInterval, kMusicFadeStep);
}

// Hiding a button also fills its area with alpha 0, so that the background shows through where the
// picture was.
void GalleryPageScene::showButton(Button& button, const Rect& area, bool shown) {
    button.widget.SetEnabled(shown);
    button.widget.SetVisible(shown);
    if (shown) {
        button.widget.SetPictures(&button.picture, &button.picture, &button.picture);
        button.widget.Redraw();
    } else {
        button.widget.SetPictures(nullptr, nullptr, nullptr);
        work_.FillClipped(area, 0, 0);
        invalidate(workLayer_, area);
    }
}

void GalleryPageScene::onFadedIn() {
    buildPage();
}

void GalleryPageScene::buildPage() {
    built_ = true;
    // The sheet is loaded once and kept for later page changes. If it is missing, the two pictures
    // stay invalid and the conditions below keep Back and Next hidden.
    if (buttonSheet_.valid() || loadSystemPicture(buttonSheet_, kButtonSheet, AlphaMode::Keep)) {
        (void)cut(buttons_[0].picture, buttonSheet_, kBackArea);
        (void)cut(buttons_[1].picture, buttonSheet_, kNextArea);
    }
    showButton(buttons_[0], kBackArea, page_ > 0 && buttons_[0].picture.valid());
    showButton(buttons_[1], kNextArea, page_ < pageCount_ - 1 && buttons_[1].picture.valid());

    thumbs_.clear();
    const int first = kGalleryPageSize * page_;
    for (int s = 0; s < kGalleryPageSize; ++s) {
        const int group = first + s;
        if (group >= static_cast<int>(groups_.size())) break;
        // Each thumbnail has its own allocation, so its layer and surface keep their addresses
        // while the vector grows.
        auto t = std::make_unique<Thumb>();
        t->group = group;
        t->slot = s;
        // The first name stands for the whole group, so a group must hold at least one.
        const std::string& name = groups_[std::size_t(group)].front();
        t->seen = engine_.seenPictures && engine_.seenPictures->Seen(name);
        bool loaded = false;
        if (t->seen) loaded = loadSystemPicture(t->picture, "th_" + name, AlphaMode::Strip);
        // A seen group without a thumbnail file gets a box in kMissingColour, an unseen one a
        // black box.
        if (!loaded) {
            if (!t->picture.Create(kThumbWidth, kThumbHeight, 32)) continue;
            t->picture.FillRect(t->seen ? kMissingColour : 0x000000, 255);
        }
        // Kept out of the base class's fade, since thumbnails come and go with the pages;
        // applyFade() scales them instead. From opacity 0 step() raises them to their target, so
        // each new page fades in.
        showLayer(t->layer, &t->picture, kWorkZ, slotX(s), slotY(s), false);
        setOpacity(t->layer, 0);
        thumbs_.push_back(std::move(t));
    }
    invalidate(workLayer_, work_.bounds());
}

// Slot 4 is column 1, row 1: its corner is (186, 183) and its area ends at (294, 264).
Rect GalleryPageScene::thumbArea(const Thumb& t) const {
    const int x = slotX(t.slot), y = slotY(t.slot);
    return {x, y, x + kThumbWidth, y + kThumbHeight};
}

// Scales without changing the stored opacity: a dim thumbnail at 100 with the fade at 128 is shown
// at 100 * 128 / 255 = 50.
void GalleryPageScene::applyFade() {
    FadingMenuScene::applyFade();
    for (auto& t : thumbs_)
        setOpacity(t->layer, t->opacity * fade() / 255);
}

void GalleryPageScene::step() {
    // Going from dim to lit is 155 steps, or 39 ticks at 4 a tick. After a long pause the cap of
    // 255 ticks keeps the product small and still completes the change.
    const int amount =
        static_cast<int>(std::min<std::uint32_t>(ticksSinceLastStep(), 255)) * kFadeStep;
    for (auto& t : thumbs_) {
        const int next = stepTowards(t->opacity, t->target, amount);
        if (next == t->opacity) continue;
        t->opacity = next;
        setOpacity(t->layer, next);
    }
    // The action is cleared before it is handled, so that the Exit case can put it back for the
    // next pass.
    const Action action = action_;
    action_ = Action::None;
    switch (action) {
    case Action::Back:
        if (page_ > 0) {
            --page_;
            buildPage();
        }
        break;
    case Action::Next:
        if (page_ < pageCount_ - 1) {
            ++page_;
            buildPage();
        }
        break;
    case Action::Exit:
        if (nextPending()) {
            action_ = Action::Exit; // wait for the scene already on its way
            break;
        }
        // Only Exit fades the music; opening a picture leaves the theme playing.
        if (engine_.sound) engine_.sound->FadeOutAll();
        (void)scheduleNext(std::make_unique<ExtrasMenuScene>(engine_, route_));
        break;
    case Action::None:
        break;
    }
}

RestTicks GalleryPageScene::interactiveRest() const {
    if (action_ != Action::None) return 1;
    for (const auto& t : thumbs_)
        if (t->opacity != t->target) return 1;
    return kRestUntilInput;
}

void GalleryPageScene::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    if (!interactive()) return;
    for (auto& t : thumbs_)
        t->target = t->seen && thumbArea(*t).contains(x, y) ? kLitOpacity : kDimOpacity;
    const bool press = motion == MouseMotion::Button &&
                       (state == ButtonState::Pressed || state == ButtonState::DoubleClick);
    // The return after opening a group keeps this press from reaching the buttons as well.
    if (press && !nextPending()) {
        for (auto& t : thumbs_) {
            if (!t->seen || !thumbArea(*t).contains(x, y)) continue;
            (void)scheduleNext(std::make_unique<GalleryViewScene>(engine_, route_, page_,
                                                                  groups_[std::size_t(t->group)]));
            return;
        }
    }
    (void)group_.Mouse(x, y, state != ButtonState::None ? Press::Down : Press::Up);
}

void GalleryPageScene::onButtonClicked(std::string_view name) {
    // The first click holds until step() takes it. Esc comes through here too, as "Exit" from
    // back().
    if (action_ != Action::None) return;
    if (name == "Back")
        action_ = Action::Back;
    else if (name == "Next")
        action_ = Action::Next;
    else if (name == "Exit")
        action_ = Action::Exit;
}

std::vector<GalleryPageScene::ThumbInfo> GalleryPageScene::thumbs() const {
    std::vector<ThumbInfo> info;
    for (const auto& t : thumbs_)
        info.push_back({groups_[std::size_t(t->group)].front(), t->seen, t->opacity});
    return info;
}

// showButton() sets the enabled flag with the visibility, so this is false until the first page is
// built.
bool GalleryPageScene::backShown() const {
    return buttons_[0].widget.IsEnabled();
}
bool GalleryPageScene::nextShown() const {
    return buttons_[1].widget.IsEnabled();
}

} // namespace quilla
