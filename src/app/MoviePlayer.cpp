#include "app/MoviePlayer.h"

#include "app/WindowCommands.h"
#include "core/AppState.h"
#include "core/Engine.h"
#include "core/GameClock.h"
#include "core/SystemParams.h"
#include "media/archive/ArchiveSlots.h"
#include "media/display/DisplayDevice.h"
#include "media/layer/LayerList.h"
#include "media/movie/FrameScaler.h"
#include "media/movie/MoviePlayback.h"
#include "media/sound/SoundSystem.h"
#include "media/sound/VolumeTable.h"
#include "script/VariableStore.h"
#include "text/NoticeStrip.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace quilla {

namespace vk = platform::vk;
using platform::InputEvent;

namespace {
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Name of the game variable that is set to "1" when a movie is interrupted and erased when the
// next one starts playing.
constexpr const char* kInterrupted = "movieInterrupted";
} // namespace

MoviePlayer::MoviePlayer(Engine& engine)
    : engine_(engine), scaler_(std::make_unique<FrameScaler>()) {}

MoviePlayer::~MoviePlayer() {
    release();
}

// One clock tick is 10 ms, so tick 150 gives 1500. The cast comes before the multiplication so
// that a large tick count cannot overflow a narrower type.
std::int64_t MoviePlayer::nowMs() const {
    return engine_.clock ? static_cast<std::int64_t>(engine_.clock->now()) * 10 : 0;
}

bool MoviePlayer::play(const MovieRequest& request) {
    release();
    request_ = request;
    const std::string name = sjis::toUtf8(request.name);
    if (engine_.trace) engine_.trace->event("movie", {"start", name});
    auto refuse = [&](const std::string& why) {
        if (engine_.trace) engine_.trace->error("movie " + name + ": " + why);
        finish(Outcome::Failed);
        return false;
    };
    const auto kind = movieKindOf(request.name);
    if (!kind) return refuse("not a movie file name");
    // A picture of absurd size is no picture to draw; 0 or less draws none.
    if (request.width > MovieDecoder::kMaxDimension || request.height > MovieDecoder::kMaxDimension)
        return refuse("absurd picture size");
    if (!engine_.archives) return refuse("no movie archive");
    ResourceSource& slot = engine_.archives->slot(ArchiveSlot::Movies);
    if (!slot.OpenEntry(request.name)) return refuse("not in the movie archive");
    source_ = &slot;

    // The sound paces the pictures only when a mixer is really pulling it.
    SoundSystem* sound = engine_.sound;
    const bool mixing = sound && sound->HasDevice();
    playback_ = std::make_unique<MoviePlayback>();
    if (!playback_->open(slot, *kind,
                         mixing ? MoviePlayback::Clock::Sound : MoviePlayback::Clock::Game))
        return refuse(playback_->error());

    const SystemParams* settings = engine_.settings;
    const bool muted = settings && settings->muteBGM();
    const int volume = settings ? settings->volumeBGM() : 100;
    if (MovieAudio* audio = playback_->audio()) {
        audio->SetVolume(muted ? volume::kSilence : volume::centibels(volume));
        audioAdded_ = sound->Mixer().Add(audio);
    }

    // Where the picture goes: -1 centres it; full screen's offsets are the
    // display's letterbox. A place past the screen's right or bottom edge
    // shows nothing however far it is, so it is taken as the edge itself
    // (the script's number may be anything up to the int range's end).
    const int width = std::max(request.width, 0), height = std::max(request.height, 0);
    const int x = request.x < 0 ? (kScreenWidth - width) / 2 : std::min(request.x, kScreenWidth);
    const int y = request.y < 0 ? (kScreenHeight - height) / 2 : std::min(request.y, kScreenHeight);
    area_ = {x, y, x + width, y + height};
    visible_ = area_.intersect({0, 0, kScreenWidth, kScreenHeight});
    // The screen is composed again from here on: a stage transition still
    // drawing it ends first.
    if (engine_.display && engine_.display->transitionRunning())
        engine_.display->finishTransition();
    // Black until the first picture: an opaque layer of the part on screen.
    if (engine_.layers && !visible_.empty()) {
        auto surface = std::make_unique<Surface>();
        if (surface->Create(visible_.width(), visible_.height(), 32)) {
            surface->FillRect({0, 0, visible_.width(), visible_.height()}, 0, 255);
            layer_ = std::make_unique<Layer>();
            layer_->setOwnedSurface(std::move(surface));
            LayerList& layers = *engine_.layers;
            if (layers.Add(*layer_)) {
                layers.SetZ(*layer_, kZ);
                layers.SetSourceRect(*layer_);
                layers.SetBlend(*layer_, false);
                layers.SetPosition(*layer_, visible_.left, visible_.top, Force::Yes);
                layers.SetShown(*layer_, true);
            }
        }
    }

    // `.movie2`'s own sound track, from the music archive, once.
    if (!request.soundName.empty() && sound)
        soundPlace_ = sound->Play(static_cast<int>(ArchiveSlot::Music), request.soundName,
                                  request.rate, request.channels, SoundSystem::Looping::Once,
                                  muted ? 0 : volume, 0, nullptr);

    skippable_ = request.skippable;
    freshKey_ = false;
    if (engine_.state) engine_.state->moviePlaying = true;
    // "cursorControl" asks for the pointer to stay off the picture.
    hideCursor_ = settings && settings->cursorControl();
    showCursor(!hideCursor_);
    if (engine_.gameVariables) engine_.gameVariables->Erase(kInterrupted, Notify::Yes);
    // The first picture is due at once.
    pass();
    return true;
}

void MoviePlayer::showCursor(bool shown) {
    if (!engine_.platform || shown == !cursorHidden_) return;
    engine_.platform->setCursorVisible(shown);
    cursorHidden_ = !shown;
}

void MoviePlayer::pass(bool boxOpen) {
    if (!playback_) return;
    showCursor(!hideCursor_ || boxOpen);
    if (const AVFrame* frame = playback_->advance(nowMs())) show(*frame);
    switch (playback_->state()) {
    case MoviePlayback::State::Playing:
        break;
    case MoviePlayback::State::Ended:
        finish(Outcome::Played);
        break;
    case MoviePlayback::State::Failed:
        if (engine_.trace)
            engine_.trace->error("movie " + sjis::toUtf8(request_.name) + ": " +
                                 playback_->error());
        finish(Outcome::Failed);
        break;
    }
}

void MoviePlayer::show(const AVFrame& frame) {
    Surface* surface = layer_ ? layer_->ownedSurface() : nullptr;
    if (!surface || !engine_.layers) return;
    const int width = area_.width(), height = area_.height();
    if (visible_ == area_) {
        // Wholly on screen: converted straight into the layer's pixels.
        if (!scaler_->convert(frame, reinterpret_cast<std::uint32_t*>(surface->data()),
                              surface->pitch(), width, height))
            return;
    } else {
        if ((scratch_.width() != width || scratch_.height() != height) &&
            !scratch_.Create(width, height, 32))
            return;
        if (!scaler_->convert(frame, reinterpret_cast<std::uint32_t*>(scratch_.data()),
                              scratch_.pitch(), width, height))
            return;
        for (int row = visible_.top; row < visible_.bottom; ++row)
            std::copy_n(scratch_.row32(row - area_.top) + (visible_.left - area_.left),
                        visible_.width(), surface->row32(row - visible_.top));
    }
    // The main loop's render presents it, with whatever lies over it.
    engine_.layers->Invalidate(*layer_);
}

// Keys the window keeps for itself during a movie: they do their command
// (or nothing) and neither count as a fresh key nor skip.
bool MoviePlayer::windowKey(const InputEvent& event) {
    return event.alt || event.key == vk::Menu || event.key == vk::F12 ||
           acceleratorCommand(event.key, event.alt, event.ctrl, event.shift) != 0;
}

bool MoviePlayer::handleEvent(const InputEvent& event) {
    if (!playback_) return false;
    switch (event.type) {
    case InputEvent::Type::KeyDown:
        // Alt+F4 still asks to close the program, F12 takes a screenshot.
        if (windowKey(event)) return false;
        // A key pressed during the movie, not one held from before it.
        if (!event.repeat) freshKey_ = true;
        return true;
    case InputEvent::Type::KeyUp:
        if (event.key == vk::Back) {
            // Backspace ends any movie, and then hides the window as usual.
            interrupt();
            return false;
        }
        if (windowKey(event)) return false;
        if (!freshKey_) return event.key == vk::Apps; // no context menu over a movie
        if (skippable_) interrupt();
        return true;
    case InputEvent::Type::ButtonUp:
        if (skippable_ && event.button != platform::MouseButton::Middle) interrupt();
        return true;
    case InputEvent::Type::MouseMove:
    case InputEvent::Type::ButtonDown:
    case InputEvent::Type::DoubleClick:
    case InputEvent::Type::Wheel:
    case InputEvent::Type::TextInput:
        // The pointer and the keyboard are the movie's while it plays.
        return true;
    default:
        return false;
    }
}

void MoviePlayer::interrupt() {
    if (!playback_) return;
    finish(Outcome::Interrupted);
}

void MoviePlayer::stop() {
    if (!playback_) return;
    finish(Outcome::Stopped);
}

void MoviePlayer::release() {
    if (engine_.state) engine_.state->moviePlaying = false;
    showCursor(true);
    hideCursor_ = false;
    if (layer_ && engine_.layers) engine_.layers->Remove(*layer_);
    layer_.reset();
    if (playback_ && playback_->audio() && audioAdded_ && engine_.sound)
        engine_.sound->Mixer().Remove(playback_->audio());
    audioAdded_ = false;
    playback_.reset();
    if (source_) source_->CloseEntry();
    source_ = nullptr;
    if (soundPlace_ >= 0 && engine_.sound) {
        engine_.sound->Stop(soundPlace_, SoundSystem::Notice::Silent);
        engine_.sound->Reap();
    }
    soundPlace_ = -1;
}

void MoviePlayer::finish(Outcome outcome) {
    if (outcome == Outcome::Interrupted && engine_.gameVariables)
        engine_.gameVariables->Set(kInterrupted, "1", Notify::Yes);
    release();
    if (engine_.trace)
        engine_.trace->event("movie", {"end", sjis::toUtf8(request_.name),
                                       outcome == Outcome::Played        ? "played"
                                       : outcome == Outcome::Interrupted ? "interrupted"
                                       : outcome == Outcome::Stopped     ? "stopped"
                                                                         : "failed"});
    // The game comes back at once: notices gone, the whole screen again
    // (unless the window is closing).
    if (outcome == Outcome::Stopped) return;
    if (engine_.notices) engine_.notices->RemoveAll();
    if (engine_.display) engine_.display->render(true, true);
}

} // namespace quilla
