/*
 * Plays prepared or random input into a program and collects its pictures and sound, with no
 * window or sound device. On each pass beforePass checks whether the run is over, refills the
 * random actions if they are used up, hands over what is due, saves a frame if one is wanted, then
 * fires the timer and mixes one tick of sound. deliver turns an action into platform events, or
 * into a screenshot. finish has to be called after the last pass to complete the WAV file.
 */
#include "app/HeadlessRunner.h"

#include "core/Scene.h"
#include "core/SceneManager.h"
#include "media/picture/PngCodec.h"
#include "media/sound/SoundSystem.h"
#include "media/surface/Surface.h"
#include "util/Trace.h"

#include <cstdio>

namespace quilla {

using platform::InputAction;
using platform::InputEvent;

// Returning false ends the run, and on that pass the timer is not fired and no sound is mixed.
bool HeadlessRunner::beforePass(Program& program) {
    const std::uint32_t now = program.clock().now();
    // The limit itself is excluded: with until_ at 500, tick 499 still runs and tick 500 ends the
    // run.
    if (until_ != 0 && now >= until_)
        return false;
    // A batch is fetched only when the earlier actions are all used up, so scripted input comes
    // first and replacing the vector loses nothing. With 2500 events left, the batches are 1000,
    // 1000 and 500.
    if (nextAction_ == actions_.size() && monkeyLeft_ > 0) {
        constexpr std::uint64_t kBatch = 1000;
        const std::uint64_t batch = monkeyLeft_ < kBatch ? monkeyLeft_ : kBatch;
        actions_ = monkey_->next(now, static_cast<int>(batch));
        nextAction_ = 0;
        monkeyLeft_ -= batch;
        playingMonkey_ = true;
    }
    // Stops at the first action that is not yet due, so the actions must be sorted by tick.
    // Several can be due in one pass, and one whose tick has already gone by is still delivered.
    while (nextAction_ < actions_.size() && actions_[nextAction_].tick <= now) {
        if (playingMonkey_) ++monkeyDelivered_;
        deliver(actions_[nextAction_++], program);
    }
    // Only a random run ends this way; a scripted one goes on until its limit or the program's own
    // end. If the last event is handed over at tick 1200, the pass at tick 1300 returns false,
    // which leaves the program time to react to it.
    if (playingMonkey_ && monkeyLeft_ == 0 && nextAction_ == actions_.size()) {
        constexpr std::uint32_t kGraceTicks = 100;
        if (!monkeySpentAt_)
            monkeySpentAt_ = now;
        else if (now - *monkeySpentAt_ >= kGraceTicks)
            return false;
    }
    // Tick 0 counts too: with framesEvery_ at 50 the files are frame00000000.png,
    // frame00000050.png and so on.
    if (framesEvery_ != 0 && now % framesEvery_ == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%08u.png", now);
        capture(program, framesDir_ + "/" + name);
    }
    timer_.fire();
    // The virtual sound device: one tick's worth of frames per tick.
    if (SoundSystem* sound = program.sound()) {
        // Each frame takes two samples, hence twice the frame count. The mix runs even when no
        // file is wanted, as a device would keep pulling sound.
        std::int16_t samples[SoundSystem::kFramesPerTick * 2];
        sound->Mix(samples, SoundSystem::kFramesPerTick);
        if (!audioFile_.empty()) {
            if (!wav_)
                wav_ = std::make_unique<WavWriter>(audioFile_);
            wav_->Append(samples, SoundSystem::kFramesPerTick);
        }
    }
    return true;
}

bool HeadlessRunner::finish() {
    if (audioFile_.empty())
        return true;
    // A run that never mixed any sound has no writer yet, so one is made here and the requested
    // file is still attempted.
    if (!wav_)
        wav_ = std::make_unique<WavWriter>(audioFile_);
    return wav_->Finish();
}

void HeadlessRunner::deliver(const InputAction& action, Program& program) {
    auto mouse = [&](InputEvent::Type type, platform::MouseButton button) {
        InputEvent e;
        e.type = type;
        e.x = action.x;
        e.y = action.y;
        e.button = button;
        platform_.pushEvent(e);
    };
    auto key = [&](InputEvent::Type type) {
        InputEvent e;
        e.type = type;
        e.key = action.key;
        e.alt = action.alt;
        e.ctrl = action.ctrl;
        e.shift = action.shift;
        platform_.pushEvent(e);
    };
    auto simple = [&](InputEvent::Type type) {
        InputEvent e;
        e.type = type;
        platform_.pushEvent(e);
    };
    // A pad gives what the SDL platform's pads give, and nothing while the
    // settings turn pads off.
    auto pad = [&](bool pressed) {
        if (!platform_.gamepadEnabled())
            return;
        int x = 0, y = 0;
        (void)platform_.cursorPosition(x, y);
        // A pad action that maps to no event is dropped silently.
        if (auto e = platform::gamepadEvent(action.pad, pressed, x, y))
            platform_.pushEvent(*e);
    };
    using Verb = InputAction::Verb;
    using Button = platform::MouseButton;
    switch (action.verb) {
    case Verb::Move: mouse(InputEvent::Type::MouseMove, Button::Left); break;
    case Verb::Press: mouse(InputEvent::Type::ButtonDown, Button::Left); break;
    case Verb::Release: mouse(InputEvent::Type::ButtonUp, Button::Left); break;
    case Verb::Click:
        mouse(InputEvent::Type::MouseMove, Button::Left);
        mouse(InputEvent::Type::ButtonDown, Button::Left);
        mouse(InputEvent::Type::ButtonUp, Button::Left);
        break;
    // The DoubleClick event stands in for a press, so only a release follows it. Unlike Click,
    // this sends no MouseMove first.
    case Verb::DoubleClick:
        mouse(InputEvent::Type::DoubleClick, Button::Left);
        mouse(InputEvent::Type::ButtonUp, Button::Left);
        break;
    case Verb::RightClick:
        mouse(InputEvent::Type::ButtonDown, Button::Right);
        mouse(InputEvent::Type::ButtonUp, Button::Right);
        break;
    case Verb::MiddleClick:
        mouse(InputEvent::Type::ButtonDown, Button::Middle);
        mouse(InputEvent::Type::ButtonUp, Button::Middle);
        break;
    case Verb::Wheel: {
        InputEvent e;
        e.type = InputEvent::Type::Wheel;
        e.wheelDelta = action.delta;
        e.x = action.x;
        e.y = action.y;
        platform_.pushEvent(e);
        break;
    }
    case Verb::KeyDown: key(InputEvent::Type::KeyDown); break;
    case Verb::KeyUp: key(InputEvent::Type::KeyUp); break;
    case Verb::Key:
        key(InputEvent::Type::KeyDown);
        key(InputEvent::Type::KeyUp);
        break;
    case Verb::PadDown: pad(true); break;
    case Verb::PadUp: pad(false); break;
    case Verb::Pad:
        pad(true);
        pad(false);
        break;
    case Verb::Answer:
        // Any text other than exactly "yes" or "no" answers Ok, so "Yes" does as well.
        platform_.pushAnswer(action.text == "yes"  ? platform::MessageBoxAnswer::Yes
                             : action.text == "no" ? platform::MessageBoxAnswer::No
                                                   : platform::MessageBoxAnswer::Ok);
        break;
    case Verb::Text: {
        InputEvent e;
        e.type = InputEvent::Type::TextInput;
        e.text = action.text;
        platform_.pushEvent(e);
        break;
    }
    case Verb::Activate: simple(InputEvent::Type::Activated); break;
    case Verb::Deactivate: simple(InputEvent::Type::Deactivated); break;
    case Verb::Close: simple(InputEvent::Type::CloseRequested); break;
    case Verb::Shot:
        capture(program, action.text);
        break;
    case Verb::Advance:
    case Verb::Choose: {
        // The scene says where the click goes; the pointer moves there first
        // so that the choice under it is hovered as a player's would be.
        Scene* scene = program.scenes().current();
        const bool advance = action.verb == Verb::Advance;
        InputAction at = action;
        // On success the scene has written the target into the copy, leaving the scripted action
        // unchanged. Without a scene or a matching point the failure is traced and no click is
        // sent.
        if (!scene || !scene->automationPoint(advance ? "advance" : "choice", action.text, at.x, at.y)) {
            program.engine().trace->error(advance ? std::string("advance: no message text to click")
                                                  : "choose: no choice \"" + action.text + "\"");
            break;
        }
        InputAction click = at;
        click.verb = Verb::Click;
        // The recursion goes one level deep, since Click pushes its events directly.
        deliver(click, program);
        break;
    }
    }
}

// Serves both the periodic frames and the Shot action, whose callers ignore the result, so a
// failure shows only in the trace. The engine must have a trace, as it is used unchecked.
bool HeadlessRunner::capture(Program& program, const std::string& file) {
    Trace& trace = *program.engine().trace;
    Surface* screen = program.screen();
    if (!screen || !SaveAsPng(*screen, file)) {
        trace.error("shot: cannot write " + file);
        return false;
    }
    trace.event("shot", {file});
    return true;
}

} // namespace quilla
