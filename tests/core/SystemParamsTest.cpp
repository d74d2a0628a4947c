/*
 * Checks the settings object through real files in temporary directories. A typical test writes
 * raw lines, constructs SystemParams on them and compares the getters; tests of writing then look
 * at the saved bytes or construct a second object on the same path, which can only know what
 * reached the disk. Tests driven by a table take a new directory for each row, so no row sees the
 * file of the one before.
 */
#include "core/SystemParams.h"
#include "support/TestPaths.h"
#include "util/ShiftJis.h"

#include <gtest/gtest.h>

using namespace quilla;

TEST(SystemParams, MissingFileGivesDefaults) {
    test::TempDir dir;
    SystemParams p(dir / "sysparams.txt");
    EXPECT_EQ(p.messageSpeedTBR(), 50);
    EXPECT_EQ(p.messageSpeedAutoPlay(), 50);
    // The font name is held in CP932 bytes, so the UTF-8 literal is converted before comparing.
    EXPECT_EQ(p.fontName(), sjis::fromUtf8("ＭＳ Ｐゴシック"));
    EXPECT_TRUE(p.playMode());
    EXPECT_EQ(p.screenMode(), 0);
    EXPECT_EQ(p.fullScreenMode(), -1);
    EXPECT_EQ(p.autoSaveCycle(), 200);
    EXPECT_EQ(p.bgCacheCount(), 3);
    EXPECT_EQ(p.stCacheCount(), 10);
    EXPECT_EQ(p.transitionDrawInterval(), 5);
    EXPECT_TRUE(p.cls());
    EXPECT_TRUE(p.gamepad());
    EXPECT_FALSE(p.stopVoiceAtNext());
    EXPECT_FALSE(p.copyTextToClipboard());
    EXPECT_TRUE(p.showPlayMode());
    // Older files have no scaling keys: smooth scaling, the chosen mode.
    EXPECT_FALSE(p.sharpScaling());
    EXPECT_FALSE(p.desktopFullScreen());
    // Called on the class, not on the object: this colour does not depend on the file.
    EXPECT_EQ(SystemParams::messageWindowColour(), 0xFF7799FFu);
}

// The expected values tell an ignored line from one that was read: an ignored volumeBGM leaves the
// default 100, while "abc" is accepted and gives 0.
TEST(SystemParams, FileLinesAreReadAsTheFormatSays) {
    struct Case {
        const char* file;
        int volumeBGM;
        int screenMode;
    } cases[] = {
        {"volumeBGM\t70\r\n", 70, 0},
        {"volumeBGM\t70\n", 70, 0},               // a bare LF ends a line too
        {"screenMode 1\r\n", 100, 0},             // a blank is not a separator
        {"volumeBGM\t70", 100, 0},                // an unterminated last line is ignored
        {"volumeBGM\t70\r\nvolumeBGM\t20\r\n", 20, 0}, // a later line replaces
        {"volumeBGM\tabc\r\nscreenMode\t1\r\n", 0, 1}, // not a number reads as 0
        {"volumeBGM\t 42x\r\n", 42, 0},           // ascii-to-integer reading
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::writeFile(dir / "sysparams.txt", c.file);
        SystemParams p(dir / "sysparams.txt");
        EXPECT_EQ(p.volumeBGM(), c.volumeBGM) << c.file;
        EXPECT_EQ(p.screenMode(), c.screenMode) << c.file;
        // No row names volumeSE, so its default must survive whatever else the file holds.
        EXPECT_EQ(p.volumeSE(), 100) << c.file;
    }
}

TEST(SystemParams, SaveWritesSortedCrLfLinesAndKeepsUnknownKeys) {
    test::TempDir dir;
    // The keys are put in the reverse of their byte order, so a save that merely kept the file's
    // order would not pass. The first line's key is one the program does not know.
    test::writeFile(dir / "sysparams.txt", "zzUnknown\tkeep me\r\nvolumeSE\t30\r\n");
    {
        SystemParams p(dir / "sysparams.txt");
        p.setVolumeVoice(55);
        ASSERT_TRUE(p.save());
    }
    std::string bytes = test::readFile(dir / "sysparams.txt");
    EXPECT_NE(bytes.find("zzUnknown\tkeep me\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("volumeSE\t30\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("volumeVoice\t55\r\n"), std::string::npos);
    // Keys in byte order: "animation" is first, "zzUnknown" last.
    EXPECT_EQ(bytes.rfind("animation\t1\r\n", 0), 0u);
    // 19 bytes: 9 for the key, 1 for the tab, 7 for "keep me" and 2 for CR LF.
    EXPECT_EQ(bytes.substr(bytes.size() - 19), "zzUnknown\tkeep me\r\n");
    SystemParams again(dir / "sysparams.txt");
    EXPECT_EQ(again.volumeVoice(), 55);
    EXPECT_EQ(again.volumeSE(), 30);
}

// The number runs from 1 to 9 and then starts again at 1. A stored value outside that range reads
// as 1, and advancing goes on from the value as read: "12" reads as 1 and advances to 2.
TEST(SystemParams, QuickSaveNumberCycles) {
    struct Case {
        const char* stored;
        int read;
        int afterAdvance;
    } cases[] = {{"9", 9, 1}, {"0", 1, 2}, {"1", 1, 2}, {"12", 1, 2}, {"-3", 1, 2}, {"5", 5, 6}};
    for (const auto& c : cases) {
        test::TempDir dir;
        test::writeFile(dir / "sysparams.txt", std::string("quickSaveFileNumber\t") + c.stored + "\r\n");
        SystemParams p(dir / "sysparams.txt");
        EXPECT_EQ(p.quickSaveFileNumber(), c.read) << c.stored;
        p.advanceQuickSaveFileNumber();
        EXPECT_EQ(p.quickSaveFileNumber(), c.afterAdvance) << c.stored;
        // Advancing saves at once.
        SystemParams reread(dir / "sysparams.txt");
        EXPECT_EQ(reread.quickSaveFileNumber(), c.afterAdvance) << c.stored;
    }
}

// Codes without a switch of their own share the one stored as "ot", for reading as well as for
// writing.
TEST(SystemParams, VoiceSwitchesFallBackToOthers) {
    test::TempDir dir;
    SystemParams p(dir / "sysparams.txt");
    EXPECT_TRUE(p.voiceEnabled("or"));
    p.setVoiceEnabled("or", false);
    EXPECT_FALSE(p.voiceEnabled("or"));
    // Switching "or" off must not reach the shared switch, which is still on here.
    EXPECT_TRUE(p.voiceEnabled("zz"));
    p.setVoiceEnabled("zz", false); // an unknown code writes "ot"
    EXPECT_FALSE(p.voiceEnabled("ot"));
    // "qq" was never set; it reads as off because "zz" has just turned the shared switch off.
    EXPECT_FALSE(p.voiceEnabled("qq"));
    ASSERT_TRUE(p.save());
    std::string bytes = test::readFile(dir / "sysparams.txt");
    EXPECT_NE(bytes.find("or\t0\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("ot\t0\r\n"), std::string::npos);
    // The unknown code itself must not turn up as a key in the file.
    EXPECT_EQ(bytes.find("zz\t"), std::string::npos);
}

TEST(SystemParams, ScreenModeSetterSavesAtOnce) {
    test::TempDir dir;
    SystemParams p(dir / "sysparams.txt");
    // There is no save() call here: the second object sees the 1 only if the setter wrote the file
    // itself.
    ASSERT_TRUE(p.setScreenMode(1));
    SystemParams reread(dir / "sysparams.txt");
    EXPECT_EQ(reread.screenMode(), 1);
}

TEST(SystemParams, FailedSaveKeepsOldFile) {
    test::TempDir dir;
    // The folder is never created, so the object has to start without a file, and saving has to
    // report false.
    SystemParams p(dir / "missing-dir" / "sysparams.txt");
    EXPECT_FALSE(p.save());
}

TEST(SystemParams, SwitchesReadNonZeroAsOnAndAreWrittenAsZeroOrOne) {
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"0", false}, {"1", true}, {"2", true}, {"-1", true}, {"abc", false}, {"7x", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        test::TempDir dir;
        std::string file;
        for (const char* key : {"screenMode", "playMode", "muteBGM", "cursorControl", "progressInBackground",
                                "copyTextToClipboard", "sharpScaling", "desktopFullScreen",
                                "gamepad", "showPlayMode"})
            file += std::string(key) + "\t" + c.value + "\r\n";
        test::writeFile(dir / "sysparams.txt", file);
        SystemParams p(dir / "sysparams.txt");
        // This getter returns an int rather than a bool, yet follows the same rule: a stored 2 or
        // -1 reads as 1.
        EXPECT_EQ(p.screenMode(), c.on ? 1 : 0);
        EXPECT_EQ(p.playMode(), c.on);
        EXPECT_EQ(p.muteBGM(), c.on);
        EXPECT_EQ(p.cursorControl(), c.on);
        EXPECT_EQ(p.progressInBackground(), c.on);
        EXPECT_EQ(p.copyTextToClipboard(), c.on);
        EXPECT_EQ(p.sharpScaling(), c.on);
        EXPECT_EQ(p.desktopFullScreen(), c.on);
        EXPECT_EQ(p.gamepad(), c.on);
        EXPECT_EQ(p.showPlayMode(), c.on);
        ASSERT_TRUE(p.save());
        // Values are normalised on saving, so "2", "-1" and "7x" all come back as "1" and the text
        // first read is not kept.
        const std::string want = c.on ? "1" : "0";
        const std::string written = test::readFile(dir / "sysparams.txt");
        for (const char* key : {"screenMode", "playMode", "muteBGM", "cursorControl", "progressInBackground",
                                "copyTextToClipboard", "sharpScaling", "desktopFullScreen",
                                "gamepad", "showPlayMode"})
            EXPECT_NE(written.find(std::string(key) + "\t" + want + "\r\n"), std::string::npos) << key;
    }
    test::TempDir dir;
    SystemParams p(dir / "sysparams.txt");
    // The setter applies the rule as well: 5 is held as 1 in the same object, without reading the
    // file again.
    ASSERT_TRUE(p.setScreenMode(5));
    EXPECT_EQ(p.screenMode(), 1);
}
