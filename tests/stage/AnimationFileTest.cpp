/*
 * Feeds byte strings built by AniWriter to parseAnimationFile and checks the entries that come
 * back, and checks how a picture name becomes an animation file name. The parser takes the entries
 * in file order and reports damage through the result's complete flag, so what it read before the
 * damage stays usable. A script entry has no pixels, while an entry with pixels may still have a
 * null picture.
 */
#include "stage/AnimationFile.h"

#include "StageFixture.h"

#include <gtest/gtest.h>

using namespace quilla;
using test::AniWriter;

TEST(AnimationFile, NameReplacesEverythingFromTheFirstDot) {
    // A name without a dot gives an empty result, while a name that starts with its dot has an
    // empty stem and still gets the extension.
    const std::pair<std::string, std::string> cases[] = {
        {"room.png", "room.ani"},
        {"room.day.png", "room.ani"},
        {"room", ""},
        {".png", ".ani"},
    };
    for (const auto& [picture, ani] : cases)
        EXPECT_EQ(animationFileName(picture), ani) << picture;
}

TEST(AnimationFile, ReadsFramesAndScripts) {
    // The text up to the first blank becomes the part and the rest the kind, so the blank before
    // the 3 stays inside the kind.
    const std::string bytes = AniWriter()
                                  .frame("eyes " + test::kEyeOpen + " 3", 2, 1, 10, 20, 0x80112233u)
                                  .script("lamp @;lampA:20;~")
                                  .bytes();
    AnimationFile file = parseAnimationFile(bytes);
    EXPECT_TRUE(file.complete);
    ASSERT_EQ(file.entries.size(), 2u);
    const AnimationEntry& frame = file.entries[0];
    EXPECT_EQ(frame.part, "eyes");
    EXPECT_EQ(frame.kind, test::kEyeOpen + " 3");
    EXPECT_EQ(frame.x, 10);
    EXPECT_EQ(frame.y, 20);
    ASSERT_TRUE(frame.picture);
    EXPECT_EQ(frame.picture->width(), 2);
    EXPECT_EQ(frame.picture->GetPixelRaw(1, 0), 0x80112233u);
    const AnimationEntry& script = file.entries[1];
    EXPECT_FALSE(script.hasPixels);
    EXPECT_EQ(script.part, "lamp");
    EXPECT_EQ(script.kind, "@;lampA:20;~");
}

TEST(AnimationFile, DamageEndsTheReadingAndKeepsWhatCameBefore) {
    // The cuts below follow the layout: 8 header bytes with the entry count in bytes 2 and 3, low
    // byte first, then "a x" and its zero in 4 bytes, then the size fields.
    const std::string good = AniWriter().frame("a x", 1, 1, 0, 0, 0xFF0000FFu).bytes();
    const std::string twoEntries =
        AniWriter().frame("a x", 1, 1, 0, 0, 0xFF0000FFu).frame("b y", 4, 4, 0, 0, 1).bytes();
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t kept;
    };
    // 65535 by 65535 pixels of 4 bytes come to 17179344900 bytes, more than 32 bits can hold; that
    // entry is refused and the one before it kept.
    const Case cases[] = {
        {"bad version", AniWriter().frame("a x", 1, 1, 0, 0, 1).bytes(255), 0},
        {"short header", good.substr(0, 6), 0},
        {"header text without a blank",
         AniWriter().frame("a x", 1, 1, 0, 0, 1).frame("noblank", 1, 1, 0, 0, 1).bytes(), 1},
        {"header text without its zero", good.substr(0, 10), 0},
        {"size fields cut", good.substr(0, 8 + 4 + 6), 0},
        {"pixels cut in the second entry", twoEntries.substr(0, twoEntries.size() - 1), 1},
        {"pixel size far beyond the file",
         AniWriter().frame("a x", 1, 1, 0, 0, 1).entry("b y", 65535, 65535, 32, 0, 0, "").bytes(),
         1},
        {"more entries counted than present",
         good.substr(0, 2) + std::string("\x05\x00", 2) + good.substr(4), 1},
    };
    for (const Case& c : cases) {
        AnimationFile file = parseAnimationFile(c.bytes);
        EXPECT_FALSE(file.complete) << c.what;
        EXPECT_EQ(file.entries.size(), c.kept) << c.what;
    }
}

TEST(AnimationFile, UnusableDepthsAreSteppedOver) {
    // 12 bits a pixel: the bytes are skipped, no picture made, the next entry
    // still read.
    const std::string bytes = AniWriter()
                                  .entry("a odd", 2, 2, 12, 0, 0, std::string(6, '\x01'))
                                  .frame("b x", 1, 1, 0, 0, 0xFF00FF00u)
                                  .bytes();
    // The odd entry takes 2 * 2 * 12 / 8 = 6 bytes. Its depth does not count as damage, so the
    // file is still complete.
    AnimationFile file = parseAnimationFile(bytes);
    EXPECT_TRUE(file.complete);
    ASSERT_EQ(file.entries.size(), 2u);
    EXPECT_TRUE(file.entries[0].hasPixels);
    EXPECT_FALSE(file.entries[0].picture);
    ASSERT_TRUE(file.entries[1].picture);
    EXPECT_EQ(file.entries[1].picture->GetPixelRaw(0, 0), 0xFF00FF00u);
}
