/*
 * Offers the events of one route for replay: each unlocked event gets a title picture that lights
 * up under the pointer, and pressing it starts the event's script. The constructor sets up the
 * background and the Exit button, while the titles are built only in onFadedIn(). From then on
 * onMouse() merely sets target opacities, and step() moves the titles towards them and carries out
 * a requested exit. Replay and exit both leave through scheduleNext().
 */
#include "menus/EventListScene.h"

#include "core/Engine.h"
#include "menus/ExtrasMenuScene.h"
#include "menus/ExtrasTables.h"
#include "menus/GalleryPageScene.h"
#include "script/VariableStore.h"

#include <algorithm>
#include <optional>
#include <string>

namespace quilla {

EventListScene::EventListScene(Engine& engine, int route)
    : FadingMenuScene(engine), route_(std::clamp(route, 0, 4)), group_(engine.platform) {
    // On Sawenn's route the third event unlocks the second when a record
    // lacks it.
    if (route_ == 2 && engine_.systemVariables) {
        VariableStore& vars = *engine_.systemVariables;
        const std::optional<std::string> d5 = vars.Get("D_005");
        const std::optional<std::string> d6 = vars.Get("D_006");
        // An empty value counts the same as a missing one for both variables. This runs in the
        // constructor so that the variable is in place before buildList() checks which events are
        // unlocked.
        if ((!d5 || d5->empty()) && d6 && !d6->empty()) vars.SetInt("D_005", 1);
    }
    events_ = ExtrasTables::of(engine_).events(route_);
    if (!loadSystemPicture(background_, GalleryPageScene::kBackgrounds[std::size_t(route_)],
                           AlphaMode::Strip))
        return;
    if (!work_.Create(kScreenWidth, kScreenHeight, 32)) return;
    // The button's picture is a piece of the background itself, and the same piece serves all
    // three button pictures below, so the button looks the same in each.
    if (!cut(exitPicture_, background_, kExitArea)) return;
    makeActive();
    showLayer(backgroundLayer_, &background_, kBackgroundZ);
    showLayer(workLayer_, &work_, kWorkZ);
    group_.SetLayerList(engine_.layers);
    group_.SetListener(this);
    exit_.SetOwner(engine_.layers, &workLayer_);
    exit_.SetPictures(&exitPicture_, &exitPicture_, &exitPicture_);
    exit_.SetName("Exit");
    exit_.SetHitArea(kExitArea);
    group_.Add(&exit_);
    exit_.Redraw();
}

EventListScene::~EventListScene() {
    group_.Unbind();
}

void EventListScene::onFadedIn() {
    buildList();
}

void EventListScene::buildList() {
    // Emptied first, so that building again cannot list an event twice.
    entries_.clear();
    const auto& table = events_;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!engine_.systemVariables || !engine_.systemVariables->Has(table[i].unlockVariable))
            continue;
        // Entries live on the heap because showLayer() is given the address of the picture inside;
        // growing entries_ must not move it.
        auto e = std::make_unique<Entry>();
        // The position is the table index, not a running count. If only events 0 and 2 are
        // unlocked, they keep slots 0 and 2, and slot 1 stays empty.
        e->position = static_cast<int>(i);
        if (!e->picture.Create(kEntryWidth, kEntryHeight, 32)) continue;
        Surface title;
        if (loadSystemPicture(title, table[i].picture, AlphaMode::Strip) && title.is32()) {
            // A title of another size is drawn as it is, clipped to its slot;
            // a smaller one leaves the rest of the slot transparent.
            (void)e->picture.Copy(title,
                                  {0, 0, std::min(title.width(), kEntryWidth),
                                   std::min(title.height(), kEntryHeight)},
                                  0, 0);
        } else {
            // A missing (or grey, which the slot cannot take) title still
            // offers its event.
            e->picture.FillRect(kMissingColour, 255);
        }
        showLayer(e->layer, &e->picture, kWorkZ, slotX(e->position), slotY(e->position), false);
        setOpacity(e->layer, 0);
        entries_.push_back(std::move(e));
    }
}

Rect EventListScene::entryArea(const Entry& e) const {
    const int x = slotX(e.position), y = slotY(e.position);
    return {x, y, x + kEntryWidth, y + kEntryHeight};
}

void EventListScene::applyFade() {
    FadingMenuScene::applyFade();
    // The scene's fade scales each title's own opacity without changing it: opacity 128 at fade
    // 127 gives 63.
    for (auto& e : entries_)
        setOpacity(e->layer, e->opacity * fade() / 255);
}

void EventListScene::step() {
    // Ticks are capped at 255 before the multiplication, so a long pause cannot overflow the
    // amount.
    const int amount =
        static_cast<int>(std::min<std::uint32_t>(ticksSinceLastStep(), 255)) * kFadeStep;
    for (auto& e : entries_) {
        const int next = stepTowards(e->opacity, e->target, amount);
        if (next == e->opacity) continue;
        e->opacity = next;
        setOpacity(e->layer, next);
    }
    if (exitPending_ && !nextPending()) {
        // If the change of scene is not accepted, the request is dropped, and Exit has to be
        // clicked again.
        if (!scheduleNext(std::make_unique<ExtrasMenuScene>(engine_, route_))) exitPending_ = false;
    }
}

RestTicks EventListScene::interactiveRest() const {
    if (exitPending_) return 1;
    // While a title is still on its way to its target, step() is needed every tick; otherwise the
    // scene can rest until input.
    for (const auto& e : entries_)
        if (e->opacity != e->target) return 1;
    return kRestUntilInput;
}

void EventListScene::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    if (!interactive()) return;
    for (auto& e : entries_)
        e->target = entryArea(*e).contains(x, y) ? kLitOpacity : kDimOpacity;
    // Replays start on the press, not the release, and a double click counts as a press.
    const bool press = motion == MouseMotion::Button &&
                       (state == ButtonState::Pressed || state == ButtonState::DoubleClick);
    if (press && !nextPending()) {
        for (auto& e : entries_)
            if (entryArea(*e).contains(x, y)) {
                // Returning here keeps a press that started a replay from reaching the button
                // group as well.
                startReplay(*e);
                return;
            }
    }
    (void)group_.Mouse(x, y, state != ButtonState::None ? Press::Down : Press::Up);
}

void EventListScene::startReplay(const Entry& e) {
    if (!engine_.scenesFactory) return;
    // The position indexes events_ directly, which holds because buildList() took it from the same
    // table.
    engine_.startScript = events_[std::size_t(e.position)].script;
    engine_.startLabel.clear();
    // A replay begins like a new game: nothing is inherited but "Game".
    if (VariableStore* vars = engine_.gameVariables) {
        // The value has to be read before Clear(), which would otherwise remove it; if it was not
        // set, it stays unset.
        std::optional<std::string> game = vars->Get("Game");
        vars->Clear();
        if (game) vars->Set("Game", *game);
    }
    (void)scheduleNext(engine_.scenesFactory->makeGame());
}

void EventListScene::onButtonClicked(std::string_view name) {
    // Only notes the wish to leave; the next step() schedules the menu.
    if (name == "Exit") exitPending_ = true;
}

std::vector<int> EventListScene::shownEntries() const {
    std::vector<int> shown;
    for (const auto& e : entries_)
        shown.push_back(e->position);
    return shown;
}

int EventListScene::entryOpacity(int tablePosition) const {
    for (const auto& e : entries_)
        if (e->position == tablePosition) return e->opacity;
    // Tells an event that is not listed apart from one that is listed but still at opacity 0.
    return -1;
}

} // namespace quilla
