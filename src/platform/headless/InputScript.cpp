/*
 * Turns the text of an input script into a list of actions ordered by tick. Each line is split
 * into words, a tick number and a verb are read from the first two, and the verb decides how the
 * remaining words are checked and stored. A bad line adds a numbered message to the error list and
 * is left out, while the lines after it are still read. The caller therefore gets the good actions
 * even when there are errors, and has to look at the list to know.
 */
#include "platform/headless/InputScript.h"

#include "platform/Events.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quilla::platform {

namespace {

struct NamedKey {
    std::string_view name;
    int code;
};

// Names must be in lower case here, since the lookup lowers only the name it is given. Letters,
// digits and function keys are worked out in keyCodeFromName and need no entry.
constexpr NamedKey kKeys[] = {
    {"backspace", vk::Back}, {"tab", vk::Tab},         {"enter", vk::Return},   {"return", vk::Return},
    {"shift", vk::Shift},    {"ctrl", vk::Control},    {"control", vk::Control}, {"alt", vk::Menu},
    {"esc", vk::Escape},     {"escape", vk::Escape},   {"space", vk::Space},    {"pageup", vk::Prior},
    {"pagedown", vk::Next},  {"end", vk::End},         {"home", vk::Home},      {"left", vk::Left},
    {"up", vk::Up},          {"right", vk::Right},     {"down", vk::Down},      {"delete", vk::Delete},
    {"apps", vk::Apps},      {"menu", vk::Apps},
};

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can
    // be.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Succeeds only when the whole word is a number that fits: "12x" and an empty word fail. `out` may
// have been written even then ("12x" leaves 12), so the result has to be checked first.
bool toInt(std::string_view s, int& out) {
    // std::from_chars takes a minus sign but no plus sign.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// Splits at blanks; a double-quoted word keeps its blanks (\" and \\ escape).
bool splitWords(std::string_view line, std::vector<std::string>& words) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        // A quote counts only at the start of a word: ab"c d" gives the two words ab"c and d". The
        // closing quote ends the word even without a blank after it, and "" gives an empty word.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed)
                return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

// Reads "Ctrl+Shift+Alt+M" style names into the action.
bool parseKeyChord(std::string_view chord, InputAction& action) {
    while (true) {
        auto plus = chord.find('+');
        // A plus sign at the very end is not a separator, so "ctrl+" goes to the key lookup whole
        // and fails there. "Ctrl+Shift+M" sets two flags and leaves "M" as the key; "ctrl" alone
        // is the key itself and sets no flag.
        if (plus == std::string_view::npos || plus + 1 >= chord.size())
            break;
        std::string mod = lower(chord.substr(0, plus));
        if (mod == "ctrl" || mod == "control")
            action.ctrl = true;
        else if (mod == "shift")
            action.shift = true;
        else if (mod == "alt")
            action.alt = true;
        else
            return false;
        chord.remove_prefix(plus + 1);
    }
    action.key = keyCodeFromName(chord);
    return action.key != 0;
}

} // namespace

int keyCodeFromName(std::string_view name) {
    // Single characters come first, so "f" is the letter and not the start of a function key name.
    // A digit's code is its character code.
    if (name.size() == 1) {
        char c = name[0];
        if (std::isalpha(static_cast<unsigned char>(c)))
            return vk::letter(c);
        if (c >= '0' && c <= '9')
            return c;
    }
    std::string key = lower(name);
    // "f5" gives vk::F1 + 4. A number outside 1 to 12 falls through to the table, finds nothing
    // there and ends as 0, the value for an unknown name.
    if (key.size() >= 2 && key[0] == 'f') {
        int n = 0;
        if (toInt(std::string_view(key).substr(1), n) && n >= 1 && n <= 12)
            return vk::F1 + n - 1;
    }
    for (const auto& k : kKeys)
        if (k.name == key)
            return k.code;
    return 0;
}

std::vector<InputAction> parseInputScript(std::string_view text, std::vector<std::string>& errors) {
    using Verb = InputAction::Verb;
    struct VerbSpec {
        std::string_view name;
        Verb verb;
        int points; // how many X Y pairs it takes (0 or 1)
    };
    static constexpr VerbSpec kVerbs[] = {
        {"move", Verb::Move, 1},         {"press", Verb::Press, 1},
        {"release", Verb::Release, 1},   {"click", Verb::Click, 1},
        {"dclick", Verb::DoubleClick, 1}, {"rclick", Verb::RightClick, 1},
        {"mclick", Verb::MiddleClick, 1}, {"wheel", Verb::Wheel, 0},
        {"keydown", Verb::KeyDown, 0},   {"keyup", Verb::KeyUp, 0},
        {"key", Verb::Key, 0},           {"answer", Verb::Answer, 0},
        {"text", Verb::Text, 0},         {"activate", Verb::Activate, 0},
        {"deactivate", Verb::Deactivate, 0}, {"close", Verb::Close, 0},
        {"shot", Verb::Shot, 0},         {"advance", Verb::Advance, 0},
        {"choose", Verb::Choose, 0},     {"pad", Verb::Pad, 0},
        {"paddown", Verb::PadDown, 0},   {"padup", Verb::PadUp, 0},
    };

    std::vector<InputAction> actions;
    int lineNo = 0;
    std::size_t start = 0;
    // With `<=` a text that ends in a newline gets one more, empty line, which is skipped below;
    // `start` then passes the size and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        auto fail = [&](const std::string& why) { errors.push_back("line " + std::to_string(lineNo) + ": " + why); };

        std::vector<std::string> words;
        if (!splitWords(line, words)) {
            fail("unterminated quoted text");
            continue;
        }
        // A quoted empty first word is not out of bounds here: index 0 of an empty std::string is
        // its terminating null. Such a line then fails as a tick number.
        if (words.empty() || words[0][0] == '#')
            continue;
        InputAction action;
        action.line = lineNo;
        int tick = 0;
        if (!toInt(words[0], tick) || tick < 0) {
            fail("expected a tick number, found \"" + words[0] + "\"");
            continue;
        }
        action.tick = static_cast<std::uint32_t>(tick);
        if (words.size() < 2) {
            fail("missing verb");
            continue;
        }
        std::string verbName = lower(words[1]);
        const VerbSpec* spec = nullptr;
        for (const auto& v : kVerbs)
            if (v.name == verbName)
                spec = &v;
        if (!spec) {
            fail("unknown verb \"" + words[1] + "\"");
            continue;
        }
        action.verb = spec->verb;
        // Cannot wrap below zero, as lines with fewer than two words have been turned away above.
        const std::size_t args = words.size() - 2;
        auto arg = [&](std::size_t i) -> const std::string& { return words[2 + i]; };
        bool ok = true;
        if (spec->points == 1) {
            // The count is tested first because `arg` does no bounds check; the cases below keep
            // the same order.
            ok = args == 2 && toInt(arg(0), action.x) && toInt(arg(1), action.y);
            if (!ok)
                fail(verbName + " takes X Y");
        } else {
            switch (spec->verb) {
            case Verb::Wheel:
                // Either the delta alone or the delta with both coordinates: "10 wheel -1 300 200"
                // is accepted, "10 wheel -1 300" is not. Without coordinates x and y keep their
                // initial values.
                ok = (args == 1 || args == 3) && toInt(arg(0), action.delta) &&
                     (args == 1 || (toInt(arg(1), action.x) && toInt(arg(2), action.y)));
                if (!ok)
                    fail("wheel takes DELTA [X Y]");
                break;
            case Verb::KeyDown:
            case Verb::KeyUp:
            case Verb::Key:
                ok = args == 1 && parseKeyChord(arg(0), action);
                if (!ok)
                    fail("unknown key \"" + (args ? arg(0) : std::string()) + "\"");
                break;
            case Verb::Pad:
            case Verb::PadDown:
            case Verb::PadUp:
                ok = args == 1 && gamepadButtonFromName(arg(0), action.pad);
                if (!ok)
                    fail("unknown pad button \"" + (args ? arg(0) : std::string()) + "\"");
                break;
            case Verb::Answer:
                // A wrong number of words becomes an empty text, which the next test refuses along
                // with unknown answers.
                action.text = args == 1 ? lower(arg(0)) : "";
                ok = action.text == "yes" || action.text == "no" || action.text == "ok";
                if (!ok)
                    fail("answer takes yes, no or ok");
                break;
            case Verb::Text:
            case Verb::Shot:
            case Verb::Choose:
                ok = args == 1;
                if (ok)
                    action.text = arg(0);
                else
                    fail(verbName + " takes one argument");
                break;
            // Activate, Deactivate, Close and Advance end up here. A new verb with 0 points does
            // too, and so refuses arguments until it gets a case of its own.
            default:
                ok = args == 0;
                if (!ok)
                    fail(verbName + " takes no arguments");
                break;
            }
        }
        if (ok)
            actions.push_back(std::move(action));
    }
    // Lines may stand in any order in the script. The sort has to be stable so that actions of one
    // tick, such as a press and its release, keep the order they were written in.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const InputAction& a, const InputAction& b) { return a.tick < b.tick; });
    return actions;
}

} // namespace quilla::platform
