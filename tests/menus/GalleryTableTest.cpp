// The gallery's groups and pages.
#include "menus/GalleryTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilla {
namespace {

TEST(GalleryTable, GroupsCollectTheirVariants) {
    // A leading star opens a group and is removed from the name; names without one join the open
    // group. The stray name comes before the first star and is dropped, and the null pointer ends
    // the table.
    const char* const table[] = {"stray.png", "*a.png", "*b1.png", "b2.png",
                                 "b3.png",    "*c.png", nullptr};
    const auto groups = galleryGroupLists(table);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], (std::vector<std::string>{"a.png"}));
    EXPECT_EQ(groups[1], (std::vector<std::string>{"b1.png", "b2.png", "b3.png"}));
    EXPECT_EQ(groups[2], (std::vector<std::string>{"c.png"}));
    // A null table and route numbers outside the program's range give an empty list.
    EXPECT_TRUE(galleryGroupLists(nullptr).empty());
    EXPECT_TRUE(galleryGroupLists(5).empty());
    EXPECT_TRUE(galleryGroupLists(-1).empty());
    // The program's tables agree with their group lists.
    for (int route = 0; route < kGalleryRoutes; ++route)
        EXPECT_EQ(galleryGroupLists(route).size(), galleryGroups(route).size()) << route;
}

TEST(GalleryTable, ThirtyNineGroupsMakeFourPagesWithThreeOnTheLast) {
    std::vector<std::string> names;
    for (int g = 0; g < 39; ++g)
        names.push_back("*p" + std::to_string(g) + ".png");
    // The pointers are collected after all names are in place, since a growing vector moves its
    // strings and can invalidate earlier c_str results.
    std::vector<const char*> table;
    for (const auto& n : names)
        table.push_back(n.c_str());
    // The list is read up to this null pointer, so it must come last.
    table.push_back(nullptr);
    const int groups = static_cast<int>(galleryGroupLists(table.data()).size());
    ASSERT_EQ(groups, 39);
    EXPECT_EQ(galleryPageCount(groups), 4);
    // The last page starts at group 36: slots 0 to 2 are filled, 3 to 11 empty.
    EXPECT_EQ(groups - kGalleryPageSize * 3, 3);
    struct Case {
        int page, groups, clamped;
    };
    // Pages are limited to 0 up to the page count minus 1. Twelve groups fill exactly one page, so
    // page 1 becomes 0; a thirteenth group makes page 1 valid.
    for (const Case c : {Case{9, 39, 3}, Case{3, 39, 3}, Case{-2, 39, 0}, Case{1, 12, 0},
                         Case{1, 13, 1}, Case{0, 0, 0}})
        EXPECT_EQ(clampGalleryPage(c.page, c.groups), c.clamped) << c.page << " " << c.groups;
    // No groups still count as one page, which keeps page 0 valid.
    EXPECT_EQ(galleryPageCount(0), 1);
    EXPECT_EQ(galleryPageCount(12), 1);
    // Ten full pages hold 120 groups and the remaining five need an eleventh.
    EXPECT_EQ(galleryPageCount(125), 11);
}

} // namespace
} // namespace quilla
