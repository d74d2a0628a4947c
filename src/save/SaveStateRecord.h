#pragma once

#include <array>
#include <string>

namespace quilla {

// One standing-picture slot of a stage: its name (empty when the slot is
// unused), its horizontal position and its offset.
struct StageStand {
    std::string name;
    int position = 0;
    int offset = 0;

    bool operator==(const StageStand&) const = default;
};

// A rotation of the background or the foreground: an angle in radians and the
// picture point `source` that is placed on the screen point `dest`.
struct StageRotation {
    double angle = 0.0;
    int destX = 0;
    int destY = 0;
    int sourceX = 0;
    int sourceY = 0;

    bool operator==(const StageRotation&) const = default;
};

// The declarative state of the presentation as typed fields: every command
// that changes the picture records its new value here, so that saving needs
// nothing else and loading replays the same operations. This holds the
// stage's and transition fields; the script position, panel, sound and
// effect fields and the text forms join it with the save files.
struct SaveStateRecord {
    static constexpr int kStandSlots = 10;

    // --- stage (.stage) ---
    std::string fgName;
    std::string bgName;
    int bgX = 0;
    int bgY = 0;
    int fgX = 0;
    int fgY = 0;
    std::array<StageStand, kStandSlots> stands;

    // --- frame (.frame) ---
    std::string frameName;
    int frameParam = -1;

    // --- filter pictures (.overlay, .screen) ---
    std::string overlayFg, overlayBg, overlaySt;
    std::string screenFg, screenBg, screenSt;

    // --- colour adjustment (.HSVfilter) ---
    int bgH = 0, bgS = 0, bgV = 0;
    int stH = 0, stS = 0, stV = 0;

    // --- transitions (.transition): how later stage changes are shown ---
    int transitionMethod = 0;
    std::string transitionRule;
    int transitionParam = 50;

    // --- rotations (.rotateBG, .rotateFG) ---
    StageRotation bgRotation;
    StageRotation fgRotation;

    void setStage(std::string fg, int fgx, int fgy, std::string bg, int bgx, int bgy,
                  const std::array<StageStand, kStandSlots>& standList);
    void setFrame(std::string name) { frameName = std::move(name); }
    void setOverlay(std::string fg, std::string bg, std::string st);
    void setScreen(std::string fg, std::string bg, std::string st);
    void setHsv(int bh, int bs, int bv, int sh, int ss, int sv);
    void setBgRotation(const StageRotation& rotation) { bgRotation = rotation; }
    void setFgRotation(const StageRotation& rotation) { fgRotation = rotation; }

    // Whether the stage parts of the two records are equal (pictures,
    // positions, stands, colour adjustment, frame, filters and rotations).
    bool sameStage(const SaveStateRecord& other) const;
};

} // namespace quilla
