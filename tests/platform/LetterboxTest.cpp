#include "platform/Letterbox.h"

#include <gtest/gtest.h>

using namespace quilla::platform;

TEST(Letterbox, FitsThePictureCentredWithItsAspect) {
    struct Case {
        int outW, outH;
        int x, y, w, h;
    };
    const Case cases[] = {
        {800, 600, 0, 0, 800, 600},       // exact
        {1600, 1200, 0, 0, 1600, 1200},   // doubled
        {1920, 1080, 240, 0, 1440, 1080}, // bars left and right
        {800, 800, 0, 100, 800, 600},     // bars above and below
        {801, 600, 0, 0, 800, 600},       // an odd pixel left over goes right
        {640, 480, 0, 0, 640, 480},       // smaller than the picture
        {0, 600, 0, 0, 0, 0},             // minimised
    };
    for (const auto& c : cases) {
        Letterbox box(c.outW, c.outH, 800, 600);
        EXPECT_EQ(box.x(), c.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.y(), c.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.width(), c.w) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.height(), c.h) << c.outW << "x" << c.outH;
    }
}

// Whether the window needs its bars cleared, and whether it shows the
// picture pixel for pixel: together they allow copying only what changed.
TEST(Letterbox, SaysWhetherItFillsTheOutputAndWhetherItScales) {
    struct Case {
        int outW, outH;
        bool fills, unscaled;
    };
    const Case cases[] = {
        {800, 600, true, true},
        {1600, 1200, true, false},
        {801, 600, false, true}, // the odd pixel is a bar
        {1920, 1080, false, false},
        {0, 600, false, false}, // minimised
    };
    for (const auto& c : cases) {
        Letterbox box(c.outW, c.outH, 800, 600);
        EXPECT_EQ(box.fillsOutput(), c.fills) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.unscaled(), c.unscaled) << c.outW << "x" << c.outH;
    }
}

TEST(Letterbox, SharpScalingTakesTheLargestWholeFactorCentred) {
    struct Case {
        int outW, outH;
        int x, y, w, h;
    };
    const Case cases[] = {
        {800, 600, 0, 0, 800, 600},         // 1x exactly
        {1599, 1199, 399, 299, 800, 600},   // just short of 2x: still 1x, centred
        {1600, 1200, 0, 0, 1600, 1200},     // 2x exactly
        {1920, 1080, 560, 240, 800, 600},   // 1080 rows hold only one 600
        {2560, 1440, 480, 120, 1600, 1200}, // 2x with bars all round
        {3840, 2160, 720, 180, 2400, 1800}, // 3x
        {1700, 5000, 50, 1900, 1600, 1200}, // the narrow side decides
        {640, 480, 0, 0, 640, 480},         // below 1x: the plain fit
        {700, 300, 150, 0, 400, 300},       // below 1x the other way
        {0, 600, 0, 0, 0, 0},               // minimised
    };
    for (const auto& c : cases) {
        Letterbox box(c.outW, c.outH, 800, 600, Letterbox::Factor::Whole);
        EXPECT_EQ(box.x(), c.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.y(), c.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.width(), c.w) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.height(), c.h) << c.outW << "x" << c.outH;
    }
    // Pointer mapping goes through the same box: at 2x with bars, each
    // picture pixel is a 2x2 square starting at the box's corner.
    Letterbox box(2560, 1440, 800, 600, Letterbox::Factor::Whole);
    int x = 0, y = 0;
    box.toPicture(480, 120, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    box.toPicture(481, 121, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    box.toPicture(482, 122, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    box.toPicture(479, 1320, x, y); // left bar, below the picture
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 600);
}

TEST(Letterbox, MapsPointsIntoThePictureAndBarsOutsideIt) {
    Letterbox box(1920, 1080, 800, 600); // scale 1.8, bars 240 wide
    struct Case {
        int outX, outY, x, y;
    };
    const Case cases[] = {
        {240, 0, 0, 0},         // top-left of the picture
        {1679, 1079, 799, 599}, // last pixel
        {1680, 540, 800, 300},  // first column of the right bar
        {239, 540, -1, 300},    // last column of the left bar
        {0, 0, -134, 0},        // far left
        {960, 540, 400, 300},   // centre
    };
    for (const auto& c : cases) {
        int x = 0, y = 0;
        box.toPicture(c.outX, c.outY, x, y);
        EXPECT_EQ(x, c.x) << c.outX << "," << c.outY;
        EXPECT_EQ(y, c.y) << c.outX << "," << c.outY;
    }
}

TEST(Letterbox, OutputPointsMapBackToTheSamePixel) {
    for (auto [w, h] : {std::pair{800, 600}, {1920, 1080}, {1023, 767}, {500, 900}}) {
        Letterbox box(w, h, 800, 600);
        for (auto [px, py] : {std::pair{0, 0}, {799, 599}, {400, 300}, {13, 577}}) {
            int ox = 0, oy = 0, x = 0, y = 0;
            box.toOutput(px, py, ox, oy);
            box.toPicture(ox, oy, x, y);
            // A shrunk picture merges pixels; the round trip lands on a neighbour.
            const int slack = box.width() < 800 ? 1 : 0;
            EXPECT_NEAR(x, px, slack) << w << "x" << h;
            EXPECT_NEAR(y, py, slack) << w << "x" << h;
        }
    }
}
