/*
 * Keeps the replay lists as constant arrays, one per route, and hands them out as spans without
 * copying. The arrays and their string literals last as long as the program, so callers may keep
 * the views. Row order matters, because EventListScene derives an entry's slot from its row.
 */
#include "menus/EventTable.h"

#include <array>

namespace quilla {
namespace {

constexpr EventEntry kOru[] = {
    {"evB_004.png", "B_004", "オルイベント1", "evB_004.sc"},
    {"evB_008.png", "B_008", "オルイベント2", "evB_008.sc"},
    {"evB_011.png", "B_011", "オルイベント3", "evB_011.sc"},
    {"evB_015.png", "B_015", "オルイベント4", "evB_015.sc"},
};
constexpr EventEntry kTolmae[] = {
    {"evC_007.png", "C_007", "トルマエイベント1", "evC_007.sc"},
    {"evC_012.png", "C_012", "トルマエイベント2", "evC_012.sc"},
    {"evC_015.png", "C_015", "トルマエイベント3", "evC_015.sc"},
    {"evC_017.png", "C_017", "トルマエイベント4", "evC_017.sc"},
};
constexpr EventEntry kSawenn[] = {
    {"evD_004.png", "D_004", "サウェンイベント1", "evD_004.sc"},
    {"evD_005.png", "D_005", "サウェンイベント2", "evD_005.sc"},
    {"evD_006.png", "D_006", "サウェンイベント3", "evD_006.sc"},
    {"evD_007.png", "D_007", "サウェンイベント4", "evD_007.sc"},
    {"evD_009.png", "D_009", "サウェンイベント5", "evD_009.sc"},
    {"evD_013.png", "D_013", "サウェンイベント6", "evD_013.sc"},
    {"evD_015.png", "D_015", "サウェンイベント7", "evD_015.sc"},
};
constexpr EventEntry kLirra[] = {
    {"evE_007.png", "E_007", "リライベント1", "evE_007.sc"},
    {"evE_008.png", "E_008", "リライベント2", "evE_008.sc"},
};
// The second row is unlocked by a variable that is not named after its picture, unlike the other
// rows.
constexpr EventEntry kPrologue[] = {
    {"evA_001.png", "A_001", "オープニングムービー", "evA_001.sc"},
    {"evMov.png", "clearLirra", "ムービー連続再生", "evMov.sc"},
};

} // namespace

std::span<const EventEntry> eventTable(int route) {
    switch (route) {
    case 0:
        return kOru;
    case 1:
        return kTolmae;
    case 2:
        return kSawenn;
    case 3:
        return kLirra;
    case 4:
        return kPrologue;
    // The empty span lets a caller's loop run zero times, with no error to handle.
    default:
        return {};
    }
}

} // namespace quilla
