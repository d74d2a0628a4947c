#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
// that changes the picture, the panel or the sounds records its new value
// here, so that saving needs nothing else and loading replays the same
// operations. Copying the record gives an independent snapshot.
//
// The record has two text forms: the long form, a list of "!" variables
// written into the game variables before a save, and the compact form, short
// key/value lines kept with every backlog entry. Both forms are plain
// name/value pairs here so that the save code does not depend on the
// variable store. Strings are raw Shift-JIS bytes; since both forms are
// line based with tab separators, a string is written only up to its first
// tab, line break or NUL byte.
struct SaveStateRecord {
    static constexpr int kStandSlots = 10;

    // --- script position ---
    std::string scriptFile;
    int scriptPointer = -1; // index of the command being executed
    int scriptId = -1;      // id of the last command that carried one

    // --- font (never changed by commands, carried for the save format) ---
    int fontColor = 16777215;
    int fontSize = 22;
    int rubySize = 10;

    // --- message panel (.panel) ---
    int panelMode = 0;
    std::string panelFile;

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

    // --- music and looping sounds (.playBGM, .playSE, .playSE2) ---
    std::string bgmName;
    int bgmVolume = 100;
    std::string se1Name;
    std::string se2Name;

    // --- screen effect (.effect) ---
    std::string effectMethod;
    std::string effectFile;
    int effectCount = -1;
    int effectSpeed = -1;
    int effectParam = -1;

    // --- transitions (.transition): how later stage changes are shown ---
    int transitionMethod = 0;
    std::string transitionRule;
    int transitionParam = 50;

    // --- rotations (.rotateBG, .rotateFG) ---
    StageRotation bgRotation;
    StageRotation fgRotation;

    // --- extra list: never set by a command, only carried from a loaded
    // game into the next save. Kept as read, in its order. ---
    std::vector<std::pair<int, std::string>> extras;

    void setScript(std::string file) { scriptFile = std::move(file); }
    void setPointer(int pointer) { scriptPointer = pointer; }
    void setId(int id) { scriptId = id; }
    void setPanel(int mode, std::string file);
    void setStage(std::string fg, int fgx, int fgy, std::string bg, int bgx, int bgy,
                  const std::array<StageStand, kStandSlots>& standList);
    void setFrame(std::string name) { frameName = std::move(name); }
    void setOverlay(std::string fg, std::string bg, std::string st);
    void setScreen(std::string fg, std::string bg, std::string st);
    void setHsv(int bh, int bs, int bv, int sh, int ss, int sv);
    void setBgm(std::string name) { bgmName = std::move(name); }
    void setBgmVolume(int volume) { bgmVolume = volume; }
    void setSe1(std::string name) { se1Name = std::move(name); }
    void setSe2(std::string name) { se2Name = std::move(name); }
    void setEffect(std::string method, std::string file, int count, int speed, int param);
    void setTransition(int method, std::string rule, int param);
    void setBgRotation(const StageRotation& rotation) { bgRotation = rotation; }
    void setFgRotation(const StageRotation& rotation) { fgRotation = rotation; }

    // Whether the stage parts of the two records are equal (pictures,
    // positions, stands, colour adjustment, frame, filters, effect and
    // rotations).
    bool sameStage(const SaveStateRecord& other) const;
    // Whether panel mode and panel file are equal.
    bool samePanel(const SaveStateRecord& other) const;
    // Whether the BGM and both looping sound names are equal.
    bool sameSounds(const SaveStateRecord& other) const;

    bool operator==(const SaveStateRecord&) const = default;

    // The long form: the "!" variables in the order they are written.
    std::vector<std::pair<std::string, std::string>> longForm() const;
    // Reads the long form through a lookup of variable names (missing: none).
    // Missing ints and angles keep their defaults, missing strings are empty.
    using Lookup = std::function<std::optional<std::string>(std::string_view name)>;
    static SaveStateRecord fromLongForm(const Lookup& get);

    // The compact form: key and value of each line, in order.
    std::vector<std::pair<std::string, std::string>> compactForm() const;
    // Reads the compact form from its lines by key; anything missing reads as
    // 0 or empty (so a missing pointer is 0, not -1).
    static SaveStateRecord
    fromCompactForm(const std::map<std::string, std::string, std::less<>>& lines);

    // The angle encoding: 16 upper-case hex digits, the eight bytes of the
    // double least significant first. The reader looks at the first 16
    // characters and gives none when they are fewer or not all hex digits.
    static std::string encodeDouble(double value);
    static std::optional<double> decodeDouble(std::string_view text);
};

} // namespace quilla
