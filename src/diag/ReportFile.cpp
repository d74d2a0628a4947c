/*
 * Formats each piece as UTF-8, converts it to Shift-JIS, cuts it to the limit and hands it to the
 * file; appendRaw() skips all but the last step.
 */
#include "diag/ReportFile.h"

#include "util/ShiftJis.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace quilla::diag {

namespace {

// Cuts Shift-JIS text to at most `limit` bytes without splitting a character.
std::string_view cutAtCharacter(std::string_view text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t width = sjis::isLeadByte(static_cast<std::uint8_t>(text[end])) ? 2 : 1;
        // With limit 2047 and only two-byte characters, this stops at 2046.
        if (end + width > limit) break;
        end += width;
    }
    // A lone lead byte at the end counts as two and would carry `end` past the text.
    return text.substr(0, std::min(end, text.size()));
}

} // namespace

void ReportFile::append(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The measuring pass uses up `args`, so the writing pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string utf8;
    if (length > 0) {
        utf8.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(utf8.data(), utf8.size(), format, again);
        utf8.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    const std::string sjis = sjis::fromUtf8(utf8);
    appendRaw(cutAtCharacter(sjis, kPieceLimit));
}

void ReportFile::appendRaw(std::string_view bytes) {
    (void)file_.write(bytes);
}

} // namespace quilla::diag
