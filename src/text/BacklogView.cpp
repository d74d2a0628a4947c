/*
 * Shows past messages in the message window, with a scroll gauge, voice replay and the stage,
 * panel and sounds of the entry shown. During play messageStarts() keeps the current message and
 * recordMessage() files it in the backlog. While the view is open, moves are left as requests,
 * which the next pass() turns into a position, a redraw and voice playback. A position is an entry
 * and a message in it, where message -1 stands for the last one. open() saves the live record and
 * close() puts it back.
 */
#include "text/BacklogView.h"

#include "core/GameClock.h"
#include "core/SystemParams.h"
#include "media/layer/LayerList.h"
#include "text/GameText.h"
#include "text/MessageWindow.h"
#include "text/TextPictures.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

#include <algorithm>

namespace quilla {

namespace {

constexpr std::uint32_t kMissingGaugeColour = 0x0000FF; // opaque red

} // namespace

BacklogView::BacklogView(const Services& services, BacklogWorld& world)
    : services_(services), world_(world) {
    TextPictures* pictures = services_.pictures;
    // A gauge picture that is missing or not 32-bit is replaced by a plain red bar, so the view
    // can do without its pictures. A missing knob is simply not drawn.
    if (!pictures || !pictures->load(gauge_, "backlogGauge.png") || !gauge_.is32()) {
        if (gauge_.Create(BacklogGauge::kDefaultWidth, BacklogGauge::kDefaultHeight, 32))
            gauge_.MakeSolid(kMissingGaugeColour);
    }
    if (pictures && !pictures->load(knob_, "ball.png")) knob_.Free();
    // The layer shows this copy. gauge_ itself never gets a knob drawn on it, so that a redraw can
    // start from the bare picture.
    if (gauge_.valid() && gaugeWork_.Create(gauge_.width(), gauge_.height(), 32))
        (void)gaugeWork_.CopyFrom(gauge_);
    if (LayerList* layers = services_.layers) {
        gaugeLayer_.setMainSurface(&gaugeWork_);
        (void)layers->Add(gaugeLayer_);
        layers->SetZ(gaugeLayer_, kGaugeZ);
        layers->SetBlend(gaugeLayer_, true);
        layers->SetSourceRect(gaugeLayer_);
        layers->SetPosition(gaugeLayer_, BacklogGauge::kX, BacklogGauge::kY);
        layers->SetShown(gaugeLayer_, false);
    }
}

BacklogView::~BacklogView() {
    if (services_.layers) services_.layers->Remove(gaugeLayer_);
}

std::uint32_t BacklogView::now() const {
    return services_.clock ? services_.clock->now() : 0;
}

void BacklogView::trace(std::initializer_list<std::string_view> fields) const {
    if (services_.trace) services_.trace->event("backlog", fields);
}

int BacklogView::currentMessage() const {
    const BacklogEntry* entry = backlog_.get(entry_);
    if (!entry || !entry->isPage()) return 0;
    return message_ < 0 ? entry->messageCount() - 1 : message_;
}

// --- recording ----------------------------------------------------------------------

void BacklogView::messageStarts(int id, std::string_view voice, std::string_view name,
                                std::string_view text) {
    messageId_ = id;
    voice_ = std::string(voice);
    name_ = std::string(name);
    text_ = std::string(text);
}

// Cuts after the given number of page marks, the last mark included: from A\pB\pC, 1 gives A\p and
// 2 gives A\pB\p. With fewer marks than asked for, or a count of 0 or less, the whole text comes
// back.
std::string_view BacklogView::throughPage(std::string_view text, int pages) {
    if (pages <= 0) return text;
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != '\0') {
        const auto b = static_cast<std::uint8_t>(text[pos]);
        // A backslash and the character after it are taken as a pair, so the second of two
        // backslashes cannot begin a page mark.
        if (b == '\\' && pos + 1 < text.size()) {
            const bool page = text[pos + 1] == 'p';
            pos += 2;
            if (page && --pages == 0) return text.substr(0, pos);
        } else if (sjis::isLeadByte(b) && pos + 1 < text.size()) {
            // The second byte of a Shift-JIS character can have the value of a backslash. Stepping
            // over both bytes keeps it from being read as a mark.
            pos += 2;
        } else {
            ++pos;
        }
    }
    return text;
}

void BacklogView::recordMessage(int pages) {
    if (messageId_ < 0 || !services_.text) return;
    backlog_.add(voice_, name_, throughPage(text_, pages), messageId_,
                 services_.text->window().textY(), world_.messageRecord(),
                 services_.text->messageStartedPage() ? BacklogPage::Starts
                                                      : BacklogPage::Continues,
                 world_.messageMoment());
    backlog_.keepMomentsWithin(BacklogMoment::kBudget);
}

// --- opening and closing -------------------------------------------------------

bool BacklogView::open(const BacklogOpening& how) {
    // The history must hold something before the partial recording below is made, so a first
    // message still in progress does not open the view.
    if (open_ || backlog_.empty() || !services_.text) return false;
    MessageWindow& window = services_.text->window();
    (void)window.setVisible(true);
    window.setButtonsDisabled(true);
    pagesShown_ = how.pagesShown;
    fromChoice_ = how.fromChoice;
    // The part of the message shown so far belongs to the history while
    // the player reads it.
    if (pagesShown_ > 0) recordMessage(pagesShown_);
    open_ = true;
    entry_ = backlog_.count() - 1;
    message_ = -1;
    steps_ = how.steps;
    jump_.reset();
    pageStep_ = 0;
    closeRequested_ = false;
    dragging_ = false;
    redraw_ = true;
    // Taken before anything of the past is drawn. close() compares against it to bring back the
    // stage, panel and sounds.
    live_ = world_.liveRecord();
    world_.hideCutins();
    if (fromChoice_) services_.text->choices().setVisible(false);
    if (services_.layers) services_.layers->SetShown(gaugeLayer_, true);
    trace({"open", std::to_string(backlog_.count())});
    return true;
}

void BacklogView::close() {
    if (!open_ || !services_.text) return;
    MessageWindow& window = services_.text->window();
    if (live_) {
        const SaveStateRecord shown = world_.liveRecord();
        if (!shown.sameStage(*live_)) world_.applyStage(*live_);
        if (!shown.samePanel(*live_) && window.setPanel(live_->panelMode, -1, live_->panelFile))
            window.commitPanel();
        if (!shown.sameSounds(*live_) || shown.bgmVolume != live_->bgmVolume)
            world_.applySounds(*live_);
    }
    window.setButtonsDisabled(false);
    world_.stopVoice();
    live_.reset();
    // Runs while a partial recording is still the newest message, so the window gets that message
    // back before its recording is removed.
    showNewest(MessageWindow::kWhite);
    if (fromChoice_) services_.text->choices().setVisible(true);
    if (pagesShown_ > 0) {
        // The partial recording made on opening goes; the reveal goes on
        // with the page after those already shown.
        backlog_.removeLastMessage();
        window.textBox().setText(text_);
        window.skipPages(pagesShown_);
    }
    world_.showCutins();
    resetViewState();
    trace({"close"});
}

// BacklogReturn calls this after the world has put the game back, so neither the live record nor
// the window text is restored here. A partial recording is left in place; the keepFirst() that
// follows there drops it along with the entry gone back to.
void BacklogView::closeForReturn() {
    if (!open_ || !services_.text) return;
    services_.text->window().setButtonsDisabled(false);
    world_.stopVoice();
    live_.reset();
    resetViewState();
}

void BacklogView::resetViewState() {
    if (services_.layers) services_.layers->SetShown(gaugeLayer_, false);
    open_ = false;
    steps_ = 0;
    jump_.reset();
    pageStep_ = 0;
    dragging_ = false;
    closeRequested_ = false;
    pagesShown_ = 0;
    fromChoice_ = false;
}

void BacklogView::revealAll() {
    MessageWindow& window = services_.text->window();
    // History is shown whole, not at reading pace, so reveal() is called until it returns false.
    // Callers must have made sure that services_.text is set.
    while (window.reveal(Reveal::Continuous, Notices::Off)) {
    }
}

void BacklogView::showNewest(std::uint32_t colour) {
    const BacklogEntry* entry = backlog_.get(-1);
    MessageWindow& window = services_.text->window();
    window.clearBoth();
    window.setColours(colour);
    if (!entry) return;
    if (entry->isPage()) {
        for (const BacklogMessage& m : entry->messages) {
            window.alignCursors(m.textY);
            (void)window.setMessage(m.name, m.text, MessageWindow::Page::Same, Notices::Off);
            revealAll();
        }
    } else {
        const BacklogMessage& m = entry->message(0);
        (void)window.setMessage(m.name, m.text, MessageWindow::Page::New, Notices::On);
        revealAll();
    }
}

// --- each pass ----------------------------------------------------------------------

bool BacklogView::pass() {
    if (!open_) return false;
    // Moves come first because they decide what is drawn, and draw() sets up the voice run that
    // replay() goes on with. After a close request the view is still open, and close() has yet to
    // be called.
    applyMoves();
    if (closeRequested_) return false;
    if (redraw_) draw();
    replay();
    return true;
}

void BacklogView::setEntry(int entry, int message) {
    if (entry == entry_ && message == message_) return;
    entry_ = entry;
    message_ = message;
    redraw_ = true;
}

// When the move starts on a page, its messages count as steps of their own. From message 1 of a
// page of 3, two steps reach message 2 and then message 0 of the next entry. Moving back enters a
// page at its last message.
void BacklogView::moveBy(int steps) {
    const int newest = backlog_.count() - 1;
    int entry = entry_;
    int message = message_;
    auto lastOf = [this](int index) {
        const BacklogEntry* e = backlog_.get(index);
        return e ? e->messageCount() - 1 : 0;
    };
    if (const BacklogEntry* e = backlog_.get(entry); e && !e->isPage()) {
        // From a single entry the count moves the entry index as a whole,
        // whatever pages it passes.
        if (entry + steps > newest) {
            // From entry 5 with 9 the newest, 3 steps reach entry 8, while 5 steps close the view.
            closeRequested_ = true;
            return;
        }
        setEntry(std::max(entry + steps, 0), steps > 0 ? 0 : -1);
        return;
    }
    for (; steps > 0; --steps) {
        const BacklogEntry* e = backlog_.get(entry);
        const int current = message < 0 ? lastOf(entry) : message;
        if (e && e->isPage() && current < lastOf(entry)) {
            message = current + 1;
        } else if (entry < newest) {
            ++entry;
            message = 0;
        } else {
            // Past the newest message: the view closes.
            closeRequested_ = true;
            return;
        }
    }
    for (; steps < 0; ++steps) {
        const BacklogEntry* e = backlog_.get(entry);
        const int current = message < 0 ? lastOf(entry) : message;
        if (e && e->isPage() && current > 0) {
            message = current - 1;
        } else if (entry > 0) {
            --entry;
            message = -1;
        } else {
            // At the oldest entry the move stops at the first message instead of closing the view,
            // and steps left over are dropped.
            message = e && e->isPage() ? 0 : message;
            break;
        }
    }
    setEntry(entry, message);
}

void BacklogView::applyMoves() {
    const int newest = backlog_.count() - 1;
    const int entryBefore = entry_;
    // Compared as a resolved number, so a change from -1 to the index of the same message does not
    // count as a move and does not stop the voice.
    const int messageBefore = currentMessage();
    if (steps_ != 0) {
        const int steps = steps_;
        steps_ = 0;
        moveBy(steps);
        if (closeRequested_) return;
    }
    if (jump_) {
        setEntry(std::clamp(*jump_, 0, std::max(newest, 0)), -1);
        jump_.reset();
    }
    if (pageStep_ != 0) {
        setEntry(std::clamp(entry_ + pageStep_, 0, std::max(newest, 0)), -1);
        pageStep_ = 0;
    }
    if (entry_ != entryBefore || currentMessage() != messageBefore) {
        redraw_ = true;
        world_.stopVoice();
    }
}

void BacklogView::draw() {
    redraw_ = false;
    const BacklogEntry* entry = backlog_.get(entry_);
    if (!entry || !services_.text) return;
    MessageWindow& window = services_.text->window();
    voiceAt_ = now() + kVoiceDelay;
    nextVoice_ = currentMessage();
    voicesDone_ = false;
    window.setColours(kCurrentColour);
    // The picture, panel and music of the entry's moment, where they differ
    // from what is shown.
    const SaveStateRecord shown = world_.liveRecord();
    if (!entry->record.sameStage(shown)) world_.applyStage(entry->record);
    if (!entry->record.samePanel(shown) &&
        window.setPanel(entry->record.panelMode, -1, entry->record.panelFile)) {
        window.commitPanel();
        // The buttons must stay disabled until the view closes, so this is said again after the
        // panel has been replaced.
        window.setButtonsDisabled(true);
    }
    if (!entry->record.sameSounds(shown) || entry->record.bgmVolume != shown.bgmVolume)
        world_.applySounds(entry->record);
    drawGauge();
    window.clearBoth();
    if (entry->isPage()) {
        const int current = currentMessage();
        for (int j = 0; j < entry->messageCount(); ++j) {
            const BacklogMessage& m = entry->message(j);
            window.setColours(j == current ? kCurrentColour : kOtherColour);
            window.alignCursors(m.textY);
            (void)window.setMessage(m.name, m.text, MessageWindow::Page::Same, Notices::Off);
            revealAll();
        }
    } else {
        const BacklogMessage& m = entry->message(0);
        (void)window.setMessage(m.name, m.text, MessageWindow::Page::New, Notices::On);
        revealAll();
    }
    trace({"entry", std::to_string(entry_), std::to_string(currentMessage())});
}

void BacklogView::drawGauge() {
    if (!gaugeWork_.valid()) return;
    (void)gaugeWork_.CopyFrom(gauge_);
    if (knob_.valid())
        gaugeWork_.AlphaBlit(knob_, BacklogGauge::kKnobX,
                             BacklogGauge::knobTop(entry_, backlog_.count()));
    if (services_.layers) services_.layers->Invalidate(gaugeLayer_);
}

// Takes at most one message per pass and waits while a voice is playing. On a page of 4 with
// message 1 current, messages 1, 2 and 3 are taken in turn; one without a voice is passed over.
void BacklogView::replay() {
    if (voicesDone_ || !services_.settings || !services_.settings->backlogVoicePlayback()) return;
    if (now() < voiceAt_ || world_.voicePlaying()) return;
    const BacklogEntry* entry = backlog_.get(entry_);
    if (!entry) return;
    const int last = entry->isPage() ? entry->messageCount() - 1 : 0;
    if (nextVoice_ > last) {
        voicesDone_ = true;
        return;
    }
    const BacklogMessage& m = entry->message(nextVoice_);
    ++nextVoice_;
    if (nextVoice_ > last) voicesDone_ = true;
    if (m.voice.empty()) return;
    if (entry->isPage()) (void)services_.text->window().setSpeaker(m.name, Notices::On);
    (void)world_.playVoice(m.voice);
    trace({"voice", sjis::toUtf8(m.voice)});
}

// --- input --------------------------------------------------------------------------

void BacklogView::step(int amount) {
    steps_ += amount;
}

void BacklogView::requestReturn() {
    if (open_ && returnListener_) returnListener_(entry_);
}

void BacklogView::jump(int index) {
    jump_ = index < 0 ? backlog_.count() - 1 : index;
}

void BacklogView::replayVoice() {
    const BacklogEntry* entry = backlog_.get(entry_);
    if (!entry || !services_.text) return;
    const BacklogMessage& m = entry->message(currentMessage());
    (void)services_.text->window().setSpeaker(m.name, Notices::On);
    // The player's own replay ends the automatic run, which would otherwise go on after it. It
    // does not depend on the playback setting that replay() checks.
    voicesDone_ = true;
    if (m.voice.empty()) return;
    (void)world_.playVoice(m.voice);
    trace({"voice", sjis::toUtf8(m.voice)});
}

void BacklogView::press(int x, int y) {
    if (!open_) return;
    const int width = gauge_.width();
    const int height = gauge_.height();
    const int count = backlog_.count();
    switch (BacklogGauge::hit(x, y, entry_, count, width, height, knob_.width(),
                              knob_.height())) {
    case BacklogGauge::Above:
        pageStep_ = -kPageStep;
        return;
    case BacklogGauge::Below:
        pageStep_ = kPageStep;
        return;
    case BacklogGauge::Knob:
        dragging_ = true;
        return;
    case BacklogGauge::Outside:
        break;
    }
    const BacklogEntry* entry = backlog_.get(entry_);
    if (!entry || !services_.text) return;
    MessageWindow& window = services_.text->window();
    const Layer* panel = window.panelLayer();
    // The box's rectangle is relative to the panel, so the panel's position is added to get screen
    // coordinates.
    const TextBox& box = window.textBox();
    const Rect area = panel ? Rect{panel->x() + box.rectangle().left, panel->y() + box.rectangle().top,
                                   panel->x() + box.rectangle().right,
                                   panel->y() + box.rectangle().bottom}
                            : Rect{};
    if (!area.contains(x, y)) return;
    if (entry->isPage()) {
        // The last message that starts at or above the click.
        int chosen = 0;
        // With the panel at y 400 and messages at 20, 80 and 140, a click at 490 chooses message
        // 1, since that starts at 480 and the next at 540. A click above the first message chooses
        // message 0.
        for (int j = 0; j < entry->messageCount(); ++j)
            if (panel->y() + entry->message(j).textY <= y) chosen = j;
        if (chosen != currentMessage()) {
            message_ = chosen;
            // Drawn at once, not on the next pass: draw() starts a new voice run, which
            // replayVoice() below then ends. In the other order the voice could play a second
            // time.
            draw();
        }
    }
    replayVoice();
}

// x plays no part, so a drag goes on when the pointer leaves the gauge sideways. The index can
// come out past the newest entry and is cut to it; the next pass carries out the jump.
bool BacklogView::pointerMoved(int x, int y) {
    (void)x;
    if (!open_ || !dragging_) return false;
    jump_ = std::min(BacklogGauge::positionToIndex(y, backlog_.count(), gauge_.height()),
                     backlog_.count() - 1);
    return true;
}

} // namespace quilla
