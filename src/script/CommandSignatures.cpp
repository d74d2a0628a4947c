/*
 * Keeps the argument rules of the script commands in one table and answers lookups by keyword.
 * build() lists the rows, wrapping those whose handling of extra or missing arguments differs from
 * the default, then sorts them by keyword. commandSignatures() builds the table on its first call
 * and hands out the same one afterwards. findSignature() searches it by halving, so it depends on
 * the sort and on both using the same comparison.
 */
#include "script/CommandSignatures.h"

#include <algorithm>

namespace quilla {

namespace {

using K = ArgKind;
// The same -1 that CommandSignature::maxArgs takes as "no limit".
constexpr int kAny = -1;

// Builds one row: fatal counts say the command does nothing outside them.
CommandSignature row(std::string_view keyword, int minArgs, int maxArgs, std::vector<ArgKind> args,
                     ArgKind rest = K::Anything) {
    // Flags not set here keep the struct's defaults: extra arguments are ignored, missing ones are
    // fatal. exactly() and defaulted() each turn one of these round.
    CommandSignature s;
    s.keyword = keyword;
    s.minArgs = minArgs;
    s.maxArgs = maxArgs;
    s.args = std::move(args);
    s.rest = rest;
    return s;
}

// Makes surplus arguments fatal. A ".if" with five arguments does nothing, while a ".goto" with
// two still jumps and ignores the second.
CommandSignature exactly(CommandSignature s) {
    s.extraIsFatal = true;
    return s;
}

// Lets a command run with too few arguments. This is separate from minArgs: ".playVoice" states a
// minimum of one, yet a bare ".playVoice" is not fatal.
CommandSignature defaulted(CommandSignature s) {
    s.missingIsFatal = false;
    return s;
}

std::vector<CommandSignature> build() {
    // Keywords are views, not copies, so a row needs text that outlives the table, as string
    // literals do. Rows may stand in any order here. For ".rotateBG", kindAt(0) gives RotateAction
    // and every later index falls through to Integer.
    std::vector<CommandSignature> table = {
        row(";", 0, kAny, {}),
        row("#include", 1, 1, {K::Script}),
        row(".label", 1, 1, {K::LabelName}),
        row(".goto", 1, 1, {K::Label}),
        exactly(row(".if", 4, 4, {K::Text, K::Comparison, K::Text, K::Label})),
        row(".pragma", 1, 1, {K::Pragma}),
        row(".exec", 1, kAny, {K::Text}, K::Text),
        row(".chain", 1, 1, {K::ChainTarget}),
        row(".end", 0, 0, {}),
        row(".debug", 0, kAny, {}),
        row(".deleteVar", 1, 1, {K::Text}),
        defaulted(row(".wait", 0, 1, {K::Integer})),
        defaulted(row(".setTimer", 0, 1, {K::Integer})),
        defaulted(row(".waitTimer", 0, 1, {K::Integer})),
        defaulted(row(".waitBGM", 0, 1, {K::Integer})),
        defaulted(row(".waitAnimation", 0, 2, {K::Integer, K::Flag})),
        exactly(row(".message", 4, 4, {K::Integer, K::Voice, K::Speaker, K::MessageText})),
        row(".select", 1, 4, {}, K::Choice),
        row(".panel", 1, 3, {K::Integer, K::Integer, K::SystemPicture}),
        row(".stage", 4, kAny, {}, K::StageLayout),
        defaulted(row(".overlay", 0, 3, {}, K::SystemPicture)),
        defaulted(row(".screen", 0, 3, {}, K::SystemPicture)),
        defaulted(row(".frame", 0, 1, {K::Background})),
        exactly(row(".HSVfilter", 6, 6, {}, K::Integer)),
        row(".transition", 3, 3, {K::Integer, K::RulePicture, K::Integer}),
        row(".effect", 0, 5, {K::EffectName, K::EffectFile, K::Integer, K::Integer, K::Integer}),
        row(".vscroll", 1, 2, {K::Integer, K::Integer}),
        row(".hscroll", 1, 2, {K::Integer, K::Integer}),
        row(".scroll", 2, 3, {K::Integer, K::Integer, K::Integer}),
        row(".scrollFG", 2, 3, {K::Integer, K::Integer, K::Integer}),
        row(".scrollAcc", 2, 3, {K::Integer, K::Integer, K::Integer}),
        defaulted(row(".wscroll", 0, 2, {K::Integer, K::Integer})),
        defaulted(row(".endScroll", 0, 1, {K::Flag})),
        row(".rotateBG", 1, 9, {K::RotateAction}, K::Integer),
        row(".rotateFG", 1, 9, {K::RotateAction}, K::Integer),
        row(".cutin", 1, 2, {K::CutinAction, K::CutinPicture}),
        exactly(row(".shakeScreen", 3, 3, {K::Text, K::Integer, K::Integer})),
        defaulted(row(".playVoice", 1, 1, {K::Voice})),
        defaulted(row(".playBGM", 1, 4, {K::Music, K::Integer, K::Integer, K::Integer})),
        defaulted(row(".playSE", 1, 4, {K::SoundEffect, K::LoopFlag, K::Integer, K::Integer})),
        defaulted(row(".playSE2", 1, 4, {K::SoundEffect, K::LoopFlag, K::Integer, K::Integer})),
        row(".movie", 4, 7,
            {K::Integer, K::Movie, K::Integer, K::Integer, K::Flag, K::Integer, K::Integer}),
        row(".movie2", 6, 9,
            {K::Movie, K::Integer, K::Integer, K::Music, K::Integer, K::Integer, K::Flag,
             K::Integer, K::Integer}),
    };
    // Three arguments set a text, five compute a value; anything else sets nothing.
    for (std::string_view keyword : {".set", ".setGlobal"}) {
        // The range 3 to 5 alone would let four arguments pass; exactCounts rules that out.
        CommandSignature s =
            row(keyword, 3, 5, {K::Text, K::Text, K::Text, K::Arithmetic, K::Text});
        s.exactCounts = {3, 5};
        s.extraIsFatal = true;
        table.push_back(std::move(s));
    }
    // Byte order puts "#include" before the dotted names, ";" after them, and ".HSVfilter" before
    // ".chain", since capitals sort first. The comparison must stay in step with the one in
    // findSignature().
    std::sort(table.begin(), table.end(), [](const CommandSignature& a, const CommandSignature& b) {
        return a.keyword < b.keyword;
    });
    return table;
}

} // namespace

const std::vector<CommandSignature>& commandSignatures() {
    // Initialised once, on the first call, and not changed afterwards, so pointers and references
    // into it stay good for as long as the program runs.
    static const std::vector<CommandSignature> table = build();
    return table;
}

const CommandSignature* findSignature(std::string_view keyword) {
    const auto& table = commandSignatures();
    // Finds the first row not below the keyword, which need not be a match: ".wai" lands on
    // ".wait". Hence the equality test before the row is returned, and the end test before it is
    // dereferenced.
    auto it = std::lower_bound(
        table.begin(), table.end(), keyword,
        [](const CommandSignature& s, std::string_view k) { return s.keyword < k; });
    return it != table.end() && it->keyword == keyword ? &*it : nullptr;
}

} // namespace quilla
