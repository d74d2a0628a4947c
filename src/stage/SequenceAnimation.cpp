/*
 * Turns a frame script into a list of commands and plays that list against the tick counter.
 * addScript() appends commands and asks for a restart; start() also clears the wait and makes the
 * first step at once. After that update() counts down the current wait and, once it has run out,
 * walks on to the next command that shows, hides or stops. restTicks() reads the same wait, so the
 * caller can sleep until the next step is due.
 */
#include "stage/SequenceAnimation.h"

#include "util/Numbers.h"

namespace quilla {

namespace {

SequenceAnimation::Command parseCommand(std::string_view text) {
    using Type = SequenceAnimation::Type;
    SequenceAnimation::Command c;
    c.text = std::string(text);
    if (!text.empty() && text.front() == '@') {
        c.type = Type::Label;
        return c;
    }
    if (text == "~") {
        c.type = Type::Loop;
        c.text.assign(1, '@'); // the label a loop returns to
        return c;
    }
    // The last colon splits off the ticks, so a frame name may hold colons itself: "a:b:5" shows
    // frame "a:b" for 5 ticks.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return c; // no-op
    const std::string_view what = text.substr(0, colon);
    c.ticks = asciiToIntClamped(text.substr(colon + 1));
    if (what == "*") {
        c.type = Type::Hide;
        c.text.clear();
        return c;
    }
    c.type = Type::Show;
    c.text = std::string(what);
    // "eye(10,20):5" becomes ShowAt with text "eye", x 10, y 20 and ticks 5. If the comma or the
    // closing bracket is missing, the command stays a Show whose frame name is the whole text.
    const auto open = what.find('(');
    if (open != std::string_view::npos) {
        const auto comma = what.find(',', open + 1);
        const auto close = comma == std::string_view::npos ? comma : what.find(')', comma + 1);
        if (comma != std::string_view::npos && close != std::string_view::npos) {
            c.type = Type::ShowAt;
            c.text = std::string(what.substr(0, open));
            c.x = asciiToIntClamped(what.substr(open + 1, comma - open - 1));
            c.y = asciiToIntClamped(what.substr(comma + 1, close - comma - 1));
        }
    }
    return c;
}

} // namespace

std::vector<SequenceAnimation::Command> SequenceAnimation::parseScript(std::string_view script) {
    std::vector<Command> commands;
    while (!script.empty()) {
        const auto semicolon = script.find(';');
        const std::string_view piece = script.substr(0, semicolon);
        // Empty pieces are dropped, so doubled or trailing semicolons add no commands.
        if (!piece.empty()) commands.push_back(parseCommand(piece));
        if (semicolon == std::string_view::npos) break;
        script.remove_prefix(semicolon + 1);
    }
    return commands;
}

void SequenceAnimation::addFrame(std::string_view kind, AnimationFrame* frame) {
    // The map stores the bare pointer, so the frame must outlive its use here. A null leaves an
    // earlier frame of that name in place.
    if (frame) frames_[std::string(kind)] = frame;
}

void SequenceAnimation::addScript(std::string_view script) {
    auto added = parseScript(script);
    commands_.insert(commands_.end(), added.begin(), added.end());
    running_ = true;
    restart_ = true;
}

void SequenceAnimation::start(std::uint32_t now) {
    // Starting again (a composition starts its animations once more after
    // building) begins from the first command instead of skipping one.
    markStarted();
    restart_ = true;
    lastTick_ = now;
    wait_ = 0;
    update(now);
}

void SequenceAnimation::update(std::uint32_t tick) {
    if (!running_) return;
    if (restart_) {
        current_ = 0;
        restart_ = false;
    }
    // The unsigned subtraction still gives the right distance when the tick counter wraps around.
    const int elapsed = static_cast<int>(tick - lastTick_);
    lastTick_ = tick;
    if (wait_ > elapsed) {
        wait_ -= elapsed;
        return;
    }
    // Lateness is not carried over: with 5 ticks to wait and 7 elapsed, the next command still
    // gets its full time.
    wait_ = 0;
    // One walk through the list at most, so that a loop without a frame to
    // wait on cannot hold the pass.
    for (std::size_t walked = 0; walked <= commands_.size(); ++walked) {
        if (current_ >= commands_.size()) {
            running_ = false;
            return;
        }
        const Command& c = commands_[current_++];
        switch (c.type) {
        case Type::Label:
            continue;
        case Type::Show:
        case Type::ShowAt: {
            auto it = frames_.find(c.text);
            if (it != frames_.end()) {
                if (c.type == Type::ShowAt) {
                    it->second->x = c.x;
                    it->second->y = c.y;
                }
                showFrame(it->second);
            } else {
                hide();
            }
            wait_ = c.ticks;
            return;
        }
        case Type::Hide:
            hide();
            wait_ = c.ticks;
            return;
        case Type::Loop: {
            std::size_t i = 0;
            while (i < commands_.size() &&
                   !(commands_[i].type == Type::Label && commands_[i].text == "@"))
                ++i;
            // Without a label "@" the loop is passed over, since current_ already points behind
            // it, and the next update goes on from there.
            if (i == commands_.size()) return;
            current_ = i;
            continue;
        }
        case Type::NoOp:
            return;
        }
    }
}

RestTicks SequenceAnimation::restTicks(std::uint32_t now) const {
    if (!running_) return kRestUntilInput;
    if (restart_) return 1;
    // With a wait of 10 and 4 ticks gone this gives 6; an overdue step gives 1.
    const int left = wait_ - static_cast<int>(now - lastTick_);
    return left > 1 ? static_cast<RestTicks>(left) : 1;
}

} // namespace quilla
