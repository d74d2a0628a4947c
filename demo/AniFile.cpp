/*
 * Collects entries as raw bytes in one growing string and counts them as their headers are
 * written. The file prefix is made only when the bytes are requested, so the count is then up to
 * date.
 */
#include "demo/AniFile.h"

#include "util/ShiftJis.h"

namespace quilla::demo {

void AniFile::u16(int v) {
    body_ += char(v & 0xFF);
    body_ += char((v >> 8) & 0xFF);
}

void AniFile::header(std::string_view part, std::string_view kind) {
    body_ += sjis::fromUtf8(part);
    body_ += ' ';
    body_ += sjis::fromUtf8(kind);
    // The zero byte ends the header text; the binary fields follow directly.
    body_ += '\0';
    ++entries_;
}

void AniFile::addFrame(std::string_view part, std::string_view kind, const Surface& frame, int x,
                       int y) {
    header(part, kind);
    u16(frame.width());
    u16(frame.height());
    u16(32);
    u16(x);
    u16(y);
    // Rows top to bottom, as the surface holds them (0xAARRGGBB, little-endian).
    body_.append(reinterpret_cast<const char*>(frame.data()), frame.sizeInBytes());
}

void AniFile::addScript(std::string_view part, std::string_view script) {
    header(part, script);
    // Zero width, height, depth, x and y: no pixels follow.
    for (int i = 0; i < 5; ++i)
        u16(0);
}

std::string AniFile::bytes() const {
    std::string out;
    out += char(0x00);
    out += char(0x01); // version 0x0100
    out += char(entries_ & 0xFF);
    out += char((entries_ >> 8) & 0xFF);
    out.append(4, '\0');
    return out + body_;
}

} // namespace quilla::demo
