/*
 * Holds the picture names of each route as null-ended lists and turns them into flat lists or
 * groups. A leading "*" carries all of the structure, and the functions strip it before a name
 * leaves this code, so callers can use the results directly as picture names.
 */
#include "menus/GalleryTable.h"

namespace quilla {
namespace {

const char* const kOru[] = {"*ev_oru001.png", "*ev_oru002.png", "*ev_oru003.png", "*ev_oru004.png",
                            nullptr};
const char* const kTolmae[] = {"*ev_tolmae001.png", "*ev_tolmae002.png", "*ev_tolmae003.png",
                               "*ev_tolmae004.png", nullptr};
const char* const kSawenn[] = {"*ev_sawenn001.png", "*ev_sawenn002.png", "*ev_sawenn003.png",
                               "*ev_sawenn004.png", "*ev_sawenn005.png", nullptr};
// Variants share a group with the marked name before them: 005a and 005b form one group, 010a to
// 010c another. The 17 names thus make 14 groups.
const char* const kLirra[] = {"*ev_lirra001.png", "*ev_lirra002.png",  "*ev_lirra003.png",
                              "*ev_lirra004.png", "*ev_lirra005a.png", "ev_lirra005b.png",
                              "*ev_lirra006.png", "*ev_lirra007.png",  "*ev_lirra008.png",
                              "*ev_lirra009.png", "*ev_lirra010a.png", "ev_lirra010b.png",
                              "ev_lirra010c.png", "*ev_lirra011.png",  "*ev_lirra012.png",
                              "*ev_lirra013.png", "*ev_lirra014.png",  nullptr};
const char* const kPrologue[] = {"*bg_train.png",
                                 "*bg_station.png",
                                 "*bg_panorama.png",
                                 "*bg_tower_tall.png",
                                 "*bg_lighthouse_in.png",
                                 "*bg_sea_night.png",
                                 nullptr};

} // namespace

// The position is the route number, and the gallery page indexes its backgrounds and themes with
// the same number, so the order must stay in step with those.
const char* const* const kGalleryTables[kGalleryRoutes] = {kOru, kTolmae, kSawenn, kLirra,
                                                           kPrologue};

std::vector<std::string> galleryPictures(int route) {
    std::vector<std::string> names;
    if (route < 0 || route >= kGalleryRoutes) return names;
    // The loop has no other bound than the null entry, so each table must end with one.
    for (const char* const* entry = kGalleryTables[route]; *entry; ++entry)
        names.emplace_back(**entry == '*' ? *entry + 1 : *entry);
    return names;
}

std::vector<std::string> galleryGroups(int route) {
    std::vector<std::string> names;
    if (route < 0 || route >= kGalleryRoutes) return names;
    // Variants are skipped, so Lirra yields "ev_lirra005a.png" but not "ev_lirra005b.png".
    for (const char* const* entry = kGalleryTables[route]; *entry; ++entry)
        if (**entry == '*') names.emplace_back(*entry + 1);
    return names;
}

std::vector<std::vector<std::string>> galleryGroupLists(const char* const* table) {
    std::vector<std::vector<std::string>> groups;
    // A null table counts as one without groups.
    if (!table) return groups;
    for (const char* const* entry = table; *entry; ++entry) {
        // A mark opens a new group that already holds its first name, so no group in the result is
        // empty. An unmarked name joins the group opened last.
        if (**entry == '*')
            groups.push_back({std::string(*entry + 1)});
        else if (!groups.empty())
            groups.back().emplace_back(*entry);
    }
    return groups;
}

std::vector<std::vector<std::string>> galleryGroupLists(int route) {
    // The route is checked before it is used as an index.
    if (route < 0 || route >= kGalleryRoutes) return {};
    return galleryGroupLists(kGalleryTables[route]);
}

} // namespace quilla
