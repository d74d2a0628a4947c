// Writes this machine's CP932 table (the one the program builds through
// iconv) as C++ initialisers, for a build whose C library has no CP932
// converter (the browser's): the same entries, in the order the table takes
// them, so that both builds map every byte sequence alike.
//   g++ -std=c++20 -I src -o cp932-table scripts/web/cp932-table.cpp src/util/ShiftJis.cpp
#include "util/ShiftJis.h"

#include <cstdio>

int main() {
    using quilla::sjis::decodeChar;
    using quilla::sjis::isLeadByte;
    if (decodeChar(0x82A0) != U'あ') {
        std::fputs("cp932-table: this iconv has no CP932\n", stderr);
        return 1;
    }
    std::printf("{0x0000, 0x0000},\n");
    for (unsigned b = 1; b < 256; ++b)
        if (!isLeadByte(static_cast<std::uint8_t>(b)))
            if (const char32_t cp = decodeChar(static_cast<int>(b)))
                std::printf("{0x%04X, 0x%04X},\n", b, static_cast<unsigned>(cp));
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(static_cast<std::uint8_t>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (const char32_t cp = decodeChar(static_cast<int>(lead << 8 | trail)))
                std::printf("{0x%04X, 0x%04X},\n", lead << 8 | trail, static_cast<unsigned>(cp));
    }
    return 0;
}
