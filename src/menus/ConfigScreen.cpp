/*
 * Runs the settings page as a fading overlay layer. Pointer events are turned into control codes
 * by hitTest(), perform() applies a code and repaints the group it belongs to, and update() moves
 * the fades along. Painting goes into page_, while clean_ stays unmarked as the source for
 * erasing. The screen mode and the font are held back in screenChoice_ and fontIndex_ until ok()
 * stores them; the other controls write straight to the settings object. ok() and cancel() only
 * start the fade-out, so update() has to keep being called until it sets finished_.
 */
#include "menus/ConfigScreen.h"

#include "core/AppState.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/SceneManager.h"
#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/archive/KeyTable.h"
#include "media/display/DisplayModeManager.h"
#include "media/font/GlyphFont.h"
#include "media/layer/LayerList.h"
#include "media/picture/PictureLoader.h"
#include "media/sound/SoundSystem.h"
#include "media/sound/WavSound.h"
#include "platform/Events.h"
#include "text/TextBox.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

#include <algorithm>
#include <optional>

namespace quilla {

using config::Group;
namespace code = config::code;

namespace {

constexpr int kSystemSlot = static_cast<int>(ArchiveSlot::System);
// The fades run on the spare stopwatch, as the save/load screen's do: the
// two overlays are never open at the same time.
constexpr Stopwatch kFadeStopwatch = Stopwatch::Spare;

constexpr Rect kNameBox{24, 350, 256, 398};
constexpr int kNameMainSize = 24;
constexpr int kNameRubySize = 0;
constexpr Rect kSampleBox{32, 410, 210, 474};
constexpr int kSampleMainSize = 22;
constexpr int kSampleRubySize = 10;
// Both this text and the face name below are UTF-8 here and go through sjis::fromUtf8 where they
// are used, because face names and box texts are handled as Shift-JIS.
constexpr const char* kSampleText = "クイラベレトン\nはじまるよ！";
constexpr const char* kDefaultFace = "ＭＳ Ｐゴシック";

// The test sounds in the order of their controls (music, voice, effect).
constexpr std::array<const char*, 3> kTestSounds{"BGMtest.wav", "VOICEtest.wav", "SEtest.wav"};

// The voice-owner code of a voice switch control (26 to 31 the characters,
// 32 every other speaker).
std::string_view voiceCode(int c) {
    // Code 26 gives index 0 and code 32 gives index 6. The range is not checked here, so callers
    // pass only codes from kFirstVoiceSwitch to kLastVoiceSwitch.
    return kVoiceOwnerCodes[static_cast<std::size_t>(c - code::kFirstVoiceSwitch)];
}

// Steps a text box through its whole text in one go, with no line-end rule
// and no notices. Each call consumes at least one unit, so the text's length
// bounds the loop.
void drawWhole(TextBox& box, std::string_view text) {
    box.home();
    box.setText(text);
    // The bound is inclusive: a text of n bytes gets up to n + 1 steps, so even an empty text is
    // stepped once. Normally step() ends the loop earlier by returning false.
    for (std::size_t guard = 0; guard <= text.size(); ++guard)
        if (!box.step(Reveal::Continuous, LineEnd::NoCheck, nullptr, Notices::Off)) break;
}

} // namespace

ConfigScreen::ConfigScreen(Engine& engine) : engine_(engine) {
    if (engine_.scenes && engine_.scenes->current()) engine_.scenes->current()->onOverlayRequest(0);
    // The list has to exist before reload() runs, since reload() looks up the stored face in it.
    if (engine_.fonts) fontList_.build(*engine_.fonts, font::FontPitch::Proportional);

    loaded_ = loadResources();
    // The clean copy must be taken before anything is drawn into page_; redraw() and drawRing()
    // erase by copying from it, so a mark caught in the copy could never be removed.
    if (loaded_) {
        (void)clean_.CopyFrom(page_);
        layer_.setMainSurface(&page_);
        if (LayerList* layers = engine_.layers) {
            (void)layers->Add(layer_);
            layers->SetZ(layer_, kZ);
            layers->SetSurface(layer_, &page_);
            layers->SetBlend(layer_, true);
            // The layer is in the list but invisible until update() raises its opacity during the
            // fade-in.
            layers->SetOpacity(layer_, 0);
            layers->SetShown(layer_, true);
        }
        // Without fonts both boxes stay null, and drawFontBoxes() then draws nothing.
        if (engine_.fonts) {
            nameBox_ = std::make_unique<TextBox>(*engine_.fonts);
            nameBox_->setFontSizes(kNameMainSize, kNameRubySize);
            nameBox_->setPictures(&clean_, nullptr);
            nameBox_->attachToLayer(engine_.layers, layer_, kNameBox);
            sampleBox_ = std::make_unique<TextBox>(*engine_.fonts);
            sampleBox_->setFontSizes(kSampleMainSize, kSampleRubySize);
            sampleBox_->attachToLayer(engine_.layers, layer_, kSampleBox);
        }
    } else if (engine_.trace) {
        engine_.trace->error("the configuration screen's pictures or test sounds are missing");
    }

    // The order matters: reload() brings in the file's values first, so opened_ describes the
    // state that ok() later compares against.
    reload();
    opened_ = snapshot();
    if (loaded_) {
        // OK and Cancel carry no setting, so they are left out here and only get their ring area
        // restored below.
        for (const config::GroupArea& g : config::kGroups)
            if (g.group != Group::Ok && g.group != Group::Cancel) redraw(g.group);
        drawRing(code::kOk, false);
        drawRing(code::kCancel, false);
    } else {
        // Nothing to show or hear: the screen ends at once, as a Cancel
        // without a fade would.
        finished_ = true;
    }
}

ConfigScreen::~ConfigScreen() {
    // The boxes and the sounds let go before the layer and the mixer do.
    nameBox_.reset();
    // Both boxes were attached to layer_, so they are destroyed while the layer is still in the
    // list.
    sampleBox_.reset();
    for (auto& sound : tests_)
        sound.reset();
    // The layer was added only if the resources loaded and a layer list existed, hence the
    // Contains() test.
    if (engine_.layers && engine_.layers->Contains(layer_)) engine_.layers->Remove(layer_);
}

// --- resources ---

bool ConfigScreen::loadPicture(Surface& surface, std::string_view name) {
    PictureLoader loader(engine_.archives, engine_.keys, engine_.decodedPictures);
    // Alpha is kept because the marks are blended onto the page with AlphaBlit. A picture that
    // loads but is not 32 bits deep counts as a failure, and the surface is emptied so that no
    // half-usable picture stays behind.
    if (loader.LoadFromSlot(surface, kSystemSlot, name, AlphaMode::Keep) && surface.is32())
        return true;
    surface.Free();
    return false;
}

// All or nothing: the first picture or sound that fails ends the loading with false, and the
// constructor then finishes the screen.
bool ConfigScreen::loadResources() {
    if (!loadPicture(page_, "configBase.png") || !loadPicture(knob_, "knob.png") ||
        !loadPicture(check_, "checkmark.png") || !loadPicture(smallCheck_, "checkmark_small.png") ||
        !loadPicture(ring_, "circle.png"))
        return false;
    // A missing sound system counts as a failed load, just like a missing picture.
    if (!engine_.sound) return false;
    for (std::size_t i = 0; i < tests_.size(); ++i) {
        // The index ties three things together: kTestSounds[i], tests_[i] and the control code
        // kTestBGM + i that testSound() maps back. Reordering one means reordering the others.
        tests_[i] = std::make_unique<WavSound>(engine_.sound->Mixer());
        if (!engine_.sound->LoadWav(*tests_[i], kSystemSlot, kTestSounds[i])) {
            for (auto& sound : tests_)
                sound.reset();
            return false;
        }
    }
    return true;
}

// Serves both the opening of the screen and cancel(). It resets the settings object and the two
// held-back choices, but draws nothing.
void ConfigScreen::reload() {
    SystemParams* settings = engine_.settings;
    if (!settings) return;
    (void)settings->load();
    // Any mode other than 0 counts as full screen, so a stored 2 becomes choice 1. ok() reduces
    // the stored mode the same way before comparing.
    screenChoice_ = settings->screenMode() != 0 ? 1 : 0;
    fontIndex_ = fontList_.indexOf(settings->fontName());
    // A stored face that is not in the list falls back to the default face, and if that is absent
    // too, to entry 0. The settings are not touched here, but a later OK stores the fallback
    // because it differs from the stored name.
    if (fontIndex_ < 0) fontIndex_ = fontList_.indexOf(sjis::fromUtf8(kDefaultFace));
    if (fontIndex_ < 0) fontIndex_ = 0;
}

// --- drawing ---

void ConfigScreen::redraw(Group group) {
    // With failed resources there is no page to restore from, and onScreenModeChanged() can still
    // lead here.
    if (!loaded_) return;
    // Only this rectangle is restored and invalidated. A group's marks therefore have to lie
    // inside it; pixels outside would stay behind when the mark next moves or goes away.
    const Rect& r = config::groupRect(group);
    (void)page_.Copy(clean_, r, r.left, r.top);
    if (engine_.layers) engine_.layers->Invalidate(layer_, r);
    const SystemParams* s = engine_.settings;
    if (!s) return;
    switch (group) {
    case Group::Speeds:
        drawKnob(code::kSpeedUnread, s->messageSpeedTBR());
        drawKnob(code::kSpeedRead, s->messageSpeedRead());
        drawKnob(code::kSpeedAutoPlay, s->messageSpeedAutoPlay());
        break;
    case Group::Font:
        drawFontBoxes();
        break;
    case Group::PlayMode:
        // One setting drives two boxes: exactly one of them is checked, and the restored
        // background has already removed the other's mark.
        drawCheck(s->playMode() ? code::kAutoPlay : code::kSkip, true);
        break;
    case Group::ScreenMode:
        // This reads the pending choice, not the stored mode, because the mode is only switched by
        // ok().
        drawCheck(screenChoice_ ? code::kFullScreen : code::kWindow, true);
        break;
    case Group::Display:
        drawCheck(code::kScreenEffect, s->screenEffect());
        drawCheck(code::kAnimation, s->animation());
        drawCheck(code::kShadow, s->shadow());
        drawCheck(code::kSkipShowing, s->skipShowing());
        break;
    case Group::VoiceOptions:
        drawCheck(code::kBacklogVoice, s->backlogVoicePlayback());
        drawCheck(code::kStopVoiceAtNext, s->stopVoiceAtNext());
        break;
    case Group::Background:
        drawCheck(code::kProgressInBackground, s->progressInBackground());
        break;
    case Group::Sound:
        drawKnob(code::kVolumeBGM, s->volumeBGM());
        drawKnob(code::kVolumeVoice, s->volumeVoice());
        drawKnob(code::kVolumeSE, s->volumeSE());
        drawCheck(code::kMuteBGM, s->muteBGM());
        drawCheck(code::kMuteVoice, s->muteVoice());
        drawCheck(code::kMuteSE, s->muteSE());
        break;
    case Group::VoiceSwitches:
        // Relies on the voice switch codes being consecutive, as voiceCode() does.
        for (int c = code::kFirstVoiceSwitch; c <= code::kLastVoiceSwitch; ++c)
            drawCheck(c, s->voiceEnabled(voiceCode(c)));
        break;
    case Group::Ok:
    case Group::Cancel:
        break;
    }
}

void ConfigScreen::drawMark(const Surface& mark, int x, int y) {
    // Blends onto whatever is already there, so callers restore the background first; otherwise
    // soft edges would grow darker or denser with each repaint.
    page_.AlphaBlit(mark, x, y);
}

void ConfigScreen::drawKnob(int c, int value) {
    const config::Control* control = config::control(c);
    // Only x depends on the value; the height comes from the control table.
    drawMark(knob_, config::knobX(c, value), control->markY);
}

void ConfigScreen::drawCheck(int c, bool on) {
    // An unchecked box needs no drawing, since the restored background already shows it empty.
    if (!on) return;
    const config::Control* control = config::control(c);
    // The three mute switches take the small mark. The test depends on their codes being adjacent,
    // from kMuteBGM to kMuteSE.
    const bool small = c >= code::kMuteBGM && c <= code::kMuteSE;
    drawMark(small ? smallCheck_ : check_, control->markX, control->markY);
}

void ConfigScreen::drawFontBoxes() {
    if (!nameBox_ || !sampleBox_) return;
    const std::string& name = fontList_.name(fontIndex_);
    drawWhole(*nameBox_, name);
    // The sample shows the chosen face; its ruby face stays the default.
    sampleBox_->setFaces(name, font::defaultFaceName());
    drawWhole(*sampleBox_, sjis::fromUtf8(kSampleText));
}

// Works on the ring's own area, apart from redraw(), so hovering does not repaint a whole group.
// The area is always restored first, which both erases a ring and keeps repeated drawing from
// blending one ring over another.
void ConfigScreen::drawRing(int c, bool shown) {
    if (!loaded_) return;
    const config::Control* control = config::control(c);
    const Rect r = Rect{control->markX, control->markY, control->markX + ring_.width(),
                        control->markY + ring_.height()}
                       .intersect(page_.bounds());
    // The area was clipped to the page above; a ring wholly outside it has nothing to copy or
    // draw.
    if (r.empty()) return;
    (void)page_.Copy(clean_, r, r.left, r.top);
    if (engine_.layers) engine_.layers->Invalidate(layer_, r);
    if (shown) drawMark(ring_, control->markX, control->markY);
}

// --- fades ---

void ConfigScreen::setOpacity(int opacity) {
    if (loaded_ && engine_.layers) engine_.layers->SetOpacity(layer_, opacity);
}

// Each fade derives its opacity from elapsed stopwatch time, not from the number of calls, so
// extra calls, such as those from onMouse(), do not make it run faster.
void ConfigScreen::update() {
    if (finished_) return;
    GameClock* clock = engine_.clock;
    // The cap keeps the multiplication by kFadeStep from wrapping in 32 bits: 4 * 65535 is 262140,
    // whereas a very large reading could wrap round to a small opacity.
    auto ticks = [clock] {
        // Without a clock the fades are over at once.
        return clock ? std::min<std::uint32_t>(clock->stopwatch(kFadeStopwatch), 0xFFFF) : 0xFFFFu;
    };
    // The first call of each fade only resets the stopwatch and returns true, and the caller then
    // leaves. Without this, time counted before the fade would make it jump ahead.
    auto restart = [&] {
        if (!restartFade_) return false;
        restartFade_ = false;
        if (clock) clock->resetStopwatch(kFadeStopwatch);
        return true;
    };
    switch (phase_) {
    case Phase::FadingIn: {
        if (restart()) return;
        // With a step of 4, 10 ticks give 40 and 63 ticks give 252; at 64 ticks the product is 256
        // and is cut to 255, which ends the fade.
        const int opacity = static_cast<int>(std::min<std::uint32_t>(kFadeStep * ticks(), 255));
        setOpacity(opacity);
        if (opacity == 255) {
            phase_ = Phase::Shown;
            // Arms the stopwatch reset for the fade-out, however long the page stays open.
            restartFade_ = true;
        }
        return;
    }
    case Phase::Shown:
        // A right click made during the fade-in waits here until the page is fully shown.
        if (!cancelRequest_) return;
        cancel();
        // cancel() has just set the phase to FadingOut, so falling through lets the fade's
        // stopwatch restart in this same call.
        [[fallthrough]];
    case Phase::FadingOut: {
        if (restart()) return;
        const int opacity =
            255 - static_cast<int>(std::min<std::uint32_t>(kFadeStep * ticks(), 255));
        setOpacity(opacity);
        // Mirrors the fade-in: 63 ticks leave an opacity of 3, and 64 ticks reach 0 and end the
        // screen.
        if (opacity == 0) {
            finished_ = true;
            restartFade_ = true;
        }
        return;
    }
    }
}

// --- input ---

ConfigScreen::Hit ConfigScreen::hitTest(int x, int y) const {
    // Each third of the page holds its own column of groups.
    static constexpr std::array<Group, 3> kLeft{Group::Speeds, Group::Font, Group::PlayMode};
    static constexpr std::array<Group, 4> kMiddle{Group::ScreenMode, Group::Display,
                                                  Group::VoiceOptions, Group::Background};
    static constexpr std::array<Group, 4> kRight{Group::Sound, Group::VoiceSwitches, Group::Ok,
                                                 Group::Cancel};
    // The first group containing the point decides. If none of its controls is hit, the result is
    // the empty Hit, and later groups are not searched. The position is measured from the slider's
    // origin, as sliderValue() expects.
    auto inColumn = [&](auto& groups) -> Hit {
        for (Group g : groups) {
            // The screen mode cannot change while window mode is unavailable.
            if (g == Group::ScreenMode && engine_.state && engine_.state->windowedUnavailable)
                continue;
            if (!config::groupRect(g).contains(x, y)) continue;
            for (const config::Control& c : config::kControls)
                if (c.group == g && c.area.contains(x, y))
                    return {c.code, x - config::sliderOrigin(c.code)};
            return {};
        }
        return {};
    };
    // Columns are split by x alone: 276 is still left, 277 to 538 is the middle, and 539 onwards
    // is right.
    if (x < 277) return inColumn(kLeft);
    if (x < 539) return inColumn(kMiddle);
    return inColumn(kRight);
}

// Returns true on every path, so the overlay takes each pointer event, including those that hit no
// control.
bool ConfigScreen::onMouse(int x, int y, ButtonState state, MouseMotion motion) {
    if (finished_) return true;
    // During the fades pointer events change no control; they only give the fade a chance to
    // advance.
    if (phase_ != Phase::Shown) {
        update();
        return true;
    }
    // The platform does not say which buttons are held during a move: the
    // last button event stands for it, so a move never reads as a release.
    const ButtonState b = motion == MouseMotion::Move ? lastButton_ : state;
    const Hit hit = hitTest(x, y);
    const int c = hit.code;

    if (dragging_) {
        // While dragging, each event on the slider applies its position, the final release
        // included, so the value ends where the button was let go.
        if (c == dragged_) {
            perform(c, hit.position);
            if (config::isVolumeSlider(c)) {
                // A playing test sound follows the knob.
                if (WavSound* sound = testSound(c + (code::kTestBGM - code::kVolumeBGM)))
                    sound->SetVolume(config::sliderValue(c, hit.position));
            }
            // Only a real button event can end the drag here, since a move carries the last button
            // state in b.
            if (motion == MouseMotion::Button && b == ButtonState::None) {
                endDrag();
                lastButton_ = ButtonState::None;
            }
        } else {
            // Off the slider: it keeps the value it was last given.
            endDrag();
        }
        // Hover handling is skipped during a drag, so no ring appears until the drag is over.
        // After leaving the slider, lastButton_ still says held: coming back does not resume the
        // drag, but a release on the slider sets its value once.
        return true;
    }

    if (c != hovered_) {
        // The old ring is erased before the new one is drawn, so the restored background cannot
        // cut into the new ring.
        if (config::isRing(hovered_)) drawRing(hovered_, false);
        if (config::isRing(c)) drawRing(c, true);
        hovered_ = c;
    }

    // Moves stop here, because b was taken from lastButton_; only a change of button state goes
    // on.
    if (b == lastButton_) return true;
    lastButton_ = b;
    if (b != ButtonState::None) {
        pressed_ = c;
        // The press itself sets no value. The next event on the slider, even a release on the
        // spot, goes through the drag branch above and applies the position.
        if (config::isSlider(c)) {
            dragging_ = true;
            dragged_ = c;
        }
    } else if (c != code::kNone && c == pressed_) {
        // A click counts only if the release is on the control that was pressed, so a player can
        // back out by moving away before letting go.
        perform(c, hit.position);
    }
    return true;
}

void ConfigScreen::endDrag() {
    // dragged_ keeps its old code, which is harmless because it is read only while dragging_ is
    // true.
    dragging_ = false;
}

bool ConfigScreen::onRightButton() {
    // Only leaves a request; update() carries it out once the phase is Shown. During a fade-out it
    // changes nothing, as that phase does not look at it.
    cancelRequest_ = true;
    return true;
}

bool ConfigScreen::onKeyUp(int key) {
    // Unlike pointer events, keys released during a fade are reported as not handled.
    if (finished_ || phase_ != Phase::Shown) return false;
    if (key == platform::vk::Return) {
        ok();
        return true;
    }
    if (key == platform::vk::Escape) {
        cancel();
        return true;
    }
    return false;
}

WavSound* ConfigScreen::testSound(int c) {
    // Codes outside the test buttons give null, and the pointer can also be null if loading
    // failed, so callers check before using it.
    if (c < code::kTestBGM || c > code::kTestSE) return nullptr;
    return tests_[static_cast<std::size_t>(c - code::kTestBGM)].get();
}

// --- actions ---

void ConfigScreen::perform(int c, int position) {
    SystemParams* s = engine_.settings;
    if (!s) return;
    // Only the slider cases use this value; for the other controls it is a mere placeholder.
    const int value = config::isSlider(c) ? config::sliderValue(c, position) : 0;
    const int fonts = fontList_.count();
    switch (c) {
    case code::kSpeedUnread:
        s->setMessageSpeedTBR(value);
        redraw(Group::Speeds);
        break;
    case code::kSpeedRead:
        s->setMessageSpeedRead(value);
        redraw(Group::Speeds);
        break;
    case code::kSpeedAutoPlay:
        s->setMessageSpeedAutoPlay(value);
        redraw(Group::Speeds);
        break;
    case code::kPreviousFont:
        // Wraps round: with 5 faces, going back from 0 gives 4, and the next-font case goes from 4
        // to 0. With an empty list the index stays as it is.
        if (fonts > 0) fontIndex_ = fontIndex_ <= 0 ? fonts - 1 : fontIndex_ - 1;
        redraw(Group::Font);
        break;
    case code::kNextFont:
        if (fonts > 0) fontIndex_ = fontIndex_ >= fonts - 1 ? 0 : fontIndex_ + 1;
        redraw(Group::Font);
        break;
    case code::kAutoPlay:
    case code::kSkip:
        s->setPlayMode(c == code::kAutoPlay);
        redraw(Group::PlayMode);
        break;
    case code::kFullScreen:
    case code::kWindow:
        // Nothing is switched yet: the choice is only remembered and shown until ok() acts on it.
        screenChoice_ = c == code::kFullScreen ? 1 : 0;
        redraw(Group::ScreenMode);
        break;
    case code::kScreenEffect:
        // The switches flip the current setting, and redraw() then reads it back, so the mark
        // always follows the settings object.
        s->setScreenEffect(!s->screenEffect());
        redraw(Group::Display);
        break;
    case code::kAnimation:
        s->setAnimation(!s->animation());
        redraw(Group::Display);
        break;
    case code::kShadow:
        s->setShadow(!s->shadow());
        redraw(Group::Display);
        break;
    case code::kSkipShowing:
        s->setSkipShowing(!s->skipShowing());
        redraw(Group::Display);
        break;
    case code::kBacklogVoice:
        s->setBacklogVoicePlayback(!s->backlogVoicePlayback());
        redraw(Group::VoiceOptions);
        break;
    case code::kStopVoiceAtNext:
        s->setStopVoiceAtNext(!s->stopVoiceAtNext());
        redraw(Group::VoiceOptions);
        break;
    case code::kProgressInBackground:
        s->setProgressInBackground(!s->progressInBackground());
        redraw(Group::Background);
        break;
    case code::kVolumeBGM:
        s->setVolumeBGM(value);
        redraw(Group::Sound);
        break;
    case code::kVolumeVoice:
        s->setVolumeVoice(value);
        redraw(Group::Sound);
        break;
    case code::kVolumeSE:
        s->setVolumeSE(value);
        redraw(Group::Sound);
        break;
    case code::kMuteBGM:
        s->setMuteBGM(!s->muteBGM());
        redraw(Group::Sound);
        break;
    case code::kMuteVoice:
        s->setMuteVoice(!s->muteVoice());
        redraw(Group::Sound);
        break;
    case code::kMuteSE:
        s->setMuteSE(!s->muteSE());
        redraw(Group::Sound);
        break;
    case code::kTestBGM:
    case code::kTestVoice:
    case code::kTestSE: {
        // The test plays at the slider's volume whatever the mute switch says.
        const int volume = c == code::kTestBGM     ? s->volumeBGM()
                           : c == code::kTestVoice ? s->volumeVoice()
                                                   : s->volumeSE();
        // The volume comes from the settings, which a drag has already updated; if the slider
        // moves while the sound plays, onMouse() adjusts it.
        if (WavSound* sound = testSound(c)) sound->Play(WavSound::Looping::Once, volume);
        break;
    }
    case code::kOk:
        ok();
        break;
    case code::kCancel:
        cancel();
        break;
    default:
        // The voice switches are handled as a range instead of seven cases; codes matching nothing
        // are ignored.
        if (c >= code::kFirstVoiceSwitch && c <= code::kLastVoiceSwitch) {
            s->setVoiceEnabled(voiceCode(c), !s->voiceEnabled(voiceCode(c)));
            redraw(Group::VoiceSwitches);
        }
        break;
    }
}

void ConfigScreen::onScreenModeChanged(bool fullScreen) {
    screenChoice_ = fullScreen ? 1 : 0;
    // Updates the choice and its check mark only; the stored mode is left alone here.
    redraw(Group::ScreenMode);
}

void ConfigScreen::ok() {
    // Leaving the Shown phase first means that pointer and key input arriving from now on can no
    // longer trigger a second OK or a Cancel.
    startFadeOut();
    SystemParams* s = engine_.settings;
    if (s) {
        if (screenChoice_ != (s->screenMode() != 0 ? 1 : 0)) {
            // The display shows its own message when full screen is
            // impossible; the mode is stored only once it is in effect, so
            // the settings never claim a mode the screen is not in.
            const bool switched =
                engine_.displayModes && engine_.displayModes->setScreenMode(screenChoice_ == 1);
            if (switched) (void)s->setScreenMode(screenChoice_);
        }
        const std::string& face = fontList_.name(fontIndex_);
        // Runs before save(), so that a new face is part of what is written.
        if (s->fontName() != face) s->setFontName(face);
        // A failed write is only traced; the new values stay in the settings object and the screen
        // closes as usual.
        if (!s->save() && engine_.trace) engine_.trace->error("sysparams.txt could not be written");
    }
    if (engine_.trace) {
        std::vector<std::string> fields{"ok"};
        const auto now = snapshot();
        // Entries are compared by position, which works because snapshot() always lists the keys
        // in the same order. Changing the BGM volume to 40, for instance, adds "volumeBGM=40",
        // while unchanged settings are left out.
        for (std::size_t i = 0; i < now.size() && i < opened_.size(); ++i)
            if (now[i].second != opened_[i].second)
                fields.push_back(now[i].first + "=" + now[i].second);
        engine_.trace->event("config", fields);
    }
    if (engine_.scenes) {
        if (Scene* scene = engine_.scenes->current()) {
            // The scene is told last, when the settings object already holds the face and the
            // mode, and it is told even if nothing changed.
            scene->onTextSettingsChanged();
            scene->onSoundSettingsChanged();
        }
    }
}

void ConfigScreen::cancel() {
    // The page is not redrawn, so during the fade-out it still shows the choices that have just
    // been discarded.
    reload();
    startFadeOut();
    if (engine_.trace) engine_.trace->event("config", {"cancel"});
}

std::vector<std::pair<std::string, std::string>> ConfigScreen::snapshot() const {
    std::vector<std::pair<std::string, std::string>> out;
    const SystemParams* s = engine_.settings;
    // Without settings the list is empty, and ok() then finds no differences to report.
    if (!s) return out;
    auto number = [&](const char* key, int v) { out.emplace_back(key, std::to_string(v)); };
    number("messageSpeedTBR", s->messageSpeedTBR());
    number("messageSpeedRead", s->messageSpeedRead());
    number("messageSpeedAutoPlay", s->messageSpeedAutoPlay());
    // The stored face name is Shift-JIS and is converted, so that the trace text is UTF-8
    // throughout.
    out.emplace_back("fontname", sjis::toUtf8(s->fontName()));
    number("playMode", s->playMode());
    number("screenMode", s->screenMode());
    number("screenEffect", s->screenEffect());
    number("animation", s->animation());
    number("shadow", s->shadow());
    number("skipShowing", s->skipShowing());
    number("backlogVoicePlayback", s->backlogVoicePlayback());
    number("stopVoiceAtNext", s->stopVoiceAtNext());
    number("progressInBackground", s->progressInBackground());
    number("volumeBGM", s->volumeBGM());
    number("volumeVoice", s->volumeVoice());
    number("volumeSE", s->volumeSE());
    number("muteBGM", s->muteBGM());
    number("muteVoice", s->muteVoice());
    number("muteSE", s->muteSE());
    // Each speaker gets an entry of its own, keyed by the voice-owner code, after the fixed
    // settings.
    for (std::string_view voice : kVoiceOwnerCodes)
        out.emplace_back(std::string(voice), s->voiceEnabled(voice) ? "1" : "0");
    return out;
}

} // namespace quilla
