#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quilla {

// A message as a reader takes it in, for the text output (translators,
// screen readers): UTF-8, without markup.
struct MessageTranscript {
    // The name as the message window shows it: "？？？" for a name marked
    // "@", what follows the last "=" of an ordinary name, nothing for a name
    // marked "#" or no name.
    std::string speaker;
    // The text's lines: characters as drawn, a ruby reduced to its base
    // character, a gaiji as "〓" (no character stands for it), colour, size
    // and wait codes dropped. "\n", "\N", a line feed and "\c" (a new page)
    // break the line; empty lines are left out.
    std::vector<std::string> lines;

    bool empty() const { return lines.empty(); }
    // The message as one text: "SPEAKER: " (when someone speaks) and the
    // lines with `separator` between them. Empty for a message without text.
    std::string joined(std::string_view separator) const;
};

// `speaker` and `text` are the Shift-JIS strings of a `.message` command.
MessageTranscript transcribeMessage(std::string_view speaker, std::string_view text);

} // namespace quilla
