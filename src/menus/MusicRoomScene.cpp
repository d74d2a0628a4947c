/*
 * Lists the music tracks and plays the chosen one, with a highlight on the selected row, a mark at
 * the playing track, a track and time display and a bar meter. Input changes the selection at once
 * or calls play() and stop(), which set the state; step() then draws the mark, the digits and the
 * bars, and starts the next track when one ends. The sound system's decoding thread fills the
 * meter's ring, so this code clears, reads and frees the ring under the meter lock. place_ is the
 * channel of the current track, or -1 when there is none.
 */
#include "menus/MusicRoomScene.h"

#include "core/Engine.h"
#include "media/archive/ArchiveSlots.h"
#include "media/sound/SoundSystem.h"
#include "menus/ExtrasSelectScene.h"
#include "util/Trace.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace quilla {

namespace {
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kFadeInterval = 2;
constexpr int kFadeStepPercent = 1;
constexpr int kEnter = 13;
constexpr int kUp = 38;
constexpr int kDown = 40;

// Each area serves twice, as the piece cut from the parts sheet and as the hit area on the screen,
// so the sheet must hold the buttons at their screen positions.
constexpr std::array<Rect, 4> kButtonAreas = {{
    {551, 142, 604, 195}, // Prev
    {608, 175, 661, 228}, // Play
    {673, 178, 735, 232}, // Next
    {735, 158, 786, 210}, // Stop
}};
// In the order of buttons_. The first four match kButtonAreas by index; Exit has no entry there,
// as it is cut from the background.
constexpr std::array<std::string_view, 5> kButtonNames = {"Prev", "Play", "Next", "Stop", "Exit"};
// The left edges of the digits 0 to 9 on the parts sheet. They lie 20 to 22 pixels apart, so they
// are listed rather than calculated.
constexpr std::array<int, 10> kSmallLeft = {369, 390, 410, 432, 453, 474, 496, 516, 538, 558};
constexpr int kSmallTop = 61, kSmallWidth = 18, kSmallHeight = 20;
constexpr std::array<int, 10> kLargeLeft = {128, 174, 220, 266, 312, 358, 406, 450, 496, 542};
constexpr int kLargeTop = 88, kLargeWidth = 40, kLargeHeight = 40;
// Where the digits go: the second digit sits half a glyph plus 6 pixels to
// the right of the first.
constexpr int kTrackX = 652, kTrackY = 61;
constexpr int kMinutesX = 593, kSecondsX = 672, kTimeY = 91;
// This gives 15 pixels for glyphs 18 wide, and 26 for the large ones 40 wide. The glyphs of a pair
// overlap, so they have to be blended, not copied.
constexpr int kSmallAdvance = kSmallWidth / 2 + 6;
constexpr int kLargeAdvance = kLargeWidth / 2 + 6;
constexpr int kBarWidth = 6;
// Leaves a gap of 2 pixels between bars 6 wide.
constexpr int kBarPitch = 8;

} // namespace

int MusicRoomScene::wrap(int track) const {
    const int count = trackCount();
    // The remainder of a negative number is negative in C++, hence the added count: with 10
    // tracks, -1 becomes 9 and 10 becomes 0. An empty list gives 0 without dividing.
    return count > 0 ? ((track % count) + count) % count : 0;
}

int MusicRoomScene::stepRow(int row, int step) const {
    // From a blank row below the last track, down leads to the first and up
    // to the last.
    const int count = trackCount();
    if (count == 0) return row;
    // With 10 tracks, row 12 leads to row 0 going down and to row 9 going up; from row 9, down
    // wraps to 0.
    if (row >= count) return step > 0 ? 0 : count - 1;
    return wrap(row + step);
}

int MusicRoomScene::trackCount() const {
    return static_cast<int>(tracks_.size());
}

MusicRoomScene::MusicRoomScene(Engine& engine)
    : FadingMenuScene(engine), group_(engine.platform), tracks_(ExtrasTables::of(engine).tracks()),
      meter_(kRingBytes) {
    meter_.EnableCopy(true);
    // All pieces are loaded and cut before makeActive(), so one missing picture or piece leaves
    // the whole room inert and the drawing code can rely on having them all.
    if (!loadSystemPicture(background_, kBackground, AlphaMode::Strip)) return;
    if (!loadSystemPicture(meterColours_, kMeterColours, AlphaMode::Strip)) return;
    if (!loadSystemPicture(parts_, kParts, AlphaMode::Keep)) return;
    if (!work_.Create(kScreenWidth, kScreenHeight, 32)) return;
    if (!cut(mark_, parts_, kMarkPiece) || !cut(panel_, parts_, kPanelArea)) return;
    for (std::size_t d = 0; d < 10; ++d) {
        if (!cut(smallDigits_[d], parts_,
                 {kSmallLeft[d], kSmallTop, kSmallLeft[d] + kSmallWidth,
                  kSmallTop + kSmallHeight}) ||
            !cut(largeDigits_[d], parts_,
                 {kLargeLeft[d], kLargeTop, kLargeLeft[d] + kLargeWidth, kLargeTop + kLargeHeight}))
            return;
    }
    for (std::size_t i = 0; i < kButtonAreas.size(); ++i)
        if (!cut(buttons_[i].picture, parts_, kButtonAreas[i])) return;
    if (!cut(buttons_[4].picture, background_, kExitArea)) return;
    makeActive();
    showLayer(backgroundLayer_, &background_, kBackgroundZ);
    showLayer(workLayer_, &work_, kWorkZ);
    group_.SetLayerList(engine_.layers);
    group_.SetListener(this);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        Button& b = buttons_[i];
        b.widget.SetOwner(engine_.layers, &workLayer_);
        b.widget.SetPictures(&b.picture, &b.picture, &b.picture);
        b.widget.SetName(kButtonNames[i]);
        // The fifth button lies past the end of kButtonAreas and takes the Exit area.
        b.widget.SetHitArea(i < kButtonAreas.size() ? kButtonAreas[i] : kExitArea);
        group_.Add(&b.widget);
        b.widget.Redraw();
    }
    // Draws the first selection here, because select() returns early for the row already selected.
    drawHighlight(selected_, true);
}

MusicRoomScene::~MusicRoomScene() {
    group_.Unbind();
    releaseChannel();
    // No channel may write into the meter once it is gone.
    if (engine_.sound) engine_.sound->DetachMeter(&meter_);
}

// Tracks are numbered from 1 in the trace, so index 0 is written as "1"; a negative track leaves
// the number out.
void MusicRoomScene::trace(std::string_view action, int track) const {
    if (!engine_.trace) return;
    if (track < 0)
        engine_.trace->event("musicRoom", {action});
    else
        engine_.trace->event("musicRoom", {action, std::to_string(track + 1)});
}

// Lets the current channel fade out by itself and forgets it. The meter is detached at once, so
// the fading track does not write into the ring that the next one uses.
void MusicRoomScene::releaseChannel() {
    if (!engine_.sound || place_ < 0) {
        place_ = -1;
        return;
    }
    (void)engine_.sound->FadeOut(place_, kFadeInterval, kFadeStepPercent);
    engine_.sound->DetachMeter(&meter_);
    place_ = -1;
}

void MusicRoomScene::play(int track) {
    releaseChannel();
    // select() accepts the blank rows below the last track, so play() can be called with one of
    // them.
    if (track < 0 || track >= trackCount()) {
        // A row without a track: the music stops and nothing starts (the
        // room does not then believe a track still plays).
        if (playing_) trace("stop", -1);
        playing_ = false;
        playingTrack_ = -1;
        displayDirty_ = true;
        return;
    }
    if (!engine_.sound) return;
    {
        // The new track's samples start from an empty ring.
        std::lock_guard lock(engine_.sound->MeterLock());
        meter_.ClearRing();
    }
    // Played at full volume whatever the music settings say: the player
    // asked for this track.
    const int place = engine_.sound->PlayFadeIn(
        static_cast<int>(ArchiveSlot::Music), tracks_[std::size_t(track)].file, kSampleRate,
        kChannels, SoundSystem::Looping::Once, 100, 0, &meter_, kFadeInterval, kFadeStepPercent);
    // A track that cannot start counts as stopped: the next pass removes the mark and clears the
    // display.
    if (place < 0) {
        trace("missing", track);
        playing_ = false;
        playingTrack_ = -1;
        displayDirty_ = true;
        return;
    }
    place_ = place;
    // playing_ and playingTrack_ change together, with -1 when nothing plays; drawMark() relies on
    // this to remove the mark.
    playing_ = true;
    playingTrack_ = track;
    displayDirty_ = true;
    trace("play", track);
}

void MusicRoomScene::stop() {
    releaseChannel();
    if (playing_) trace("stop", -1);
    playing_ = false;
    playingTrack_ = -1;
    displayDirty_ = true;
}

// The early return also keeps a repeated click on the same row out of the trace.
void MusicRoomScene::select(int row) {
    if (row == selected_) return;
    drawHighlight(selected_, false);
    selected_ = row;
    drawHighlight(selected_, true);
    trace("select", row);
}

void MusicRoomScene::drawHighlight(int row, bool on) {
    // Only the rows with a track have a highlight.
    if (row < 0 || row >= trackCount() || !work_.valid()) return;
    // kHighlightRight is the last column inside the row, while a Rect ends one past its last,
    // hence the + 1.
    const Rect area = {kHighlightLeft, kRowTop + kRowHeight * row, kHighlightRight + 1,
                       kRowTop + kRowHeight * (row + 1)};
    // Filling with alpha 0 erases the highlight and lets the background show through.
    work_.FillClipped(area, kHighlightColour, on ? kHighlightAlpha : 0);
    invalidate(workLayer_, area);
}

void MusicRoomScene::drawMark() {
    // markedTrack_ is the track whose mark is on the surface and playingTrack_ the one that should
    // have it; work is done only when they differ.
    if (markedTrack_ == playingTrack_) return;
    if (markedTrack_ >= 0) {
        const Rect old = {kMarkX, kRowTop + kRowHeight * markedTrack_, kMarkX + mark_.width(),
                          kRowTop + kRowHeight * (markedTrack_ + 1)};
        work_.FillClipped(old, 0, 0);
        invalidate(workLayer_, old);
    }
    markedTrack_ = playingTrack_;
    if (markedTrack_ >= 0) {
        const int y = kRowTop + kRowHeight * markedTrack_;
        (void)work_.Copy(mark_, kMarkX, y);
        invalidate(workLayer_, {kMarkX, y, kMarkX + mark_.width(), y + mark_.height()});
    }
}

void MusicRoomScene::drawDigit(const std::array<Surface, 10>& set, int digit, int x, int y) {
    if (digit < 0 || digit > 9) return; // the blank glyph: nothing over the panel
    work_.AlphaBlit(set[std::size_t(digit)], x, y);
}

void MusicRoomScene::drawDisplay(int seconds) {
    // The panel is copied afresh to wipe the old digits. At 125 seconds the display reads 02 and
    // 05; the minutes stop at 99, so they fit two digits. Track index 6 shows a blank and 7, index
    // 11 shows 12.
    if (playing_) {
        (void)work_.Copy(panel_, kPanelArea.left, kPanelArea.top);
        const int minutes = std::min(seconds / 60, 99);
        const int secs = seconds % 60;
        drawDigit(largeDigits_, minutes / 10, kMinutesX, kTimeY);
        drawDigit(largeDigits_, minutes % 10, kMinutesX + kLargeAdvance, kTimeY);
        drawDigit(largeDigits_, secs / 10, kSecondsX, kTimeY);
        drawDigit(largeDigits_, secs % 10, kSecondsX + kLargeAdvance, kTimeY);
        const int number = playingTrack_ + 1;
        drawDigit(smallDigits_, number < 10 ? -1 : number / 10, kTrackX, kTrackY);
        drawDigit(smallDigits_, number % 10, kTrackX + kSmallAdvance, kTrackY);
    } else {
        // The meter is cleared too, because step() draws no bars while nothing plays and the last
        // ones would stay.
        work_.FillClipped(kPanelArea, 0, 0);
        work_.FillClipped(kMeterArea, 0, 0);
        invalidate(workLayer_, kMeterArea);
    }
    invalidate(workLayer_, kPanelArea);
    displayDirty_ = false;
}

void MusicRoomScene::onFadedIn() {
    // Starts the count at the end of the fade-in, so the first refresh does not include the ticks
    // it took.
    lastTick_ = menuTicks();
}

void MusicRoomScene::step() {
    // Comes before the early returns, so the mark follows a change even on a second pass within
    // the same tick.
    drawMark();
    // The flag stays set until no other scene is pending. If the schedule is then refused, it is
    // cleared so that the buttons work again.
    if (exitPending_ && !nextPending()) {
        if (!scheduleNext(std::make_unique<ExtrasSelectScene>(engine_))) exitPending_ = false;
        return;
    }
    const std::uint32_t now = menuTicks();
    if (now == lastTick_) return;
    const bool sounding = engine_.sound && place_ >= 0 && engine_.sound->Exists(place_);
    // stop() clears playing_, so a channel gone while playing_ is still set means the track ran
    // out by itself.
    if (playing_ && !sounding) {
        // The track ended: the next one follows, and the mark with it.
        place_ = -1;
        if (engine_.sound) engine_.sound->DetachMeter(&meter_);
        // After the last track the list starts again from the first.
        const int next = wrap(playingTrack_ + 1);
        trace("ended", playingTrack_);
        // The selection stays where the player put it.
        play(next);
    }
    // The time and the meter move on at the meter's own pace; what the
    // player changed shows at once.
    if (!displayDirty_ && now - lastTick_ < kMeterRefreshTicks) return;
    const std::uint32_t elapsed = now - lastTick_;
    lastTick_ = now;

    int seconds = 0;
    if (playing_ && engine_.sound && place_ >= 0 && engine_.sound->Exists(place_)) {
        // The position counts samples: 5,512,500 at 44,100 a second is 125 seconds. A negative
        // position counts as 0, and the cap keeps the value within an int.
        const std::int64_t samples = std::max<std::int64_t>(0, engine_.sound->Position(place_));
        seconds = static_cast<int>(std::min<std::int64_t>(samples / kSampleRate, 1 << 30));
        // The digits are redrawn only when the second changes, while the bars move at every
        // refresh.
        if (seconds != shownSeconds_) displayDirty_ = true;
    }
    if (displayDirty_) {
        shownSeconds_ = seconds;
        drawDisplay(seconds);
    }
    if (playing_) {
        std::uint64_t written = 0;
        std::array<std::int16_t, SpectrumMeter::kSamples>& samples = samples_;
        if (engine_.sound) {
            // The samples are copied out under the lock the decoding thread
            // writes under, so the transform never reads a half-written ring.
            std::lock_guard lock(engine_.sound->MeterLock());
            written = meter_.TotalWritten();
            const auto& ring = meter_.Ring();
            // Nothing is read until a full ring has been written. Two bytes make a signed sample,
            // low byte first: 0x34 and 0x12 give 0x1234.
            if (written >= kRingBytes && ring.size() >= kRingBytes)
                for (std::size_t i = 0; i < samples.size(); ++i)
                    samples[i] = static_cast<std::int16_t>(ring[2 * i] | (ring[2 * i + 1] << 8));
        }
        // The transform and the drawing run after the lock is released, so the decoding thread
        // does not wait for them. Without a sound system written stays 0 and no bars are drawn.
        if (written >= kRingBytes) {
            (void)spectrum_.Update(samples, elapsed);
            drawBars();
        }
    }
}

// Anything the player changed asks for the next tick. Otherwise a playing track waits out the rest
// of the refresh interval, and step() applies the same limit.
RestTicks MusicRoomScene::interactiveRest() const {
    if (exitPending_ || displayDirty_ || markedTrack_ != playingTrack_) return 1;
    if (!playing_) return kRestUntilInput;
    const std::uint32_t since = menuTicks() - lastTick_;
    return since >= kMeterRefreshTicks ? 1 : kMeterRefreshTicks - since;
}

void MusicRoomScene::drawBars() {
    // Filling the whole meter first removes the bars and peaks of the previous refresh.
    work_.FillClipped(kMeterArea, kMeterColour, kMeterAlpha);
    const auto& bands = spectrum_.bands();
    for (int b = 0; b < SpectrumMeter::kBarsDrawn; ++b) {
        const SpectrumMeter::Band& band = bands[std::size_t(b)];
        const int left = kMeterArea.left + kBarPitch * b;
        const int bar = std::clamp(band.bar, 0, SpectrumMeter::kMaxHeight);
        // A bar stands on the bottom edge of the meter. One of height 20 takes its colours from
        // picture rows 75 - 20 = 55 at the top to 74 at the foot.
        for (int y = std::max(kMeterArea.top, kMeterArea.bottom - bar); y < kMeterArea.bottom;
             ++y) {
            // The colour of a bar's row comes from the same row of the meter
            // picture, so a bar shows the top of the scale only when it is tall.
            const int row = 75 - bar + (y - (kMeterArea.bottom - bar));
            // A colour picture with fewer than 75 rows leaves the rows it lacks undrawn.
            if (row < 0 || row >= meterColours_.height() || meterColours_.width() < 1) continue;
            // The mask drops the top byte, since FillClipped() takes the alpha separately.
            const std::uint32_t colour = meterColours_.GetPixel(0, row) & 0xFFFFFF;
            work_.FillClipped({left, y, left + kBarWidth, y + 1}, colour, 255);
        }
        // The - 1 puts a peak of 20 in the row directly above a bar of 20, and a peak of 0 in the
        // bottom row.
        const int peakRow = kMeterArea.bottom - band.peak - 1;
        if (peakRow >= kMeterArea.top && peakRow < kMeterArea.bottom)
            work_.FillClipped({left, peakRow, left + kBarWidth, peakRow + 1}, 0xFFFFFF, 255);
    }
    invalidate(workLayer_, kMeterArea);
}

// The music fades while the scene does. The meter is detached before its ring is freed under the
// lock, so no channel is still writing into it. Nothing is redrawn here, because step() runs only
// while the scene is interactive.
void MusicRoomScene::onLeaving() {
    releaseChannel();
    if (engine_.sound) {
        engine_.sound->DetachMeter(&meter_);
        std::lock_guard lock(engine_.sound->MeterLock());
        meter_.FreeRing();
    }
    playing_ = false;
    playingTrack_ = -1;
}

void MusicRoomScene::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    if (!interactive()) return;
    const bool press = motion == MouseMotion::Button && state != ButtonState::None;
    // A press in the list selects the row under it and does not reach the buttons. Blank rows
    // below the last track can be selected too, though they show no highlight.
    if (press && x >= 50 && x <= kHighlightRight && y >= kRowTop && y <= 550) {
        select((y - kRowTop) / kRowHeight);
        if (state == ButtonState::DoubleClick) play(selected_);
        return;
    }
    (void)group_.Mouse(x, y, state != ButtonState::None ? Press::Down : Press::Up);
}

void MusicRoomScene::onButtonClicked(std::string_view name) {
    if (exitPending_) return;
    if (name == "Prev" || name == "Next") {
        const int step = name == "Prev" ? -1 : 1;
        // While a track plays, Prev and Next count from that track, not from the selected row, and
        // the selection follows it. With nothing playing they only move the selection.
        if (playing_) {
            const int track = wrap(playingTrack_ + step);
            play(track);
            select(track);
        } else {
            select(stepRow(selected_, step));
        }
    } else if (name == "Play") {
        play(selected_);
    } else if (name == "Stop") {
        stop();
    } else if (name == "Exit") {
        // Only sets the flag; step() schedules the next scene, and further button clicks are
        // ignored until then.
        exitPending_ = true;
    }
}

bool MusicRoomScene::onKeyDown(int key) {
    if (!interactive()) return true;
    switch (key) {
    case kEnter:
        play(selected_);
        break;
    case kUp:
        select(stepRow(selected_, -1));
        break;
    case kDown:
        select(stepRow(selected_, 1));
        break;
    default:
        // Esc is among the keys passed on; the base class handles it.
        return FadingMenuScene::onKeyDown(key);
    }
    return true;
}

} // namespace quilla
