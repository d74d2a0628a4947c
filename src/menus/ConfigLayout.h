#pragma once

#include "util/Rect.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quilla::config {

// Where everything of the configuration page lies. The page picture paints
// the labels, frames and buttons; the program knows its controls only as
// these rectangles and draws only what moves (knobs, marks, the hover ring,
// the font boxes).

// The groups, in the order they are drawn when the screen opens.
enum class Group {
    Speeds,
    Font,
    PlayMode,
    ScreenMode,
    Display,
    VoiceOptions,
    Background,
    Sound,
    VoiceSwitches,
    Ok,
    Cancel,
};
inline constexpr int kGroupCount = 11;

// A group's rectangle is both where the pointer is tested first and the area
// restored from the clean page before the group is drawn again.
struct GroupArea {
    Group group;
    Rect rect;
};
inline constexpr std::array<GroupArea, kGroupCount> kGroups{{
    {Group::Speeds, {14, 33, 265, 302}},
    {Group::Font, {14, 327, 265, 489}},
    {Group::PlayMode, {14, 513, 265, 582}},
    {Group::ScreenMode, {277, 33, 527, 134}},
    {Group::Display, {277, 161, 527, 358}},
    {Group::VoiceOptions, {277, 385, 527, 489}},
    {Group::Background, {277, 513, 527, 582}},
    {Group::Sound, {539, 33, 789, 273}},
    {Group::VoiceSwitches, {539, 303, 789, 489}},
    {Group::Ok, {558, 513, 661, 555}},
    {Group::Cancel, {672, 513, 781, 555}},
}};

constexpr const Rect& groupRect(Group group) {
    return kGroups[static_cast<std::size_t>(group)].rect;
}

// Control codes.
namespace code {
inline constexpr int kNone = 0;
inline constexpr int kSpeedUnread = 1, kSpeedRead = 2, kSpeedAutoPlay = 3;
inline constexpr int kPreviousFont = 4, kNextFont = 5;
inline constexpr int kAutoPlay = 6, kSkip = 7;
inline constexpr int kFullScreen = 8, kWindow = 9;
inline constexpr int kScreenEffect = 10, kAnimation = 11, kShadow = 12, kSkipShowing = 13;
inline constexpr int kBacklogVoice = 14, kStopVoiceAtNext = 15;
inline constexpr int kProgressInBackground = 16;
inline constexpr int kVolumeBGM = 17, kVolumeVoice = 18, kVolumeSE = 19;
inline constexpr int kMuteBGM = 20, kMuteVoice = 21, kMuteSE = 22;
inline constexpr int kTestBGM = 23, kTestVoice = 24, kTestSE = 25;
inline constexpr int kFirstVoiceSwitch = 26, kLastVoiceSwitch = 32;
inline constexpr int kOk = 100, kCancel = 101;
} // namespace code

// A control: its hit area (left and top inside), its group, and for a switch
// or a choice the top-left corner of its mark. Sliders carry the x their
// positions count from.
struct Control {
    int code;
    Group group;
    Rect area;
    int markX = -1;
    int markY = -1;
};

inline constexpr std::array<Control, 34> kControls{{
    {code::kSpeedUnread, Group::Speeds, {18, 87, 262, 123}, -1, 94},
    {code::kSpeedRead, Group::Speeds, {18, 123, 262, 191}, -1, 164},
    {code::kSpeedAutoPlay, Group::Speeds, {18, 227, 262, 262}, -1, 238},
    {code::kPreviousFont, Group::Font, {215, 409, 242, 437}},
    {code::kNextFont, Group::Font, {215, 445, 242, 471}},
    {code::kAutoPlay, Group::PlayMode, {40, 542, 131, 572}, 47, 536},
    {code::kSkip, Group::PlayMode, {147, 542, 237, 572}, 158, 536},
    {code::kFullScreen, Group::ScreenMode, {298, 50, 515, 86}, 304, 46},
    {code::kWindow, Group::ScreenMode, {298, 94, 515, 125}, 304, 88},
    {code::kScreenEffect, Group::Display, {298, 185, 515, 218}, 304, 180},
    {code::kAnimation, Group::Display, {298, 228, 515, 259}, 304, 220},
    {code::kShadow, Group::Display, {298, 271, 515, 306}, 304, 265},
    {code::kSkipShowing, Group::Display, {298, 317, 515, 349}, 304, 313},
    {code::kBacklogVoice, Group::VoiceOptions, {298, 407, 515, 443}, 304, 405},
    {code::kStopVoiceAtNext, Group::VoiceOptions, {298, 453, 515, 485}, 304, 447},
    {code::kProgressInBackground, Group::Background, {298, 542, 515, 576}, 304, 536},
    {code::kVolumeBGM, Group::Sound, {544, 92, 787, 124}, -1, 99},
    {code::kVolumeVoice, Group::Sound, {544, 154, 787, 186}, -1, 160},
    {code::kVolumeSE, Group::Sound, {544, 216, 787, 247}, -1, 222},
    {code::kMuteBGM, Group::Sound, {711, 66, 772, 87}, 715, 64},
    {code::kMuteVoice, Group::Sound, {711, 128, 772, 149}, 715, 123},
    {code::kMuteSE, Group::Sound, {711, 194, 772, 215}, 715, 187},
    {code::kTestBGM, Group::Sound, {667, 66, 705, 87}},
    {code::kTestVoice, Group::Sound, {667, 128, 705, 149}},
    {code::kTestSE, Group::Sound, {667, 194, 705, 215}},
    {26, Group::VoiceSwitches, {558, 324, 661, 349}, 562, 313},
    {27, Group::VoiceSwitches, {558, 365, 661, 395}, 562, 359},
    {28, Group::VoiceSwitches, {558, 410, 661, 438}, 562, 402},
    {29, Group::VoiceSwitches, {558, 452, 661, 477}, 562, 443},
    {30, Group::VoiceSwitches, {672, 324, 781, 349}, 676, 314},
    {31, Group::VoiceSwitches, {672, 365, 781, 395}, 676, 359},
    {32, Group::VoiceSwitches, {672, 410, 781, 438}, 676, 401},
    {code::kOk, Group::Ok, {558, 513, 661, 555}, 549, 507},
    {code::kCancel, Group::Cancel, {672, 513, 781, 555}, 674, 507},
}};

// The control of a code, or none.
constexpr const Control* control(int c) {
    for (const Control& each : kControls)
        if (each.code == c) return &each;
    return nullptr;
}

constexpr bool isSpeedSlider(int c) {
    return c >= code::kSpeedUnread && c <= code::kSpeedAutoPlay;
}
constexpr bool isVolumeSlider(int c) {
    return c >= code::kVolumeBGM && c <= code::kVolumeSE;
}
constexpr bool isSlider(int c) {
    return isSpeedSlider(c) || isVolumeSlider(c);
}
constexpr bool isRing(int c) {
    return c == code::kOk || c == code::kCancel;
}

// --- slider arithmetic ---
// The knob travels 214 pixels. A pointer position counts from the slider's
// origin x (18 for the speeds, 544 for the volumes); the track starts 16 (or
// 17) pixels further, and the knob is drawn 26 (or 550) pixels from the left
// of the page at the value's share of the travel.
inline constexpr int kTravel = 214;
inline constexpr int kSpeedOrigin = 18;
inline constexpr int kVolumeOrigin = 544;
inline constexpr int kSpeedTrackStart = 16;
inline constexpr int kVolumeTrackStart = 17;
inline constexpr int kSpeedKnobX = 26;
inline constexpr int kVolumeKnobX = 550;

constexpr int sliderOrigin(int c) {
    return isVolumeSlider(c) ? kVolumeOrigin : kSpeedOrigin;
}

// The value 0 to 100 a slider takes at `position` (pointer x minus origin).
constexpr int sliderValue(int c, int position) {
    const int t = std::clamp(position - (isVolumeSlider(c) ? kVolumeTrackStart : kSpeedTrackStart),
                             0, kTravel);
    return t * 100 / kTravel;
}

// The x of the knob's left edge for `value`. A value from the settings file
// may be anything: the knob stays on its track.
constexpr int knobX(int c, int value) {
    const std::int64_t k =
        std::clamp<std::int64_t>(std::int64_t{kTravel} * value / 100, 0, kTravel);
    return static_cast<int>(k) + (isVolumeSlider(c) ? kVolumeKnobX : kSpeedKnobX);
}

} // namespace quilla::config
