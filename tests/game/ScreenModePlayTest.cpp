// The screen mode and scaling settings at start-up, played through the
// program's own assembly: which full screen the platform is asked for, how
// it scales, and that the first scene hears the mode it starts in.
#include "game/GamePlay.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilla;
using test::GameFiles;
using test::GamePlay;

TEST(ScreenModePlay, TheStartUpModeReachesTheFirstSceneAndTheSettingsChooseFullScreenAndScaling) {
    struct Case {
        const char* name;
        std::string settings; // sysparams.txt
        const char* heard;    // what the first scene hears
        int displayMode;      // asked of the platform for full screen; -2 none
        platform::Scaling scaling;
    };
    const Case cases[] = {
        {"no file: window, smooth", "", "window", -2, platform::Scaling::Smooth},
        {"full screen at the desktop's mode", "screenMode\t1\r\n", "full", -1,
         platform::Scaling::Smooth},
        {"full screen in a display mode", "screenMode\t1\r\nfullScreenMode\t2\r\n", "full", 2,
         platform::Scaling::Smooth},
        {"desktop full screen overrides the display mode",
         "screenMode\t1\r\nfullScreenMode\t2\r\ndesktopFullScreen\t1\r\n", "full", -1,
         platform::Scaling::Smooth},
        // A mode the display does not have would make full screen
        // unavailable; desktop full screen never uses it.
        {"desktop full screen ignores an unusable mode",
         "screenMode\t1\r\nfullScreenMode\t99\r\ndesktopFullScreen\t7\r\n", "full", -1,
         platform::Scaling::Smooth},
        {"sharp scaling", "sharpScaling\t1\r\n", "window", -2, platform::Scaling::Sharp},
        {"sharp scaling written as any non-zero", "sharpScaling\t-3\r\nscreenMode\t1\r\n", "full",
         -1, platform::Scaling::Sharp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFiles files;
        files.script("start.sc", ".wait 1000\n");
        if (!c.settings.empty()) files.save["sysparams.txt"] = c.settings;
        GamePlay play(files, "start.sc");
        ASSERT_GE(play.runUntilTraced("\tscene\tgame", 100), 0) << play.trace();
        play.runUntil(play.now() + 5);
        // Told once, after the scene became current, as a switch would.
        EXPECT_EQ(play.lines("\tscreenModeHeard\t"),
                  std::vector<std::string>{std::string("screenModeHeard\tgame\t") + c.heard});
        EXPECT_LT(play.trace().find("\tscene\tgame"), play.trace().find("\tscreenModeHeard\t"));
        EXPECT_EQ(play.platform().screenMode(), std::string(c.heard) == "full"
                                                    ? platform::ScreenMode::FullScreen
                                                    : platform::ScreenMode::Window);
        EXPECT_EQ(play.platform().fullScreenDisplayMode(), c.displayMode);
        EXPECT_EQ(play.platform().scaling(), c.scaling);
        // No warning that full screen is impossible.
        EXPECT_TRUE(play.lines("\tbox\t").empty()) << play.trace();
    }
}
