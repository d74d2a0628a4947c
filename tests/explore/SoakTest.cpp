// The soak run's verdict compares plays that took the same path: the
// pictures a route keeps differ from one route to the next.
#include "explore/Soak.h"

#include <gtest/gtest.h>

namespace quilla::explore {
namespace {

TEST(Soak, GrowthIsMeasuredFromTheFirstPlayOfTheLastPlaysPath) {
    struct Case {
        std::vector<std::string> paths;
        std::vector<long> resident;
        std::size_t first;
        double growth;
    };
    const Case cases[] = {
        {{"a", "b", "a", "b"}, {100, 200, 110, 210}, 1, 5.0},
        {{"a", "b", "c"}, {100, 200, 400}, 2, 0.0}, // a path never taken before
        {{"a", "a", "a"}, {100, 90, 95}, 0, -5.0},
        {{"x"}, {100}, 0, 0.0},
    };
    for (const Case& c : cases) {
        SoakReport report;
        report.paths = c.paths;
        report.residentKiB = c.resident;
        std::size_t first = 99;
        EXPECT_DOUBLE_EQ(soakGrowth(report, first), c.growth);
        EXPECT_EQ(first, c.first);
    }
}

} // namespace
} // namespace quilla::explore
