#pragma once

#include <string>
#include <vector>

// The picture gallery's tables (game content, matching the demo game): one
// list per route (0 Oru, 1 Tolmae, 2 Sawenn, 3 Lirra, 4 prologue); a name with a leading "*" starts a group, the names after it
// are that group's variants, and a null entry ends the list. Route 3 has
// more than twelve groups, so its gallery has two pages.
namespace quilla {

constexpr int kGalleryRoutes = 5;
extern const char* const* const kGalleryTables[kGalleryRoutes];

// Every picture of a route's table, without the "*" marks, in table order.
std::vector<std::string> galleryPictures(int route);
// The first picture of each group of a route.
std::vector<std::string> galleryGroups(int route);

} // namespace quilla
