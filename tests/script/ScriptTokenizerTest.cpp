/*
 * Pins down how script text is cut, first into lines and then into tokens. Each single blank or
 * tab separates two tokens, so repeated separators produce empty ones, and a two-byte character is
 * never split at its second byte. The expected values are whole token or line lists, so an extra
 * or lost empty entry fails as well.
 */
#include "script/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilla {
namespace {

using Tokens = std::vector<std::string>;

struct TokenCase {
    const char* name;
    std::string line;
    Tokens tokens;
};

TEST(ScriptTokenizer, CutsLinesIntoTokens) {
    // "\x83\x20" is a two-byte character whose trail byte is a blank; "\x95\x5C"
    // one whose trail byte is a backslash.
    const TokenCase cases[] = {
        {"plain", ".set a = 1", {".set", "a", "=", "1"}},
        {"tab separates", ".wait\t300", {".wait", "300"}},
        {"two blanks give an empty token", ".set  a = 1", {".set", "", "a", "=", "1"}},
        {"blank and tab in a row", ".set \ta", {".set", "", "a"}},
        {"trailing separator gives an empty last token", ".end ", {".end", ""}},
        {"leading blank gives an empty keyword", " .end", {"", ".end"}},
        {"star is the empty argument", ".set x = *", {".set", "x", "=", ""}},
        {"star only when alone", ".if a == ** l", {".if", "a", "==", "**", "l"}},
        {"trail byte is not a separator", ".goto \x83\x20x", {".goto", "\x83\x20x"}},
        {"double-byte text kept whole", "\x95\x5C a", {"\x95\x5C", "a"}},
        {"lone lead byte at the end", ".goto \x83", {".goto", "\x83"}},
        {"empty line", "", {}},
        {"only a separator", " ", {"", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(script_text::tokenize(c.line), c.tokens) << c.name;
}

TEST(ScriptTokenizer, SplitsLinesAtLineFeedAndZeroDroppingCarriageReturns) {
    // The length is given because of the zero bytes. It counts the 12 characters written plus the
    // literal's own terminator, which ends the line "e".
    const std::string text("a\r\nb\rc\0d\n\ne\r", 13);
    std::vector<std::string> lines;
    script_text::splitLines(text, [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "bc", "d", "", "e"}));

    lines.clear();
    // The rest after the last terminator is still handed out as a line.
    script_text::splitLines("last line without terminator",
                            [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"last line without terminator"}));
}

} // namespace
} // namespace quilla
