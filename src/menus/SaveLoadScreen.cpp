/*
 * Runs the modal overlay on which the player picks a slot to save to or load from, one page of
 * slots at a time. showPage() paints a whole page into one picture on one layer, and later
 * selection changes patch that picture from a clean copy. Mouse and key input meet in perform(),
 * where a slot is first selected and then, if armed, confirmed. A confirmed slot is not read or
 * written here: commit() stores a close action and starts the fade-out. The owner drives update()
 * until the phase is Finished, then takes the action and runs it on a scene.
 */
#include "menus/SaveLoadScreen.h"

#include "core/Questions.h"

#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/SceneManager.h"
#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/display/DisplayDevice.h"
#include "media/font/GlyphFont.h"
#include "media/layer/LayerList.h"
#include "media/picture/PictureLoader.h"
#include "platform/Events.h"
#include "platform/Platform.h"
#include "save/SaveFile.h"
#include "text/TextBox.h"
#include "util/Trace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <system_error>

namespace quilla {

namespace {

namespace fs = std::filesystem;

constexpr int kScreenHeight = 600;
constexpr int kSystemSlot = static_cast<int>(ArchiveSlot::System);
// The screen times its fades on the spare stopwatch: the only other overlay
// (the configuration screen) is never open at the same time.
constexpr Stopwatch kFadeStopwatch = Stopwatch::Spare;

// The buttons picture holds the previous and next page buttons side by side.
constexpr Rect kPreviousButtonCell{0, 0, 120, 28};
constexpr Rect kNextButtonCell{130, 0, 250, 28};
constexpr int kButtonsX = 431;
constexpr int kButtonsY = 562;
// The strip left of the page number reacts to the pointer but does nothing.
constexpr Rect kStrip{0, 555, 230, 600};

// Slot contents, relative to the slot rectangle's top left.
constexpr int kThumbnailOffset = 12;
// Four pixels more than the thumbnail's offset of 12. The shadow is painted first, so a full-size
// thumbnail leaves a strip four pixels wide showing on its right and bottom.
constexpr int kShadowOffset = 16;
constexpr int kShadowAlpha = 128;
constexpr int kQuickNumberX = 161;
constexpr int kQuickNumberY = 59;
constexpr int kQuickNumberPitch = 20;
constexpr int kQuickNumberHeight = 18;
constexpr int kTextOffset = 128;
constexpr int kIconX = 298;
constexpr int kIconY = 2;
constexpr int kIconSize = 40;
constexpr int kRouteCount = 4;
constexpr int kMainTextSize = 20;
constexpr int kRubyTextSize = 10;
// 0x00BBGGRR.
constexpr std::uint32_t kNewestColour = 0x0000FF;
constexpr std::uint32_t kTextColour = 0x000000;

constexpr std::string_view kSampleComment = "sample comment.";
constexpr const char* kOverwriteQuestion = "すでにセーブされています。上書きしてもいいですか？";
constexpr const char* kWindowTitle = "クイラベレトン";
// Written to the trace when the overwrite question is shown through the platform's own message
// box.
constexpr int kOverwriteStringId = 116;

// Blends a black rectangle at half opacity: the thumbnail's drop shadow.
void drawShadow(Surface& target, int x, int y) {
    Surface shadow;
    if (!shadow.Create(kThumbnailWidth, kThumbnailHeight, 32)) return;
    shadow.FillRect(0x000000, kShadowAlpha);
    target.AlphaBlit(shadow, x, y);
}

// Draws the part of `source` inside `cell` (cut to the picture) at (x, y).
void drawCell(Surface& target, const Surface& source, const Rect& cell, int x, int y) {
    if (!source.valid()) return;
    const Rect part = cell.intersect(source.bounds());
    if (part.empty()) return;
    target.AlphaBlit(source, part, x, y);
}

} // namespace

// The opening page depends on the mode, because page 0 holds the quick-save slots and cannot be
// saved to by hand. The layer is added at opacity 0 before the page is painted, so nothing shows
// until update() raises it.
SaveLoadScreen::SaveLoadScreen(Engine& engine, SaveLoadMode mode) : engine_(engine), mode_(mode) {
    if (engine_.scenes && engine_.scenes->current()) engine_.scenes->current()->onOverlayRequest(0);

    newest_ = findNewestSaves(engine_.saveDirectory);
    int page = 0;
    if (mode_ == SaveLoadMode::Load) {
        // With ten slots to a page, newest slot 23 opens page 2. With no save at all, loading
        // starts on page 0.
        if (newest_.newest >= 0)
            page = std::clamp(newest_.newest / kSlotsPerPage, 0, kSavePageCount - 1);
    } else {
        const int stored = engine_.settings ? engine_.settings->lastSavePageNumber() : 1;
        // The lower bound of 1 keeps saving off the quick-save page. A stored number outside the
        // range is written back corrected.
        page = std::clamp(stored, 1, kSavePageCount - 1);
        if (engine_.settings && page != stored) (void)engine_.settings->setLastSavePageNumber(page);
    }

    (void)loadPicture(modeStrip_,
                      mode_ == SaveLoadMode::Save ? "saveloadSave.png" : "saveloadLoad.png");
    (void)loadPicture(selectFrame_, "saveloadSelect.png");
    (void)loadPicture(icons_, "saveloadIcons.png");
    (void)loadPicture(notSaved_, "notsaved.png");

    layer_.setMainSurface(&pagePicture_);
    if (LayerList* layers = engine_.layers) {
        (void)layers->Add(layer_);
        layers->SetZ(layer_, kZ);
        layers->SetOpacity(layer_, 0);
    }
    showPage(page);
    startFade(Phase::FadingIn);
}

// The dialog was given the same layer list and goes first. The page's layer is a member, so it has
// to leave the list before the members are destroyed.
SaveLoadScreen::~SaveLoadScreen() {
    dialog_.reset();
    if (engine_.layers && engine_.layers->Contains(layer_)) engine_.layers->Remove(layer_);
}

// --- fades ---

std::uint32_t SaveLoadScreen::ticks() const {
    // Without a clock the fades are over at once.
    return engine_.clock ? engine_.clock->stopwatch(kFadeStopwatch) : 0xFFFFu;
}

// Both fades count from zero on the same stopwatch, so the phase and the reset belong together:
// without the reset, the fade-out would see the ticks since the fade-in and end at once.
void SaveLoadScreen::startFade(Phase phase) {
    phase_ = phase;
    if (engine_.clock) engine_.clock->resetStopwatch(kFadeStopwatch);
}

void SaveLoadScreen::setOpacity(int opacity) {
    if (engine_.layers) engine_.layers->SetOpacity(layer_, opacity);
}

// Opacity is worked out from the elapsed ticks, not from the previous value, so skipped updates do
// not lengthen a fade. Input acts only in Shown, which is reached once the step count passes 255.
void SaveLoadScreen::update() {
    // The cap bounds the product below, so a stopwatch left running for long cannot push it past
    // the range of int while kFadeStep is small.
    const std::uint32_t t = std::min<std::uint32_t>(ticks(), 0xFFFF);
    const int step = static_cast<int>(t) * kFadeStep;
    switch (phase_) {
    case Phase::FadingIn:
        setOpacity(std::min(step, 255));
        if (step >= 255) phase_ = Phase::Shown;
        break;
    case Phase::FadingOut:
        setOpacity(std::max(255 - step, 0));
        if (step >= 255) phase_ = Phase::Finished;
        break;
    case Phase::Shown:
    case Phase::Finished:
        break;
    }
}

// --- pages ---

bool SaveLoadScreen::loadPicture(Surface& surface, std::string_view name) {
    PictureLoader loader(engine_.archives, engine_.keys, engine_.decodedPictures);
    if (loader.LoadFromSlot(surface, kSystemSlot, name, AlphaMode::Keep) && surface.is32())
        return true;
    // The loader leaves a blank screen-sized picture; a missing part is
    // drawn as nothing instead.
    surface.Free();
    return false;
}

// Saving starts at page 1; loading also offers the quick saves on page 0.
int SaveLoadScreen::firstPage() const {
    return mode_ == SaveLoadMode::Save ? 1 : 0;
}
bool SaveLoadScreen::hasPrevious() const {
    return page_ > firstPage();
}
bool SaveLoadScreen::hasNext() const {
    return page_ < kSavePageCount - 1;
}

// Rebuilds everything that belongs to a page: slot states, pictures and the clean copy. The
// selection and the armed slot are dropped, since their indices would otherwise point at slots of
// the new page. The page is clamped to the range the mode allows.
void SaveLoadScreen::showPage(int page) {
    page_ = std::clamp(page, firstPage(), kSavePageCount - 1);
    selected_ = -1;
    armed_ = -1;
    for (int i = 0; i < kSlotsPerPage; ++i) {
        used_[i] = saveSlotUsed(engine_.saveDirectory, page_ * kSlotsPerPage + i);
        comments_[i].clear();
        routes_[i] = 0;
    }

    // built_ guards slot input: when the base picture is missing, perform() and the arrow keys
    // leave the slots alone, while changing pages and going back still work.
    built_ = loadPicture(pagePicture_, page_ == 0 ? "saveloadBase0.png" : "saveloadBase.png");
    if (!built_) {
        // Nothing to show; the screen still closes on Esc or the right button.
        if (engine_.layers) engine_.layers->SetShown(layer_, false);
        return;
    }
    if (modeStrip_.valid())
        pagePicture_.AlphaBlit(modeStrip_, 0, kScreenHeight - modeStrip_.height());

    // Loaded again for every page because the fills below wipe a button out of the picture. On the
    // first page the previous button becomes fully transparent, on the last page the next one.
    if (loadPicture(buttons_, "saveloadButtons.png")) {
        if (!hasPrevious()) buttons_.FillRect(kPreviousButtonCell, 0, 0);
        if (!hasNext()) buttons_.FillRect(kNextButtonCell, 0, 0);
    }
    (void)loadPicture(pageNumber_, "saveload_Page" + std::to_string(page_) + ".png");
    if (page_ == 0)
        (void)loadPicture(quickNumbers_, "quicksaveNumbers.png");
    else
        quickNumbers_.Free();

    // The order matters: the clean copy is taken with the slots painted but before the page
    // number, the buttons and any selection frame, so that eraseSelection() can restore a slot
    // from it.
    for (int i = 0; i < kSlotsPerPage; ++i)
        drawSlot(i);
    (void)clean_.CopyFrom(pagePicture_);
    drawPageExtras();

    if (LayerList* layers = engine_.layers) {
        layers->SetSurface(layer_, &pagePicture_);
        layers->SetShown(layer_, true);
        layers->Invalidate(layer_);
    }
}

// The page number is placed by its right and bottom edges, at x 370 and y 592, so numbers of
// different widths line up on the right. A picture of 40 by 30 goes to (330, 562).
void SaveLoadScreen::drawPageExtras() {
    if (pageNumber_.valid())
        pagePicture_.AlphaBlit(pageNumber_, 370 - pageNumber_.width(), 592 - pageNumber_.height());
    if (buttons_.valid()) pagePicture_.AlphaBlit(buttons_, kButtonsX, kButtonsY);
}

// Paints one slot and, on the way, fills comments_ and routes_ from the save's header.
// confirmSlot() later offers that comment for editing. used_ has to be set before this runs.
void SaveLoadScreen::drawSlot(int i) {
    const Rect& r = kSlotRects[static_cast<std::size_t>(i)];
    // Save numbers run on across the pages: index 3 on page 2 is slot 23.
    const int slot = page_ * kSlotsPerPage + i;
    if (used_[i]) {
        drawShadow(pagePicture_, r.left + kShadowOffset, r.top + kShadowOffset);
        Surface thumbnail;
        if (PictureLoader::LoadFromFile(thumbnail, thumbnailPath(engine_.saveDirectory, slot),
                                        AlphaMode::Keep) &&
            thumbnail.is32()) {
            // A thumbnail of another size never spills over its neighbours.
            drawCell(pagePicture_, thumbnail, {0, 0, kThumbnailWidth, kThumbnailHeight},
                     r.left + kThumbnailOffset, r.top + kThumbnailOffset);
        }
    } else if (notSaved_.valid()) {
        pagePicture_.AlphaBlit(notSaved_, r.left + kThumbnailOffset, r.top + kThumbnailOffset);
    }

    std::string text;
    if (used_[i]) {
        const fs::path file = saveFilePath(engine_.saveDirectory, slot);
        text = saveFileDate(file);
        SaveHeader header;
        // If the header cannot be read, the comment stays empty and the route 0 as showPage() left
        // them, and the slot still shows its date.
        if (readSaveHeader(file, header)) {
            comments_[i] = header.comment;
            routes_[i] = header.route;
        }
    }

    if (page_ == 0) {
        // Quick-save slots show their rotation number instead of the comment.
        const int top = kQuickNumberPitch * i;
        // The numbers are stacked 20 pixels apart and 18 high, so index 3 is cut from rows 60 to
        // 78.
        drawCell(pagePicture_, quickNumbers_,
                 {0, top, quickNumbers_.width(), top + kQuickNumberHeight}, r.left + kQuickNumberX,
                 r.top + kQuickNumberY);
    } else if (!comments_[i].empty()) {
        text += '\n';
        text += comments_[i];
    }

    if (!text.empty() && engine_.fonts) {
        const std::string face = engine_.settings && !engine_.settings->fontName().empty()
                                     ? engine_.settings->fontName()
                                     : font::defaultFaceName();
        TextBox box(*engine_.fonts);
        box.attachToPicture(&pagePicture_, Rect{r.left + kTextOffset, r.top, r.right, r.bottom});
        box.setFaces(face, face);
        box.setFontSizes(kMainTextSize, kRubyTextSize);
        box.setShadow(false);
        // The newest quick save and the newest manual save are both marked. They were looked up
        // once, when the screen was opened.
        box.setColour(slot == newest_.quick || slot == newest_.manual ? kNewestColour
                                                                      : kTextColour);
        box.setText(text);
        // A page code stops a continuous run; each call consumes at least one
        // unit, so the text length bounds the loop.
        for (std::size_t guard = 0; guard <= text.size(); ++guard) {
            if (!box.step(Reveal::Continuous, LineEnd::NoCheck, nullptr, Notices::Off)) break;
        }
    }

    const int route = routes_[i];
    // Routes outside 1 to 4, including the 0 of an empty slot, get no icon. Route 3 starts at
    // offset 80 and covers 80 to 120 along the picture's longer side.
    if (route >= 1 && route <= kRouteCount && icons_.valid()) {
        // The icons sit in a row when the picture is wider than tall, else in
        // a column.
        const int offset = (route - 1) * kIconSize;
        const Rect cell = icons_.width() >= icons_.height()
                              ? Rect{offset, 0, offset + kIconSize, kIconSize}
                              : Rect{0, offset, kIconSize, offset + kIconSize};
        drawCell(pagePicture_, icons_, cell, r.left + kIconX, r.top + kIconY);
    }
}

// --- input ---

int SaveLoadScreen::areaAt(int x, int y) {
    for (int i = 0; i < kSlotsPerPage; ++i)
        if (kSlotRects[static_cast<std::size_t>(i)].contains(x, y)) return i;
    if (kPreviousButton.contains(x, y)) return kPreviousArea;
    if (kNextButton.contains(x, y)) return kNextArea;
    if (kBackButton.contains(x, y)) return kBackArea;
    if (kStrip.contains(x, y)) return kStripArea;
    return kNoArea;
}

// A click counts when press and release fall on the same area, so dragging off a button cancels
// it. A double click arrives as press, release, double click, release: the first release selects
// the slot, the second one finds it armed and confirms it.
bool SaveLoadScreen::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    // Modal: every pointer event is the screen's, whether it acts or not.
    if (phase_ != Phase::Shown) return true;
    if (dialog_) {
        dialog_->onMouse(x, y, state, motion);
        afterCommentDialog();
        return true;
    }
    if (motion != MouseMotion::Button) return true;
    const int area = areaAt(x, y);
    switch (state) {
    case ButtonState::Pressed:
        pressedArea_ = area;
        armed_ = -1;
        break;
    case ButtonState::DoubleClick:
        // The release that follows confirms the slot.
        pressedArea_ = area;
        // Only slots are armed. On a page button the second click simply turns another page, so
        // fast clicking is not lost.
        armed_ = area >= 0 && area < kSlotsPerPage ? area : -1;
        break;
    case ButtonState::None: {
        // The pressed area is taken and cleared in one step, so a release without a press of its
        // own does nothing.
        const int pressed = std::exchange(pressedArea_, kNoArea);
        if (pressed != kNoArea && pressed == area) perform(area);
        armed_ = -1;
        break;
    }
    }
    return true;
}

// While the comment dialog is open the button is swallowed without closing the screen or reaching
// the dialog.
bool SaveLoadScreen::onRightButton() {
    if (phase_ == Phase::Shown && !dialog_) back();
    return true;
}

// No phase test is needed: the dialog opens only in Shown and is destroyed before commit() starts
// the fade-out.
bool SaveLoadScreen::onText(std::string_view text) {
    if (!dialog_) return false;
    dialog_->onText(text);
    return true;
}

// Keys act on release. While the dialog is open it gets the key and the method returns, so the
// Return that closes the dialog does not also confirm a slot behind it.
bool SaveLoadScreen::onKeyUp(int key) {
    if (phase_ != Phase::Shown) return true;
    if (dialog_) {
        dialog_->onKeyUp(key);
        afterCommentDialog();
        return true;
    }
    switch (key) {
    case platform::vk::Return:
        if (selected_ >= 0) {
            // Arming the slot first makes perform() confirm it at once, so one Return does the
            // work of a double click.
            armed_ = selected_;
            perform(selected_);
            armed_ = -1;
        }
        break;
    case platform::vk::Escape:
        back();
        break;
    case platform::vk::Prior:
        perform(kPreviousArea);
        break;
    case platform::vk::Next:
        perform(kNextArea);
        break;
    case platform::vk::End:
        if (page_ != kSavePageCount - 1) showPage(kSavePageCount - 1);
        break;
    case platform::vk::Home:
        if (page_ != firstPage()) showPage(firstPage());
        break;
    case platform::vk::Up:
    case platform::vk::Down:
    case platform::vk::Left:
    case platform::vk::Right: {
        // Reading order runs row by row across the two columns.
        static constexpr std::array<int, kSlotsPerPage> kReading{0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
        // Slots 0 to 4 form the left column and 5 to 9 the right. Up and Down wrap inside a
        // column, so Up from 5 gives 9. Left and Right follow the reading order: Right from 5
        // moves from position 1 to 2, which is slot 1, and Left from 0 wraps to 9.
        int next = 0;
        const int s = selected_;
        if (s < 0) {
            next = key == platform::vk::Up || key == platform::vk::Left ? 9 : 0;
        } else if (key == platform::vk::Up) {
            next = s % 5 == 0 ? s + 4 : s - 1;
        } else if (key == platform::vk::Down) {
            next = s % 5 == 4 ? s - 4 : s + 1;
        } else {
            const auto at = std::find(kReading.begin(), kReading.end(), s) - kReading.begin();
            // Adding nine modulo ten is a step back that never makes the index negative.
            const auto moved =
                (at + (key == platform::vk::Right ? 1 : kSlotsPerPage - 1)) % kSlotsPerPage;
            next = kReading[static_cast<std::size_t>(moved)];
        }
        if (built_) selectSlot(next);
        break;
    }
    default:
        break;
    }
    return true;
}

// The common entry for clicks and keys. A slot that is not armed is merely selected; the strip and
// the empty area fall through to the default and do nothing.
void SaveLoadScreen::perform(int area) {
    if (area >= 0 && area < kSlotsPerPage) {
        if (!built_) return;
        const bool confirm = armed_ == area;
        selectSlot(area);
        if (confirm) {
            // Disarmed before confirming, so the armed state does not survive into the dialog or
            // the fade-out.
            armed_ = -1;
            confirmSlot(area);
        }
        return;
    }
    switch (area) {
    case kPreviousArea:
        if (hasPrevious()) showPage(page_ - 1);
        break;
    case kNextArea:
        if (hasNext()) showPage(page_ + 1);
        break;
    case kBackArea:
        back();
        break;
    default:
        break;
    }
}

// Restores the area under the frame from the clean copy. It leaves selected_ as it is; the caller
// sets the new value afterwards.
void SaveLoadScreen::eraseSelection() {
    if (selected_ < 0 || !selectFrame_.valid() || !clean_.valid()) return;
    const Rect& r = kSlotRects[static_cast<std::size_t>(selected_)];
    const Rect frame =
        Rect{r.left, r.top, r.left + selectFrame_.width(), r.top + selectFrame_.height()}.intersect(
            clean_.bounds());
    if (frame.empty()) return;
    (void)pagePicture_.Copy(clean_, frame, frame.left, frame.top);
    // The page number and buttons are not in the clean copy.
    drawPageExtras();
    if (engine_.layers) engine_.layers->Invalidate(layer_, frame);
}

// The old frame has to go before selected_ changes, because eraseSelection() finds it through that
// index. Selecting the same slot again also restores it first, so the frame is not blended over
// itself. Without a frame picture the selection still works, unseen.
void SaveLoadScreen::selectSlot(int i) {
    eraseSelection();
    selected_ = i;
    if (!selectFrame_.valid()) return;
    const Rect& r = kSlotRects[static_cast<std::size_t>(i)];
    pagePicture_.AlphaBlit(selectFrame_, r.left, r.top);
    if (engine_.layers)
        engine_.layers->Invalidate(layer_, Rect{r.left, r.top, r.left + selectFrame_.width(),
                                                r.top + selectFrame_.height()});
}

// Loading an empty slot is ignored, and the comment passed on for a load goes unused in commit().
// Saving opens the dialog with the slot's old comment, or with the sample text if the slot is
// empty.
void SaveLoadScreen::confirmSlot(int i) {
    if (mode_ == SaveLoadMode::Load) {
        if (!used_[i]) return;
        commit(page_ * kSlotsPerPage + i, std::string(kSampleComment));
        return;
    }
    // Remembers the slot until the dialog is answered; afterCommentDialog() takes it back.
    dialogSlot_ = i;
    std::string start = used_[i] ? comments_[i] : std::string(kSampleComment);
    dialog_ = std::make_unique<CommentDialog>(engine_.platform, engine_.layers, engine_.fonts,
                                              std::move(start));
}

// Called after the dialog has handled an event, not from within it, so the dialog can be destroyed
// here. Cancelling returns to the page with nothing saved. An empty slot is saved straight away, a
// used one after a Yes.
void SaveLoadScreen::afterCommentDialog() {
    if (!dialog_ || dialog_->result() == CommentDialog::Result::Open) return;
    const bool ok = dialog_->result() == CommentDialog::Result::Ok;
    // Copied out before the reset destroys the dialog.
    std::string comment = dialog_->comment();
    dialog_.reset();
    const int i = std::exchange(dialogSlot_, -1);
    if (!ok || i < 0) return;
    if (used_[i] && engine_.questions) {
        // The screen stands still under the box; the save goes ahead on Yes.
        engine_.questions->ask(StringId::ConfirmOverwrite, platform::MessageBoxStyle::YesNoDefaultNo,
                               [this, i, comment = std::move(comment)](platform::MessageBoxAnswer answer) mutable {
                                   if (answer == platform::MessageBoxAnswer::Yes)
                                       commit(page_ * kSlotsPerPage + i, std::move(comment));
                               });
        return;
    }
    if (used_[i]) {
        // Starts as No, so without a platform to ask, the existing save is kept.
        platform::MessageBoxAnswer answer = platform::MessageBoxAnswer::No;
        if (engine_.platform)
            answer = engine_.platform->showMessageBox(kWindowTitle, kOverwriteQuestion,
                                                      platform::MessageBoxStyle::YesNoDefaultNo);
        const bool yes = answer == platform::MessageBoxAnswer::Yes;
        if (engine_.trace)
            engine_.trace->event("box", {std::to_string(kOverwriteStringId), yes ? "yes" : "no"});
        if (!yes) return;
    }
    commit(page_ * kSlotsPerPage + i, std::move(comment));
}

// Remembers the page, prepares the close action and starts the fade-out. The action captures
// copies of the paths and comment and the layer list's pointer, but not this, so it can run after
// the screen is destroyed, as long as the layer list still exists.
void SaveLoadScreen::commit(int slot, std::string comment) {
    if (engine_.settings) (void)engine_.settings->setLastSavePageNumber(page_);
    const std::string file = saveFilePath(engine_.saveDirectory, slot).string();
    if (mode_ == SaveLoadMode::Load) {
        closeAction_ = [file](Scene& scene) { (void)scene.loadFromFile(file); };
    } else {
        const std::string thumb = thumbnailPath(engine_.saveDirectory, slot).string();
        LayerList* layers = engine_.layers;
        closeAction_ = [layers, file, thumb, comment = std::move(comment)](Scene& scene) {
            // The screen surface still shows this screen as it faded out; the
            // game's own picture is composed afresh now that it is gone.
            Surface screen;
            Surface thumbnail;
            // If composing or shrinking the picture fails, the save goes ahead with a null
            // thumbnail.
            bool made = false;
            if (layers && screen.Create(800, 600, 32)) {
                screen.Clear();
                layers->ComposeAll(screen, AnimationLayers::Include, SnapshotLayers::Skip);
                made = makeThumbnail(screen, thumbnail);
            }
            (void)scene.saveToFile({file, thumb, comment, made ? &thumbnail : nullptr});
        };
    }
    startFade(Phase::FadingOut);
}

void SaveLoadScreen::back() {
    startFade(Phase::FadingOut);
}

// Hands the action over and leaves an empty one, so it is given out once. After back() it is
// empty, and the caller has to check before calling it.
std::function<void(Scene&)> SaveLoadScreen::takeCloseAction() {
    return std::exchange(closeAction_, {});
}

} // namespace quilla
