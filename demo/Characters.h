#pragma once

#include "demo/Draw.h"

#include <array>

// The demo's cast: the file-name stem of each character's pictures, the
// voice-owner code that starts their voice file names, the name as the
// scripts write it (the lip-sync key) and their colours.
namespace quilla::demo {

struct Character {
    const char* stem;  // "oru": st_oru1_normal.png
    const char* voice; // "or": or0001.ogg
    const char* name;  // UTF-8, as in the scripts' speaker column
    std::uint32_t hair;
    std::uint32_t dress;
    std::uint32_t eyes;
    int voicePitch; // Hz of the synthetic voice
};

inline constexpr std::array<Character, 6> kCast = {{
    {"oru", "or", "オル", rgb(230, 120, 50), rgb(50, 90, 180), rgb(60, 120, 200), 260},
    {"tolmae", "to", "トルマエ", rgb(40, 40, 90), rgb(110, 120, 150), rgb(90, 60, 140), 220},
    {"sawenn", "sa", "サウェン", rgb(60, 150, 90), rgb(230, 190, 60), rgb(40, 130, 70), 300},
    {"lirra", "li", "リラ", rgb(225, 230, 250), rgb(160, 190, 235), rgb(120, 160, 230), 340},
    {"feldra", "fe", "フェルドラ", rgb(170, 170, 175), rgb(120, 40, 50), rgb(80, 80, 80), 170},
    {"mina", "mi", "ミーナ", rgb(130, 80, 50), rgb(240, 150, 180), rgb(120, 80, 40), 380},
}};

} // namespace quilla::demo
