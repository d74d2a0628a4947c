/*
 * Joins the script interpreter to the message window, the choice list and the widget group that
 * both share. Interpreter calls are passed down to the window or the choices, and what comes back
 * up, as text notices or widget clicks, is turned into run states, system commands or a stored
 * selection. Panel changes and choices take several passes: a command starts them and sets a run
 * state, then the interpreter asks through the hooks whether they have finished. The start time of
 * a panel fade, the jump targets and the selected index are kept here between those calls.
 */
#include "text/GameText.h"

#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/ReadAloud.h"
#include "core/SystemParams.h"
#include "media/layer/LayerList.h"
#include "script/GameRuntime.h"
#include "script/VariableStore.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

#include <algorithm>

namespace quilla {

namespace {

// The neutral point "advance" clicks when no panel shows text.
constexpr int kFallbackX = 400;
constexpr int kFallbackY = 500;

} // namespace

GameText::GameText(Engine& engine, GameRuntime& runtime, std::unique_ptr<TextPictures> pictures)
    : engine_(engine), runtime_(runtime), pictures_(std::move(pictures)), group_(engine.platform) {
    // Must be settled before the window and the choices are built, since both are handed the raw
    // pointer.
    if (!pictures_)
        pictures_ = std::make_unique<ArchiveTextPictures>(engine.archives, engine.keys,
                                                          engine.decodedPictures);
    // The option is read once here, so the window's services, the command behind button03 and the
    // indentation answer agree for the whole play.
    wind_ = engine.systemVariables && engine.systemVariables->Has("Wind");
    group_.SetLayerList(engine.layers);
    group_.SetListener(this);
    MessageWindow::Services services;
    services.layers = engine.layers;
    services.pictures = pictures_.get();
    services.fonts = engine.fonts;
    services.widgets = &group_;
    services.settings = engine.settings;
    services.wind = wind_;
    window_ = std::make_unique<MessageWindow>(services);
    window_->init(this, this);
    choices_ = std::make_unique<ChoiceList>(
        ChoiceList::Services{engine.layers, pictures_.get(), engine.fonts, &group_});
}

GameText::~GameText() {
    // The choices and the window hold a pointer to the group, so they go first, while it is still
    // whole and bound.
    choices_.reset();
    window_.reset();
    group_.Unbind();
}

std::uint32_t GameText::now() const {
    // Without a clock time stands at 0, so a panel fade is then given 0 elapsed ticks at each
    // step.
    return engine_.clock ? engine_.clock->now() : 0;
}

// --- commands ---

void GameText::setPanel(int mode, int fadeSpeed, std::string_view name, PanelChange change) {
    // An unchanged mode and picture leave the run state alone, so the script does not wait.
    if (!window_->setPanel(mode, fadeSpeed, name)) return;
    if (change == PanelChange::Immediate || runtime_.IsSkipping()) {
        runtime_.SetState(RunState::PanelWaitEnded);
        return;
    }
    panelFadeStart_ = now();
    runtime_.SetState(RunState::PanelWait);
}

void GameText::select(const std::vector<std::string>& labels, std::vector<std::string> targets) {
    // Too many labels or targets drop the whole command: no choice begins and the script goes on.
    if (labels.size() > ChoiceList::kMaxChoices || targets.size() > ChoiceList::kMaxChoices) return;
    if (!choices_->show(labels)) return; // nothing to click: the script goes on
    targets_ = std::move(targets);
    // -1 means no click yet; an index left from an earlier choice would answer this one at once.
    selected_ = -1;
    if (Trace* trace = runtime_.trace()) {
        std::vector<std::string> fields{"offer"};
        for (const std::string& label : choices_->labels())
            fields.push_back(sjis::toUtf8(label));
        trace->event("choice", fields);
    }
    if (engine_.readAloud) engine_.readAloud->choicesShown(choices_->labels());
    runtime_.BeginChoice();
}

void GameText::closeWindow() {
    window_->clearBoth();
    // Committed directly, with no run state and no fade. When mode 0 is already current, setPanel
    // returns false and there is nothing to commit.
    if (window_->setPanel(0)) window_->commitPanel();
}

// --- messages ---

void GameText::showMessage(int number, std::string_view speaker, std::string_view text,
                           MessagePage page, int next) {
    (void)window_->setMessage(speaker, text,
                              page == MessagePage::New ? MessageWindow::Page::New
                                                       : MessageWindow::Page::Same,
                              Notices::On);
    window_->setPageWaitPicture(number, next);
    // Read only after setMessage, which has taken in the new text by then.
    textY_ = window_->textY();
    pageStarted_ = page == MessagePage::New;
}

bool GameText::reveal(RevealPace pace) {
    return window_->reveal(pace == RevealPace::All ? Reveal::Continuous : Reveal::OneUnit,
                           Notices::On);
}

void GameText::revealQuietly() {
    // Without notices no page wait stops the run, so one call draws it all.
    while (window_->reveal(Reveal::Continuous, Notices::Off)) {
    }
}

void GameText::messageComplete() {
    if (completed_) completed_();
}

void GameText::resetColours() {
    window_->setColours(MessageWindow::kWhite);
}

void GameText::speakerNone() {
    (void)window_->setSpeaker({}, Notices::On);
}

void GameText::pageDone() {
    window_->erasePageWait();
}

void GameText::animateWaitMark(std::uint32_t tick) {
    (void)window_->drawPageWait(tick);
}

RestTicks GameText::waitMarkRest(std::uint32_t tick) const {
    return window_->pageWaitRest(tick);
}

// --- panel ---

bool GameText::hasPanel() const {
    return window_->hasPanel();
}

bool GameText::panelHidden() const {
    return window_->isHidden();
}

void GameText::showPanel() {
    (void)window_->setVisible(true);
}

void GameText::togglePanel() {
    window_->toggleVisible();
}

bool GameText::panelFading() {
    // Unsigned subtraction stays right when the tick counter wraps: a start of 4294967290 and a
    // present tick of 5 give 11.
    return window_->fade(now() - panelFadeStart_);
}

void GameText::commitPanel() {
    window_->commitPanel();
}

// --- choices ---

std::optional<std::string> GameText::takeChoice() {
    // An empty string ends the wait without a target, while nullopt keeps the interpreter waiting.
    if (!choices_->shown()) return std::string(); // nothing to wait for
    if (selected_ < 0) return std::nullopt;
    const int index = selected_;
    std::string target;
    // There may be fewer targets than labels; a choice without one yields an empty target.
    if (index < static_cast<int>(targets_.size()))
        target = targets_[static_cast<std::size_t>(index)];
    if (Trace* trace = runtime_.trace()) {
        const auto& labels = choices_->labels();
        trace->event("choice", {"take", std::to_string(index),
                                index < static_cast<int>(labels.size())
                                    ? sjis::toUtf8(labels[static_cast<std::size_t>(index)])
                                    : std::string()});
    }
    // Comes after the trace, which still reads the labels through a reference into the choice
    // list.
    choices_->remove();
    targets_.clear();
    selected_ = -1;
    return target;
}

void GameText::Clicked(std::string_view name) {
    // Choices are matched before the window's buttons. The click only stores the index; takeChoice
    // hands out the target when the interpreter next asks.
    if (auto index = choices_->indexOf(name)) {
        selected_ = *index;
        return;
    }
    using Command = GameRuntime::SystemCommand;
    if (name == "button00")
        runtime_.RunSystemCommand(Command::Load);
    else if (name == "button01")
        runtime_.RunSystemCommand(Command::Save);
    else if (name == "button02")
        runtime_.RequestBacklog(-1);
    else if (name == "button03")
        runtime_.RunSystemCommand(wind_ ? Command::Play : Command::Auto);
    else if (name == "button04")
        runtime_.RunSystemCommand(Command::Config);
}

// --- input ---

bool GameText::offerMouse(int x, int y, ButtonState state) {
    // Any state other than None counts as a press, so the group sees only up or down.
    return group_.Mouse(x, y, state == ButtonState::None ? Press::Up : Press::Down);
}

bool GameText::offerKeyDown(int key) {
    return group_.KeyDown(key);
}

bool GameText::offerKeyUp(int key) {
    return group_.KeyUp(key);
}

void GameText::settingsChanged() {
    window_->applySettings();
}

bool GameText::automationPoint(std::string_view what, std::string_view text, int& x, int& y) {
    if (what == "choice") {
        const auto& labels = choices_->labels();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // Labels are kept in Shift-JIS and the request is compared as UTF-8. Of two equal
            // labels the first is taken.
            if (sjis::toUtf8(labels[i]) != text) continue;
            const auto rect = choices_->buttonRect(static_cast<int>(i));
            if (!rect) return false;
            x = (rect->left + rect->right) / 2;
            y = (rect->top + rect->bottom) / 2;
            return true;
        }
        return false;
    }
    if (what != "advance") return false;
    // Set first, so "advance" succeeds even when no text area can be found.
    x = kFallbackX;
    y = kFallbackY;
    const Layer* layer = window_->panelLayer();
    const TextBox& box = window_->textBox();
    if (window_->hasPanel() && layer && box.target() && !box.rectangle().empty()) {
        // Only the part of the text box that lies on its target surface is used, so the middle
        // falls on the panel.
        const Rect area = box.rectangle().intersect(box.target()->bounds());
        if (!area.empty()) {
            // The area is relative to the layer, so the layer's position is added: at x 100, an
            // area from 20 to 620 gives 100 + 320 = 420. The clamp keeps the point on the 800 by
            // 600 screen.
            x = std::clamp(layer->x() + (area.left + area.right) / 2, 0, 799);
            y = std::clamp(layer->y() + (area.top + area.bottom) / 2, 0, 599);
        }
    }
    return true;
}

// --- notices ---

void GameText::noWait() {
    // This and the three notices below reach the runtime because the constructor passed this
    // object to the window's init.
    runtime_.NoticeNoWait();
}

void GameText::voiceWait() {
    runtime_.NoticeVoiceWait();
}

void GameText::shortWait() {
    runtime_.NoticeShortWait();
}

void GameText::pageWait() {
    runtime_.NoticePageWait();
}

} // namespace quilla
