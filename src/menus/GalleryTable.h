#pragma once

#include <string>
#include <vector>

// The picture gallery's built-in tables (the demo game's content, used when a
// game ships no gallery.txt; see ExtrasTables): one
// list per route (0 Oru, 1 Tolmae, 2 Sawenn, 3 Lirra, 4 prologue); a name with a leading "*" starts
// a group, the names after it are that group's variants, and a null entry ends the list. Route 3
// has more than twelve groups, so its gallery has two pages.
namespace quilla {

constexpr int kGalleryRoutes = 5;
extern const char* const* const kGalleryTables[kGalleryRoutes];

// Every picture of a route's table, without the "*" marks, in table order.
std::vector<std::string> galleryPictures(int route);
// The first picture of each group of a route.
std::vector<std::string> galleryGroups(int route);

// The groups of a table ended by a null entry, each with its names in table
// order (the first without its "*"). Names before the first "*" belong to no
// group and are left out.
std::vector<std::vector<std::string>> galleryGroupLists(const char* const* table);
// The same for a route's table; empty for an unknown route.
std::vector<std::vector<std::string>> galleryGroupLists(int route);

// Pages of twelve groups: how many a gallery of `groups` groups has (at
// least one, so that an empty gallery still shows its page), and `page`
// clamped to them.
constexpr int kGalleryPageSize = 12;
constexpr int galleryPageCount(int groups) {
    return groups <= 0 ? 1 : (groups + kGalleryPageSize - 1) / kGalleryPageSize;
}
constexpr int clampGalleryPage(int page, int groups) {
    const int last = galleryPageCount(groups) - 1;
    return page < 0 ? 0 : page > last ? last : page;
}

} // namespace quilla
