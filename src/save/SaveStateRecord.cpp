/*
 * Stores related presentation values in groups and compares two records group by group, so a
 * caller can tell which part differs. The setters overwrite their whole group unchecked and leave
 * the other groups alone. Their strings arrive by value and are moved in, which spares a second
 * copy. The comparisons each cover a subset of what operator== compares.
 */
#include "save/SaveStateRecord.h"

namespace quilla {

void SaveStateRecord::setPanel(int mode, std::string file) {
    panelMode = mode;
    panelFile = std::move(file);
}

void SaveStateRecord::setEffect(std::string method, std::string file, int count, int speed,
                                int param) {
    effectMethod = std::move(method);
    effectFile = std::move(file);
    effectCount = count;
    effectSpeed = speed;
    effectParam = param;
}

void SaveStateRecord::setTransition(int method, std::string rule, int param) {
    transitionMethod = method;
    transitionRule = std::move(rule);
    transitionParam = param;
}

// Foreground arguments come before background ones. All ten slots are replaced, so the caller must
// pass the stands it wants to keep.
void SaveStateRecord::setStage(std::string fg, int fgx, int fgy, std::string bg, int bgx, int bgy,
                               const std::array<StageStand, kStandSlots>& standList) {
    fgName = std::move(fg);
    bgName = std::move(bg);
    fgX = fgx;
    fgY = fgy;
    bgX = bgx;
    bgY = bgy;
    stands = standList;
}

void SaveStateRecord::setOverlay(std::string fg, std::string bg, std::string st) {
    overlayFg = std::move(fg);
    overlayBg = std::move(bg);
    overlaySt = std::move(st);
}

void SaveStateRecord::setScreen(std::string fg, std::string bg, std::string st) {
    screenFg = std::move(fg);
    screenBg = std::move(bg);
    screenSt = std::move(st);
}

void SaveStateRecord::setHsv(int bh, int bs, int bv, int sh, int ss, int sv) {
    bgH = bh;
    bgS = bs;
    bgV = bv;
    stH = sh;
    stS = ss;
    stV = sv;
}

bool SaveStateRecord::sameStage(const SaveStateRecord& o) const {
    return fgName == o.fgName && bgName == o.bgName && bgX == o.bgX && bgY == o.bgY &&
           fgX == o.fgX && fgY == o.fgY && stands == o.stands && bgH == o.bgH && bgS == o.bgS &&
           bgV == o.bgV && stH == o.stH && stS == o.stS && stV == o.stV &&
           frameName == o.frameName && overlayFg == o.overlayFg && overlayBg == o.overlayBg &&
           overlaySt == o.overlaySt && screenFg == o.screenFg && screenBg == o.screenBg &&
           screenSt == o.screenSt && effectMethod == o.effectMethod && effectFile == o.effectFile &&
           effectCount == o.effectCount && effectSpeed == o.effectSpeed &&
           effectParam == o.effectParam && bgRotation == o.bgRotation && fgRotation == o.fgRotation;
}

bool SaveStateRecord::samePanel(const SaveStateRecord& o) const {
    return panelMode == o.panelMode && panelFile == o.panelFile;
}

// Volume is left out: equal names with bgmVolume 100 and 60 still match.
bool SaveStateRecord::sameSounds(const SaveStateRecord& o) const {
    return bgmName == o.bgmName && se1Name == o.se1Name && se2Name == o.se2Name;
}

} // namespace quilla
