/*
 * Checks how DirtyRegion gathers the screen areas to redraw. Add clips a rectangle to the 800 x
 * 600 screen, drops held ones that it covers and stores only the parts not yet held, so no pixel
 * is redrawn twice. When the whole screen is dirty or the hundred places are used up, the region
 * becomes full: one screen-sized rectangle that refuses further additions until Clear.
 */
#include "media/layer/DirtyRegion.h"

#include <gtest/gtest.h>

#include <vector>

namespace quilla {
namespace {

// Collects the rectangles in the order they are held. Slots below count can be invalid, so isValid
// has to be asked before a rectangle is used.
std::vector<Rect> validRects(const DirtyRegion& r) {
    std::vector<Rect> out;
    for (int i = 0; i < r.count(); ++i)
        if (r.isValid(i)) out.push_back(r.rect(i));
    return out;
}

TEST(DirtyRegion, StartsEmptyAndClipsToTheScreen) {
    DirtyRegion r;
    EXPECT_FALSE(r.full());
    EXPECT_EQ(r.count(), 0);
    // Empty bounds are inside out, so that the first rectangle replaces all four edges by plain
    // minimum and maximum.
    EXPECT_EQ(r.bounds(), (Rect{800, 600, 0, 0}));
    EXPECT_TRUE(r.Add({-10, -10, 5, 6}));
    EXPECT_TRUE(r.Add({790, 590, 900, 700}));
    // Right and bottom edges are exclusive, so x = 800 is already off the screen.
    EXPECT_FALSE(r.Add({800, 0, 900, 10})) << "nothing left on the screen";
    EXPECT_FALSE(r.Add({10, 10, 10, 20})) << "empty";
    EXPECT_EQ(validRects(r), (std::vector<Rect>{{0, 0, 5, 6}, {790, 590, 800, 600}}));
    // The bounds span both clipped corners, although almost nothing between them is dirty.
    EXPECT_EQ(r.bounds(), (Rect{0, 0, 800, 600}));
}

TEST(DirtyRegion, WholeScreenMarksFullAtOnce) {
    DirtyRegion r;
    ASSERT_TRUE(r.Add({1, 1, 2, 2}));
    // Reaches past the screen on the left and at the bottom; after clipping it is exactly the
    // whole screen.
    EXPECT_TRUE(r.Add({-5, 0, 800, 650}));
    EXPECT_TRUE(r.full());
    EXPECT_EQ(r.count(), 1);
    EXPECT_EQ(validRects(r), (std::vector<Rect>{{0, 0, 800, 600}}));
    // Refused because a full region already contains it. After Clear the same rectangle is
    // accepted.
    EXPECT_FALSE(r.Add({5, 5, 6, 6}));
    r.Clear();
    EXPECT_FALSE(r.full());
    EXPECT_EQ(r.count(), 0);
    EXPECT_TRUE(r.Add({5, 5, 6, 6}));
}

TEST(DirtyRegion, TheHundredAndFirstRectangleTurnsItFull) {
    DirtyRegion r;
    for (int i = 0; i < 100; ++i) {
        // A grid of ten columns and ten rows with gaps between the 10-pixel squares, so nothing
        // merges or splits. Number 37, for example, lies at x = 560, y = 180.
        const int x = (i % 10) * 80, y = (i / 10) * 60;
        ASSERT_TRUE(r.Add({x, y, x + 10, y + 10})) << i;
    }
    EXPECT_EQ(r.count(), 100);
    EXPECT_FALSE(r.full());
    // Lies in a gap of the grid, so it needs a place of its own. None is left: Add returns false
    // and the hundred rectangles collapse into one.
    EXPECT_FALSE(r.Add({50, 50, 60, 55}));
    EXPECT_TRUE(r.full());
    EXPECT_EQ(r.count(), 1);
    EXPECT_FALSE(r.Add({1, 1, 2, 2}));
    r.Clear();
    EXPECT_TRUE(r.Add({1, 1, 2, 2}));
}

TEST(DirtyRegion, CoveringRectangleReplacesTheHeldOnes) {
    DirtyRegion r;
    ASSERT_TRUE(r.Add({10, 10, 20, 20}));
    ASSERT_TRUE(r.Add({30, 10, 40, 20}));
    ASSERT_TRUE(r.Add({500, 500, 510, 510}));
    EXPECT_TRUE(r.Add({0, 0, 50, 30}));
    // The two covered rectangles are gone, the distant one stays, and the new one comes after it.
    EXPECT_EQ(validRects(r), (std::vector<Rect>{{500, 500, 510, 510}, {0, 0, 50, 30}}));
}

// For the lower right corner, (150, 150)-(250, 250) loses its shared quarter. What remains is a
// strip below, from y = 200 over the full width, and a strip to the right, from x = 200 between y
// = 150 and 200. The held rectangle itself is not changed.
TEST(DirtyRegion, OverlapIsSplitIntoTheUncoveredParts) {
    struct Case {
        const char* what;
        Rect added;
        std::vector<Rect> expected; // after the held (100, 100, 200, 200)
    } cases[] = {
        {"lower right corner",
         {150, 150, 250, 250},
         {{100, 100, 200, 200}, {150, 200, 250, 250}, {200, 150, 250, 200}}},
        {"straddling the top", {120, 50, 180, 150}, {{100, 100, 200, 200}, {120, 50, 180, 100}}},
        {"crossing left to right",
         {50, 120, 250, 180},
         {{100, 100, 200, 200}, {50, 120, 100, 180}, {200, 120, 250, 180}}},
        {"inside", {120, 120, 130, 130}, {{100, 100, 200, 200}}},
        {"disjoint", {300, 300, 310, 310}, {{100, 100, 200, 200}, {300, 300, 310, 310}}},
    };
    for (const Case& c : cases) {
        DirtyRegion r;
        ASSERT_TRUE(r.Add({100, 100, 200, 200}));
        // True even for the inside case, where nothing is stored: the area is already marked.
        EXPECT_TRUE(r.Add(c.added)) << c.what;
        EXPECT_EQ(validRects(r), c.expected) << c.what;
    }
}

TEST(DirtyRegion, SplitPiecesThatOverlapFurtherRectanglesAreSplitAgain) {
    DirtyRegion r;
    ASSERT_TRUE(r.Add({100, 100, 200, 200}));
    ASSERT_TRUE(r.Add({100, 300, 200, 400}));
    // Between the two: overlaps their bounding box but neither of them.
    EXPECT_TRUE(r.Add({120, 250, 130, 260}));
    // A tall bar across both squares. The first one cuts it into a piece above and one below, and
    // the lower piece is cut again by the second. What remains is y = 50 to 100, 200 to 300 and
    // 400 to 450.
    EXPECT_TRUE(r.Add({150, 50, 160, 450}));
    // Every pixel of the screen is covered at most once.
    std::vector<std::vector<int>> coverage(600, std::vector<int>(800, 0));
    for (const Rect& x : validRects(r))
        for (int y = x.top; y < x.bottom; ++y)
            for (int px = x.left; px < x.right; ++px)
                ++coverage[std::size_t(y)][std::size_t(px)];
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const bool wanted =
                (x >= 100 && x < 200 && ((y >= 100 && y < 200) || (y >= 300 && y < 400))) ||
                (x >= 150 && x < 160 && y >= 50 && y < 450) ||
                (x >= 120 && x < 130 && y >= 250 && y < 260);
            // Compares with exactly 1, so it catches both a gap and a pixel held twice. The order
            // of the pieces is left open.
            ASSERT_EQ(coverage[std::size_t(y)][std::size_t(x)], wanted ? 1 : 0) << x << "," << y;
        }
}

// Left edges are rounded down and right edges up: 3 to 8 becomes 2 to 8, and 21 to 799 becomes 20
// to 800. Rows keep their values.
TEST(DirtyRegion, AlignEvenWidensToEvenEdges) {
    DirtyRegion r;
    ASSERT_TRUE(r.Add({3, 0, 8, 1}));
    ASSERT_TRUE(r.Add({11, 5, 14, 6}));
    ASSERT_TRUE(r.Add({21, 5, 799, 6}));
    r.AlignEven();
    EXPECT_EQ(validRects(r), (std::vector<Rect>{{2, 0, 8, 1}, {10, 5, 14, 6}, {20, 5, 800, 6}}));
}

} // namespace
} // namespace quilla
