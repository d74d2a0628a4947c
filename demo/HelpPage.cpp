// The demo's help: one HTML page beside the archives (help/index.html) that
// F1 opens in the desktop's browser, since the demo has no compiled help
// file. It says what the README's "Playing" section says, for players.
#include "demo/DemoGame.h"

#include "util/AtomicFile.h"

#include <string_view>
#include <system_error>

namespace quilla::demo {

namespace {

// Holds a complete HTML page as a compile-time constant and writes it to disk below a directory
// the caller chooses. The text passes from the constant to the file unchanged: no value is filled
// in at run time, so a key, menu or limit that changes elsewhere in the demo has to be edited here
// by hand. The style sheet sits inside the page, which therefore needs no second file next to it.
// The writing function keeps no state of its own and reports failure twice, through its result and
// through a message added to the caller's list.
constexpr std::string_view kHelpPage = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Quilla demo: how to play</title>
<style>
body { font-family: sans-serif; max-width: 48em; margin: 2em auto; padding: 0 1em;
       line-height: 1.5; color: #222; background: #fbfaf7; }
h1, h2 { color: #2c3e6b; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
th, td { border: 1px solid #c8c8d0; padding: 0.25em 0.7em; text-align: left; vertical-align: top; }
th { background: #e8ebf3; }
kbd { font-family: monospace; background: #eee; border: 1px solid #bbb; border-radius: 3px;
      padding: 0 0.3em; }
</style>
</head>
<body>
<h1>How to play</h1>
<p>Read the story, make your choices, and see where each of the four routes leads.
The game waits at every line until you move it on.</p>

<h2>The mouse</h2>
<table>
<tr><th>Left click</th><td>advance the text; press buttons; pick a choice</td></tr>
<tr><th>Wheel away from you</th><td>read earlier lines again (the backlog)</td></tr>
<tr><th>Middle button</th><td>hide or show the message window</td></tr>
<tr><th>Right click</th><td>show a hidden message window, stop auto play or skipping,
  and otherwise open the program's menu (save, load, configuration, screen mode, help, exit)</td></tr>
<tr><th>Bottom-right corner</th><td>while the game waits, the pointer there opens the game menu:
  auto play, quick save, configuration, load and save</td></tr>
</table>

<h2>The keys</h2>
<table>
<tr><th><kbd>Enter</kbd></th><td>advance the text; stop auto play or skipping</td></tr>
<tr><th><kbd>Ctrl</kbd> held</th><td>skip through the text</td></tr>
<tr><th><kbd>Space</kbd></th><td>hide or show the message window</td></tr>
<tr><th><kbd>Up</kbd>, <kbd>Page Up</kbd></th><td>open the backlog</td></tr>
<tr><th><kbd>R</kbd> in the backlog</th><td>go back to the moment of the line shown (asks first)</td></tr>
<tr><th><kbd>Alt</kbd>+<kbd>A</kbd>, <kbd>Alt</kbd>+<kbd>K</kbd></th><td>auto play, skip</td></tr>
<tr><th><kbd>Alt</kbd>+<kbd>S</kbd>, <kbd>Alt</kbd>+<kbd>L</kbd>, <kbd>Alt</kbd>+<kbd>Q</kbd></th>
  <td>save, load, quick save</td></tr>
<tr><th><kbd>Alt</kbd>+<kbd>C</kbd></th><td>configuration</td></tr>
<tr><th><kbd>Alt</kbd>+<kbd>H</kbd></th><td>hide the message window</td></tr>
<tr><th><kbd>Alt</kbd>+<kbd>Enter</kbd></th><td>window or full screen</td></tr>
<tr><th><kbd>Backspace</kbd></th><td>minimise and silence the game</td></tr>
<tr><th><kbd>Ctrl</kbd>+<kbd>Shift</kbd>+<kbd>Alt</kbd>+<kbd>M</kbd></th><td>back to the title (asks first)</td></tr>
<tr><th><kbd>F1</kbd></th><td>this page</td></tr>
<tr><th><kbd>F9</kbd></th><td>load the newest quick save (asks first)</td></tr>
<tr><th><kbd>F12</kbd></th><td>a screenshot into the <code>save/screenshots</code> folder</td></tr>
<tr><th><kbd>V</kbd></th><td>read the game aloud, or stop (through speech-dispatcher)</td></tr>
<tr><th><kbd>Alt</kbd>+<kbd>F4</kbd></th><td>exit (asks first)</td></tr>
</table>
<p>While auto play or skipping is on, a small AUTO or SKIP badge shows in the top-left corner.</p>
<p>In a question box, <kbd>Enter</kbd> takes the highlighted button, <kbd>Left</kbd>,
<kbd>Right</kbd> and <kbd>Tab</kbd> move between buttons, <kbd>Y</kbd> and <kbd>N</kbd>
answer Yes and No, and <kbd>Esc</kbd> answers No.</p>
<p>A game controller works too: A advances, B goes back (as <kbd>Esc</kbd>), the D-pad moves
between buttons and choices, Y opens the backlog, R1 held skips, X hides the message window,
Back starts auto play and Start opens the program's menu.</p>

<h2>The menus</h2>
<table>
<tr><th>Title</th><td>New Game, Load, System (the configuration screen), Memories (the extras,
  once a route is finished) and Exit; the arrow keys and <kbd>Enter</kbd> work as the mouse does</td></tr>
<tr><th>Save and load</th><td>ten pages of slots with a picture of the moment; a comment can be
  typed for each save; saving over a slot asks first</td></tr>
<tr><th>Configuration</th><td>text speeds, font, auto play, screen mode, volumes and the voices of each
  character; every change shows at once, OK keeps it and Cancel (or <kbd>Esc</kbd>) takes it back</td></tr>
<tr><th>Backlog</th><td>earlier lines with their pictures and music; the wheel and <kbd>Up</kbd>,
  <kbd>Down</kbd>, <kbd>Home</kbd> and <kbd>End</kbd> move through them; click a line or press
  <kbd>Enter</kbd> to hear its voice again; <kbd>Esc</kbd>, or reading on past the newest line,
  closes it</td></tr>
</table>

<h2>The extras</h2>
<p>Finish a route and "Memories" opens on the title. Its tiles lead to the music room and to each
route's menu; the bottom-right corner (or <kbd>Esc</kbd>) goes back to the title.</p>
<table>
<tr><th>Gallery</th><td>every event picture you have seen, twelve to a page; click one to see it full
  screen, click again for its next variant; the arrow keys and the wheel move over a picture larger
  than the screen; <kbd>Esc</kbd> goes back to the page</td></tr>
<tr><th>Event replay</th><td>the scenes you have unlocked; click one to watch it again, and the list
  comes back when it ends</td></tr>
<tr><th>Music room</th><td>click a track (or move with <kbd>Up</kbd> and <kbd>Down</kbd>) and press Play
  or <kbd>Enter</kbd>; a double click plays at once; Prev and Next change the track, Stop stops it, and
  a track that ends is followed by the next one</td></tr>
</table>
<p>On every extras screen <kbd>Esc</kbd> does what its own back or exit button does.</p>
</body>
</html>
)HTML";

} // namespace

// Works in two steps, folder first and page second, because the page can't be created in a folder
// that doesn't exist. `errors` is only appended to, never cleared, so one list can collect
// messages from several writers; on success it is left as it was. With `directory` set to "out",
// the page ends up at out/help/index.html.
bool writeHelpPage(const std::filesystem::path& directory, std::vector<std::string>& errors) {
    // Passing this object selects the overload of create_directories that reports a file system
    // failure here instead of throwing, so such a failure can become a message in `errors`.
    std::error_code error;
    // Creates missing parent folders as well. The return value is deliberately not tested: it is
    // false when the folder already exists, which is normal on a second run and leaves `error`
    // clear. Only `error` tells a failure from that case.
    std::filesystem::create_directories(directory / "help", error);
    // The relative part, help/index.html, is where F1 expects the page, so renaming either piece
    // means changing the opening side too.
    const std::filesystem::path page = directory / "help" / "index.html";
    // The order of the test matters: when the folder couldn't be made, `||` stops there and no
    // write is attempted. The view carries its own length, so the page goes out whole without a
    // copy being built first.
    if (error || !writeFileAtomically(page, kHelpPage)) {
        // Both failures share this message, which names the page's path even when it was the
        // folder that failed; the system's reason in `error` is not passed on.
        errors.push_back("cannot write " + page.string());
        return false;
    }
    return true;
}

} // namespace quilla::demo
