// Volume and pan tables, sound-name suffixes and loop information.
#include "media/sound/LoopInfo.h"
#include "media/sound/SoundName.h"
#include "media/sound/VolumeTable.h"

#include <gtest/gtest.h>

namespace quilla {
namespace {

TEST(VolumeTable, PercentToCentibels) {
    // The inner values follow 2000 * log10(percent / 100) with the fraction dropped: 80 gives
    // -193.8 and so -193. Zero and below take the floor of -10000, and anything above 100 is held
    // at 0.
    const std::pair<int, int> cases[] = {{-5, -10000}, {0, -10000}, {1, -4000},
                                         {10, -2000},  {50, -602},  {80, -193},
                                         {99, -8},     {100, 0},    {150, 0}};
    for (auto [percent, cb] : cases)
        EXPECT_EQ(volume::centibels(percent), cb) << "percent " << percent;
}

TEST(VolumeTable, PanUnitsAttenuateTheFarSide) {
    // Positive pan moves the sound left: the right side is attenuated.
    EXPECT_EQ(volume::panUnits(0), 0);
    // The size matches the volume table: pan 50 leaves the far side at 50 percent, -602. The sign
    // tells which side is attenuated.
    EXPECT_EQ(volume::panUnits(50), -602);
    EXPECT_EQ(volume::panUnits(-50), 602);
    EXPECT_EQ(volume::panUnits(100), -10000);
    EXPECT_EQ(volume::panUnits(-100), 10000);
    // Beyond the range the sound stays on the side it was heading for.
    EXPECT_EQ(volume::panUnits(250), -10000);
    EXPECT_EQ(volume::panUnits(-250), 10000);

    // Negative units lower only the right side and positive ones only the left; the other side
    // gets 0, which is no attenuation.
    EXPECT_EQ(volume::rightAttenuation(-602), -602);
    EXPECT_EQ(volume::leftAttenuation(-602), 0);
    EXPECT_EQ(volume::leftAttenuation(602), -602);
}

TEST(VolumeTable, GainIsLinearInDecibels) {
    EXPECT_EQ(volume::gainQ16(0), 65536);
    // The floor is exactly 0, though the formula 65536 * 10^(cb / 2000) would still give about
    // 0.66 there.
    EXPECT_EQ(volume::gainQ16(-10000), 0);
    EXPECT_EQ(volume::gainQ16(-20000), 0);
    EXPECT_NEAR(volume::gainQ16(-602), 32768, 20); // -6.02 dB is one half
    EXPECT_NEAR(volume::gainQ16(-2000), 6554, 1);  // -20 dB is one tenth
}

TEST(SoundName, SplitsTheVolumeAndPanSuffix) {
    struct Case {
        const char* text;
        int base;
        const char* entry;
        int volume;
        int pan;
    };
    // The volume is base * suffix / 100, with the suffix held to 0..100 and the pan to -100..100;
    // an empty volume keeps the base. In the last row 70 * 10 / 100 gives 7, and the name is cut
    // at the second bracket because the first belongs to a character.
    const Case cases[] = {
        {"se01.ogg", 80, "se01.ogg", 80, 0},
        {"se01.ogg[50,-100]", 80, "se01.ogg", 40, -100},
        {"se01.ogg[50]", 80, "se01.ogg", 40, 0},
        {"se01.ogg[150,-300]", 60, "se01.ogg", 60, -100}, // clamped
        {"se01.ogg[-5,300]", 60, "se01.ogg", 0, 100},
        {"se01.ogg[50", 80, "se01.ogg", 80, 0}, // no "]": base and centre
        {"se01.ogg[,30]", 80, "se01.ogg", 80, 30},
        {"", 80, "", 80, 0},
        // 0x81 0x5B is one two-byte character whose trail byte is '['.
        {"\x81[a.ogg", 70, "\x81[a.ogg", 70, 0},
        {"\x81[a.ogg[10]", 70, "\x81[a.ogg", 7, 0},
    };
    for (const Case& c : cases) {
        const SoundName n = SoundName::split(c.text, c.base);
        EXPECT_EQ(n.entry, c.entry) << c.text;
        EXPECT_EQ(n.volume, c.volume) << c.text;
        EXPECT_EQ(n.pan, c.pan) << c.text;
    }
}

TEST(LoopInfo, ParsesSideFile) {
    // Three little-endian 32-bit fields: 0x2710 is the end 10000, 0x03E8 the start 1000, and a
    // non-zero third field sets the flag.
    const std::uint8_t bytes[12] = {0x10, 0x27, 0, 0, 0xE8, 0x03, 0, 0, 1, 0, 0, 0};
    const LoopInfo info = LoopInfo::parse(bytes, sizeof bytes);
    EXPECT_EQ(info.end, 10000);
    EXPECT_EQ(info.start, 1000);
    EXPECT_TRUE(info.lapped);

    const std::uint8_t zeroEnd[12] = {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(LoopInfo::parse(zeroEnd, 12).end, -1); // 0 is the end of the file
    EXPECT_EQ(LoopInfo::parse(zeroEnd, 12).start, 5);
    EXPECT_EQ(LoopInfo::parse(bytes, 11), LoopInfo{}); // short file: damaged
    EXPECT_EQ(LoopInfo::parse(nullptr, 12), LoopInfo{});
}

TEST(LoopInfo, PointsOutsideTheSoundLoopTheWholeFile) {
    struct Case {
        std::int64_t end, start, length;
        bool kept;
    };
    // Points are kept if 0 <= start < end <= length, where -1 stands for the length. The end is
    // exclusive, so 200 of 200 is valid, while a start equal to the end leaves nothing to loop.
    // Other negative ends, such as -7, are rejected. One bad point resets both.
    const Case cases[] = {
        {100, 10, 200, true},   {200, 0, 200, true},    {-1, 50, 200, true},
        {100, 100, 200, false}, {100, 150, 200, false}, {201, 10, 200, false},
        {100, -1, 200, false},  {-1, 200, 200, false},  {-7, 0, 200, false},
    };
    for (const Case& c : cases) {
        LoopInfo info;
        info.end = c.end;
        info.start = c.start;
        const LoopInfo v = info.validated(c.length);
        if (c.kept) {
            EXPECT_EQ(v, info) << c.end << " " << c.start;
        } else {
            EXPECT_EQ(v.end, -1) << c.end << " " << c.start;
            EXPECT_EQ(v.start, 0) << c.end << " " << c.start;
        }
    }
}

} // namespace
} // namespace quilla
