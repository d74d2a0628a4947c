#pragma once

#include "platform/GamepadMapping.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilla::platform {

// One line of a headless run's input script: "TICK verb args", for example
// "120 click 400 300", "130 key Enter", "140 wheel -120", "150 answer yes",
// "160 text \"comment\"", "200 shot title.png". Blank lines and lines
// starting with '#' are comments.
struct InputAction {
    enum class Verb {
        Move,        // move X Y
        Press,       // press X Y          (left button down)
        Release,     // release X Y        (left button up)
        Click,       // click X Y          (press and release)
        DoubleClick, // dclick X Y
        RightClick,  // rclick X Y
        MiddleClick, // mclick X Y
        Wheel,       // wheel DELTA [X Y]  (120 a notch, up positive)
        KeyDown,     // keydown NAME
        KeyUp,       // keyup NAME
        Key,         // key NAME           (down and up; NAME may be "Alt+Enter")
        Answer,      // answer yes|no|ok   (the next message box)
        Text,        // text "..."         (typed into a dialog)
        Activate,    // activate           (the window gains focus)
        Deactivate,  // deactivate
        Close,       // close              (the window's close box)
        Shot,        // shot FILE.png      (capture the composed screen)
        Advance,     // advance            (click a neutral point of the message text)
        Choose,      // choose "LABEL"     (click the choice with this label, UTF-8)
        PadDown,     // paddown BUTTON     (a game controller's button held down)
        PadUp,       // padup BUTTON       (and let go)
        Pad,         // pad BUTTON         (press and release; BUTTON: a b x y back
                     //                     start l1 r1 up down left right)
    };

    std::uint32_t tick = 0;
    Verb verb = Verb::Move;
    int x = 0;
    int y = 0;
    int delta = 0;
    int key = 0;  // virtual-key code
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    GamepadButton pad = GamepadButton::A;
    std::string text; // answer word, typed text or file name
    int line = 0;     // source line, for messages
};

// Parses a whole script. Lines that cannot be read are reported in `errors`
// ("line N: what") and skipped. Actions come out ordered by tick, lines of
// the same tick in file order.
std::vector<InputAction> parseInputScript(std::string_view text, std::vector<std::string>& errors);

// The virtual-key code of a key name ("Enter", "Esc", "A", "F1", ...), or 0.
int keyCodeFromName(std::string_view name);

} // namespace quilla::platform
