/*
 * Moves a character's lips between closed, half and open by comparing each voice level with the
 * one before. drive picks the next state, and setState shows its frame, or none if that state has
 * no frame.
 */
#include "stage/MouthAnimation.h"

namespace quilla {

const std::array<std::string, 3>& MouthAnimation::stateNames() {
    static const std::array<std::string, 3> names = {
        "\x95\xC2\x82\xB6\x8C\xFB", // closed
        "\x92\x86\x8C\xFB",         // half
        "\x8A\x4A\x82\xAB\x8C\xFB", // open
    };
    return names;
}

void MouthAnimation::addFrame(std::string_view kind, AnimationFrame* frame) {
    if (frame) frames_[std::string(kind)] = frame;
}

void MouthAnimation::start(std::uint32_t) {
    markStarted();
    setState(Closed);
}

void MouthAnimation::setState(int state) {
    state_ = state;
    auto it = frames_.find(stateNames()[static_cast<std::size_t>(state)]);
    showFrame(it == frames_.end() ? nullptr : it->second);
}

void MouthAnimation::close() {
    previousLevel_ = 0;
    if (state_ != Closed) setState(Closed);
}

void MouthAnimation::drive(const VoiceLevel& voice) {
    if (voice.active) {
        if (voice.sample == lastSample_) return;
        lastSample_ = voice.sample;
    }
    int next;
    // Rising levels open the mouth by way of half, falling ones bring it back: from closed, levels
    // 900, 1000, 950, 400 give half, open, half, closed. From half, a drop below half the previous
    // level closes it at once, as with 2000 then 900.
    if (voice.active && voice.level >= kSpeakingLevel) {
        if (voice.level > previousLevel_)
            next = state_ != Closed ? Open : Half;
        else if (state_ == Half && voice.level < previousLevel_ / 2)
            next = Closed;
        else
            next = Half;
    } else {
        next = state_ == Open ? Half : Closed;
    }
    previousLevel_ = voice.level;
    if (next != state_) setState(next);
}

} // namespace quilla
