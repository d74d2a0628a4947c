#include "platform/headless/MonkeyInput.h"

#include <iterator>
#include <string>

namespace quilla::platform {

namespace {

// Keys by their names in input scripts; the accelerators open the save,
// load and configuration screens, switch auto and skip, hide the panel and
// quick save; Alt+Enter switches the screen mode; R in the backlog asks to
// go back.
constexpr const char* kKeys[] = {
    "Enter", "Esc",   "Space", "Up",    "Down",  "Left",  "Right",     "PageUp",
    "PageDown", "Backspace", "Ctrl", "Tab", "Home",  "End",   "Delete", "Y",
    "N",     "A",     "Apps",  "Alt+A", "Alt+K", "Alt+H", "Alt+S",     "Alt+L",
    "Alt+Q", "Alt+C", "Alt+Enter", "F1", "F12", "R",
};

} // namespace

std::vector<InputAction> MonkeyInput::next(std::uint32_t afterTick, int count) {
    auto below = [this](int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); };
    std::string script;
    std::uint32_t tick = afterTick;
    for (int i = 0; i < count; ++i) {
        tick += 1 + static_cast<std::uint32_t>(below(10));
        // Mostly inside the 800x600 screen, sometimes just outside it.
        const std::string at = std::to_string(below(840) - 20) + " " + std::to_string(below(640) - 20);
        const int roll = below(100);
        std::string line = std::to_string(tick) + " ";
        if (roll < 30) line += "click " + at;
        else if (roll < 35) line += "dclick " + at;
        else if (roll < 43) line += "rclick " + at;
        else if (roll < 45) line += "mclick " + at;
        else if (roll < 51) line += std::string("wheel ") + (below(2) ? "120 " : "-120 ") + at;
        else if (roll < 61) line += "move " + at;
        else if (roll < 94) line += std::string("key ") + kKeys[below(static_cast<int>(std::size(kKeys)))];
        else if (roll < 97) line += below(4) ? "answer no" : "answer yes";
        else if (roll < 98) line += "text \"monkey " + std::to_string(below(1000)) + "\"";
        else if (roll < 99) line += "deactivate";
        else line += "activate";
        script += line + "\n";
    }
    std::vector<std::string> errors;
    return parseInputScript(script, errors);
}

} // namespace quilla::platform
