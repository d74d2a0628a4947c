#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace quilla {

class SystemParams;
class Trace;
namespace platform {
class Platform;
}

// Every message as it is shown, as UTF-8 text, for translators and for
// players who have it read aloud: written to standard output or appended to
// a file (the --text-out option), and put on the clipboard when the setting
// "copyTextToClipboard" asks.
//
// One record per message. Its first line is "SPEAKER: text" (just the text
// when nobody speaks or the name is hidden); each further line of the
// message follows on a line of its own that begins with a tab, so a record
// ends where a line without a tab begins. The clipboard gets the same record
// without the tabs. A message with no text writes nothing.
class TextOutput {
  public:
    TextOutput(platform::Platform& platform, const SystemParams& settings, Trace& trace)
        : platform_(platform), settings_(settings), trace_(trace) {}
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    // Writes to standard output ("-") or appends to `destination`. False,
    // with the reason in `error`, when the file cannot be opened; the
    // clipboard still works.
    [[nodiscard]] bool open(const std::filesystem::path& destination, std::string& error);

    // A message starts on the screen: its Shift-JIS speaker name and text.
    void messageShown(std::string_view speaker, std::string_view text);

  private:
    void write(const std::string& record);

    platform::Platform& platform_;
    const SystemParams& settings_;
    Trace& trace_;
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
};

} // namespace quilla
