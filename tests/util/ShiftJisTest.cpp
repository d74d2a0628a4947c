#include "util/ShiftJis.h"

#include <gtest/gtest.h>

using namespace quilla;

TEST(ShiftJis, LowerNameKeepsDoubleByteCharacters) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"BG_01.PNG", "bg_01.png"},
        // 0x83 0x41 is katakana "a": its trail byte is an ASCII capital and stays.
        {"\x83\x41X.png", "\x83\x41x.png"},
        // 0xF0 is outside the name lead range: the next byte is lowered.
        {"\xF0\x41", "\xF0\x61"},
        // A lead byte at the very end is copied alone.
        {"A\x83", "a\x83"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sjis::lowerName(c.in), c.out) << c.in;
}

TEST(ShiftJis, LeadByteRanges) {
    EXPECT_TRUE(sjis::isLeadByte(0x81));
    EXPECT_TRUE(sjis::isLeadByte(0xFC));
    EXPECT_FALSE(sjis::isLeadByte(0xA0));
    EXPECT_TRUE(sjis::isNameLeadByte(0xEF));
    EXPECT_FALSE(sjis::isNameLeadByte(0xF0));
}

TEST(ShiftJis, RoundTripsJapaneseText) {
    const std::string utf8 = "クイラベレトン「終了」ABC〓";
    std::string sj = sjis::fromUtf8(utf8);
    // ク is 0x83 0x4E in code page 932.
    ASSERT_GE(sj.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(sj[0]), 0x83);
    EXPECT_EQ(static_cast<unsigned char>(sj[1]), 0x4E);
    EXPECT_EQ(sjis::toUtf8(sj), utf8);
}

TEST(ShiftJis, BrokenInputNeverFails) {
    EXPECT_EQ(sjis::toUtf8("\x83"), "\xEF\xBF\xBD");       // lone lead byte
    EXPECT_EQ(sjis::fromUtf8("\xE3\x82"), "??");           // truncated sequence
    EXPECT_EQ(sjis::fromUtf8("\xF0\x9F\x98\x80"), "?");    // no CP932 form
}
