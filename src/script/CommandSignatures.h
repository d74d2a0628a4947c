#pragma once

#include <string_view>
#include <vector>

namespace quilla {

// What one argument of a script command is, as far as a checker can tell
// from the script text alone.
enum class ArgKind {
    Text,          // free text, variable name or operand
    Integer,       // decimal number; empty asks for the default
    Flag,          // 1-9/T/t true, 0/F/f false; empty asks for the default
    LoopFlag,      // looping switch of a sound effect: only a lower-case "t" loops
    LabelName,     // the label that this line defines
    Label,         // a label of the running script
    Script,        // a script entry of the script archive
    ChainTarget,   // script[#label]
    Choice,        // caption:label
    Comparison,    // ==, !=, >, <, >=, <=
    Arithmetic,    // +, -, *, /, %, &, |
    Pragma,        // a .pragma switch
    Background,    // picture of the background archive
    Standing,      // picture of the standing-picture archive
    SystemPicture, // picture of the system archive
    RulePicture,   // system picture; a name shorter than two bytes means none
    Music,         // sound of the music archive (name[:name2][vol,pan])
    Voice,         // sound of the voice archive
    SoundEffect,   // sound of the sound-effect archive
    Movie,         // entry of the movie archive
    Speaker,       // speaker name shown over a message
    MessageText,   // text with markup
    StageLayout,   // the rest of a .stage line: FG [fgx fgy] BG x y {ST pos[,offs]}
    EffectName,    // the screen effect
    EffectFile,    // the effect's file, read according to the effect name
    CutinAction,   // load, present, release, releaseall
    CutinPicture,  // background picture named by a .cutin
    RotateAction,  // set, start, wait, end
    Anything,      // not examined (comments, .debug)
};

// The arguments a keyword takes. Arguments beyond `args` are of kind `rest`.
struct CommandSignature {
    std::string_view keyword;
    int minArgs = 0;
    int maxArgs = 0; // -1: no limit
    // Counts that are the only ones accepted between min and max (.set takes
    // three or five); empty: every count in range.
    std::vector<int> exactCounts;
    // Whether arguments beyond maxArgs make the command do nothing (true) or
    // are merely ignored (false).
    bool extraIsFatal = false;
    // Whether too few arguments make the command do nothing (true) or leave
    // the missing ones at their defaults (false).
    bool missingIsFatal = true;
    std::vector<ArgKind> args;
    ArgKind rest = ArgKind::Anything;

    ArgKind kindAt(std::size_t index) const { return index < args.size() ? args[index] : rest; }
};

// One signature per keyword of the standard command set, in byte order.
const std::vector<CommandSignature>& commandSignatures();

// The signature of a keyword, or none.
const CommandSignature* findSignature(std::string_view keyword);

} // namespace quilla
