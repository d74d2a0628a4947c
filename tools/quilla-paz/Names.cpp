/*
 * Translates names between the user's UTF-8 and the archive's Shift-JIS. Pure ASCII passes
 * unchanged in both directions, and conversion to Shift-JIS happens only after the bytes have
 * proved to be valid UTF-8.
 */
#include "Names.h"

#include "util/ShiftJis.h"

namespace quilla::paztool {

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        // The lead byte tells how many continuation bytes follow. 0xC0 and 0xC1 are refused
        // because they could only start overlong forms of ASCII.
        if (b < 0x80)
            extra = 0;
        else if (b >= 0xC2 && b <= 0xDF)
            extra = 1;
        else if ((b & 0xF0) == 0xE0)
            extra = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            extra = 3;
        else
            return false;
        // i is below s.size() here, so the subtraction cannot wrap; a sequence cut off by the end
        // is invalid.
        if (extra > s.size() - i - 1) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

bool entryNameFromLocal(std::string_view local, std::string& entryName, std::string& why) {
    bool ascii = true;
    for (char c : local)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii || !isValidUtf8(local)) {
        entryName = std::string(local);
        return true;
    }
    std::string converted = sjis::fromUtf8(local);
    // Characters without a Shift-JIS form come back as '?'; a name that had
    // none of its own must not gain any.
    std::size_t before = 0, after = 0;
    for (char c : local)
        before += c == '?';
    for (std::size_t i = 0; i < converted.size(); ++i) {
        if (sjis::isLeadByte(static_cast<std::uint8_t>(converted[i]))) {
            ++i;
            continue;
        }
        after += converted[i] == '?';
    }
    // An emoji turns into "?": 0 before, 1 after, so the name is refused. "a?" is ASCII and never
    // gets here.
    if (after != before) {
        why = "the name has characters that Shift-JIS cannot hold";
        return false;
    }
    entryName = std::move(converted);
    return true;
}

std::string localFromEntryName(std::string_view entryName) {
    bool ascii = true;
    for (char c : entryName)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    return ascii ? std::string(entryName) : sjis::toUtf8(entryName);
}

} // namespace quilla::paztool
