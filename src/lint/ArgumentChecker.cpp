/*
 * Checks script commands one at a time and files errors and warnings under the command's file and
 * line. The number of arguments comes first; if it is one that makes the command do nothing, the
 * arguments themselves are not looked at. Otherwise each argument goes to the check for its kind,
 * and those that name archive entries end in the same existence test. Nothing is carried over from
 * one command to the next except the list of findings. Script text is converted to UTF-8 only when
 * a message is put together.
 */
#include "lint/ArgumentChecker.h"

#include "lint/TextCheck.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace quilla::lint {

namespace {

std::string inQuotes(std::string_view text) {
    return "\"" + sjis::toUtf8(text) + "\"";
}

// How a "%d" conversion reads the text: whole (a number), partly (digits
// then something else) or not at all.
enum class Numeric { Whole, Prefix, None };
// An optional sign is skipped first, and at least one digit must follow: "-12" is Whole, "12px" is
// Prefix, and "-", "px" and the empty text are None.
Numeric readInteger(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == digits) return Numeric::None;
    return i == text.size() ? Numeric::Whole : Numeric::Prefix;
}

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The comparison is exact, case included; a caller that wants to ignore case lowers the text
// first, as the rotate action does.
template <std::size_t N>
bool oneOf(std::string_view text, const std::array<std::string_view, N>& set) {
    for (std::string_view s : set)
        if (s == text) return true;
    return false;
}

constexpr std::array<std::string_view, 6> kComparisons = {"==", "!=", ">", "<", ">=", "<="};
// "*" is not in the set because it arrives as an empty argument, which has a warning of its own.
constexpr std::array<std::string_view, 6> kArithmetic = {"+", "-", "/", "%", "&", "|"};
constexpr std::array<std::string_view, 8> kPragmas = {
    "monologue",       "monologue_end",  "skip_disable",           "skip_enable",
    "disable_control", "enable_control", "clear_global_variables", "clear_local_variables"};
constexpr std::array<std::string_view, 18> kEffects = {
    "fadeout", "end",    "Crossing", "CrossFade", "CrossFade2", "Cutin",
    "Firefly", "Rain",   "RainH",    "Sakura",    "Snow",       "SnowH",
    "Snow2",   "Snow2H", "Snow2HR",  "WScroll",   "WScroll2",   "WScroll3"};
constexpr std::array<std::string_view, 4> kCutinActions = {"load", "present", "release",
                                                           "releaseall"};
constexpr std::array<std::string_view, 4> kRotateActions = {"set", "start", "wait", "end"};

} // namespace

ArgumentChecker::ArgumentChecker(const GameContent& game, FindingList& findings, PoolLookup pools)
    : game_(game), findings_(findings), pools_(std::move(pools)) {}

// The keyword is converted here, but `text` is added as it is, so callers must convert any script
// text they put in it, as inQuotes does.
void ArgumentChecker::error(const LintCommand& command, const std::string& text) {
    findings_.error(command.file, command.line, sjis::toUtf8(command.tokens[0]) + ": " + text);
}

void ArgumentChecker::warning(const LintCommand& command, const std::string& text) {
    findings_.warning(command.file, command.line, sjis::toUtf8(command.tokens[0]) + ": " + text);
}

void ArgumentChecker::check(const LintCommand& command, const LintPool& pool) {
    const CommandSignature* signature = findSignature(command.tokens[0]);
    if (!signature) return; // the loader keeps only keywords of the set, and each has one
    checkCount(command, *signature);
    const int count = static_cast<int>(command.tokens.size()) - 1;
    // This and the next two tests repeat the conditions under which checkCount reports that the
    // command does nothing. Complaints about single arguments would only add noise then. A change
    // to one place has to be made in the other too.
    if (count < signature->minArgs && signature->missingIsFatal) return;
    if (signature->extraIsFatal && signature->maxArgs >= 0 && count > signature->maxArgs) return;
    const auto& exact = signature->exactCounts;
    if (!exact.empty() && std::find(exact.begin(), exact.end(), count) == exact.end()) return;
    // A negative maximum means no upper limit. With a maximum of 3 and five arguments, only the
    // first three are looked at, as the rest are ignored when the command runs.
    const std::size_t looked = signature->maxArgs < 0 ? count : std::min(count, signature->maxArgs);
    for (std::size_t i = 0; i < looked; ++i)
        checkArgument(command, i, signature->kindAt(i), pool);
}

void ArgumentChecker::checkCount(const LintCommand& command, const CommandSignature& s) {
    // The first token is the keyword, so it is not counted.
    const int count = static_cast<int>(command.tokens.size()) - 1;
    const std::string got = ", not " + std::to_string(count);
    // A separator at the end of a line makes an empty last argument.
    const std::string trailing = count > 0 && command.tokens.back().empty()
                                     ? " (a blank at the end of the line adds an empty argument)"
                                     : "";
    // Filled only when both limits agree, and then used in both messages: with limits 2 and 2, one
    // argument gives "needs exactly 2 arguments, not 1". Otherwise the wording is "at least" or
    // "at most".
    const std::string takes = s.minArgs == s.maxArgs ? "exactly " + std::to_string(s.minArgs) : "";
    if (count < s.minArgs) {
        const std::string need = (takes.empty() ? "at least " + std::to_string(s.minArgs) : takes) +
                                 " argument" + (s.minArgs == 1 ? "" : "s") + got;
        if (s.missingIsFatal)
            error(command, "needs " + need + ": the command does nothing");
        else
            warning(command, "needs " + need + ": the missing ones take their defaults");
        return;
    }
    if (s.maxArgs >= 0 && count > s.maxArgs) {
        const std::string most = (takes.empty() ? "at most " + std::to_string(s.maxArgs) : takes) +
                                 " argument" + (s.maxArgs == 1 ? "" : "s") + got;
        if (s.extraIsFatal)
            error(command, "takes " + most + trailing + ": the command does nothing");
        else
            warning(command, "takes " + most + trailing + ": the rest are ignored");
        return;
    }
    // Some commands accept only certain counts within their limits. For the counts 1 and 4, two
    // arguments give "takes 1 or 4 arguments, not 2", and this is always an error.
    if (!s.exactCounts.empty() &&
        std::find(s.exactCounts.begin(), s.exactCounts.end(), count) == s.exactCounts.end()) {
        std::string counts;
        for (std::size_t i = 0; i < s.exactCounts.size(); ++i)
            counts += (i ? " or " : "") + std::to_string(s.exactCounts[i]);
        error(command,
              "takes " + counts + " arguments" + got + trailing + ": the command does nothing");
    }
}

void ArgumentChecker::checkInteger(const LintCommand& command, std::size_t index,
                                   const std::string& what) {
    const std::string& text = command.tokens[index + 1];
    // An empty argument passes without a finding.
    if (text.empty()) return;
    const Numeric n = readInteger(text);
    if (n == Numeric::None)
        error(command, what + " " + inQuotes(text) + " is not a number: the default is used");
    else if (n == Numeric::Prefix)
        warning(command, what + " " + inQuotes(text) + " is read only up to its first non-digit");
}

void ArgumentChecker::checkArgument(const LintCommand& command, std::size_t index, ArgKind kind,
                                    const LintPool& pool) {
    // `index` counts arguments from 0 while the tokens start with the keyword, hence the + 1; the
    // number shown in messages also starts at 1.
    const std::string& arg = command.tokens[index + 1];
    const std::string nth = "argument " + std::to_string(index + 1);
    switch (kind) {
    case ArgKind::Integer:
        checkInteger(command, index, nth);
        break;
    case ArgKind::Flag:
        // Only the first character decides: "True" and "0" pass, "yes" is reported.
        if (!arg.empty() &&
            std::string_view("0123456789TtFf").find(arg[0]) == std::string_view::npos)
            warning(command, nth + " " + inQuotes(arg) + " is not a flag: the default is used");
        break;
    case ArgKind::LoopFlag:
        // Only a leading capital "T" is reported, as it looks like a request to loop; other values
        // pass in silence.
        if (!arg.empty() && arg[0] == 'T')
            warning(command, nth + " " + inQuotes(arg) +
                                 " does not loop: only a lower-case \"t\" makes the sound loop");
        break;
    case ArgKind::LabelName:
        if (arg.empty()) error(command, "the label has no name");
        break;
    case ArgKind::Label:
        // Labels are looked up in the pool of the command's own script; those of other scripts are
        // reached through a chain target.
        if (arg.empty())
            error(command, "no label given");
        else if (!pool.hasLabel(arg))
            error(command, "no label " + inQuotes(arg) + " in this script");
        break;
    case ArgKind::ChainTarget:
        checkChain(command, arg);
        break;
    case ArgKind::Choice:
        checkChoice(command, arg, pool);
        break;
    case ArgKind::Comparison:
        if (!oneOf(arg, kComparisons))
            error(command, inQuotes(arg) + " is not a comparison: the command never jumps");
        break;
    case ArgKind::Arithmetic:
        if (arg.empty())
            warning(command, "an operator written \"*\" reads as empty: the result is the first "
                             "operand");
        else if (!oneOf(arg, kArithmetic))
            warning(command,
                    inQuotes(arg) + " is not an operator: the result is the first operand");
        break;
    case ArgKind::Pragma:
        if (!oneOf(arg, kPragmas))
            warning(command, inQuotes(arg) + " is no switch: it has no effect");
        break;
    case ArgKind::Background:
        checkAsset(command, ArchiveSlot::Backgrounds, arg);
        break;
    case ArgKind::Standing:
        checkAsset(command, ArchiveSlot::Standing, arg);
        break;
    case ArgKind::SystemPicture:
        // A panel named "-" is a transparent panel, not a picture.
        if (!(command.tokens[0] == ".panel" && arg == "-"))
            checkAsset(command, ArchiveSlot::System, arg);
        break;
    case ArgKind::RulePicture:
        // A name shorter than two characters is not looked up as a picture.
        if (arg.size() >= 2) checkAsset(command, ArchiveSlot::System, arg);
        break;
    case ArgKind::Music:
        checkSounds(command, ArchiveSlot::Music, arg);
        break;
    case ArgKind::Voice:
        checkSounds(command, ArchiveSlot::Voice, arg);
        break;
    case ArgKind::SoundEffect:
        checkSounds(command, ArchiveSlot::Effects, arg);
        break;
    case ArgKind::Movie:
        checkAsset(command, ArchiveSlot::Movies, arg);
        break;
    case ArgKind::MessageText:
        // An empty string from the markup check means that no fault was found.
        if (std::string fault = text_check::markup(arg); !fault.empty()) error(command, fault);
        break;
    case ArgKind::StageLayout:
        // The stage check covers the whole command by itself, so it runs for the first argument
        // only; otherwise its findings would be repeated for each further one.
        if (index == 0) checkStage(command);
        break;
    case ArgKind::EffectName:
        if (!arg.empty() && !oneOf(arg, kEffects))
            warning(command, "no effect is named " + inQuotes(arg) + ": it creates nothing");
        break;
    case ArgKind::EffectFile:
        checkEffectFile(command);
        break;
    case ArgKind::CutinAction:
        if (!oneOf(arg, kCutinActions)) warning(command, inQuotes(arg) + " does nothing");
        break;
    case ArgKind::CutinPicture:
        // The picture matters only for these two actions, so the action in the first argument is
        // consulted before the lookup.
        if (command.tokens[1] == "load" || command.tokens[1] == "present")
            checkAsset(command, ArchiveSlot::Backgrounds, arg);
        break;
    case ArgKind::RotateAction:
        if (!oneOf(lowerAscii(arg), kRotateActions))
            warning(command, inQuotes(arg) + " does nothing");
        break;
    case ArgKind::Script: // the loader follows #include and reports it
    case ArgKind::Speaker:
    case ArgKind::Text:
    case ArgKind::Anything:
        break;
    }
}

void ArgumentChecker::checkAsset(const LintCommand& command, ArchiveSlot slot,
                                 const std::string& name) {
    // An empty name is accepted here, which lets callers pass on the pieces of a split argument
    // without testing them first.
    if (name.empty()) return;
    if (!game_.has(slot, name))
        error(command, "no " + inQuotes(name) + " in the " + archiveName(slot) + " archive");
}

// "intro.ogg:loop.ogg[80,-20]": each source before its volume suffix.
void ArgumentChecker::checkSounds(const LintCommand& command, ArchiveSlot slot,
                                  const std::string& text) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        // When no colon is left, npos serves as the length and takes the rest of the text. In the
        // example above, the first round takes "intro.ogg" and the second "loop.ogg[80,-20]",
        // which is then cut at the bracket.
        std::string part = text.substr(start, colon == std::string::npos ? colon : colon - start);
        checkAsset(command, slot, part.substr(0, part.find('[')));
        if (colon == std::string::npos) return;
        start = colon + 1;
    }
}

void ArgumentChecker::checkChain(const LintCommand& command, const std::string& target) {
    // The text is split at the last "#": "day2.sc#noon" gives the script "day2.sc" and the label
    // "noon". Without a "#", substr receives npos and the whole text is the script.
    const std::size_t hash = target.rfind('#');
    const std::string script = target.substr(0, hash);
    if (script.empty()) {
        error(command, "no script named");
        return;
    }
    // A checker built with an empty lookup function finds no script at all, so each chain target
    // that names one is reported.
    const LintPool* next = pools_ ? pools_(script) : nullptr;
    if (!next) {
        error(command, "no script " + inQuotes(script) + " in the script archive");
        return;
    }
    if (hash == std::string::npos) return;
    const std::string label = target.substr(hash + 1);
    // A target that ends in "#" has an empty label and is accepted like one without a label.
    if (!label.empty() && !next->hasLabel(label))
        error(command, "no label " + inQuotes(label) + " in " + inQuotes(script));
}

void ArgumentChecker::checkChoice(const LintCommand& command, const std::string& choice,
                                  const LintPool& pool) {
    // Searching from the end lets a caption contain colons: "Wait: leave?:exit" has the caption
    // "Wait: leave?" and the target "exit".
    const std::size_t colon = choice.rfind(':');
    if (colon == std::string::npos) {
        warning(command,
                "choice " + inQuotes(choice) + " has no \":\" and a target: it is ignored");
        return;
    }
    const std::string caption = choice.substr(0, colon);
    const std::string target = choice.substr(colon + 1);
    if (std::string fault = text_check::markup(caption); !fault.empty())
        error(command, "choice " + inQuotes(caption) + ": " + fault);
    if (!pool.hasLabel(target))
        error(command,
              "no label " + inQuotes(target) + " in this script for choice " + inQuotes(caption));
}

// FG [fgx fgy] BG bgx bgy, then pairs of stand name[:suffix] and pos[,offs].
void ArgumentChecker::checkStage(const LintCommand& command) {
    // Needs at least three arguments, because the test for the FG position reads the second and
    // third without looking at the count.
    const std::vector<std::string>& t = command.tokens;
    const std::size_t count = t.size() - 1;
    auto arg = [&](std::size_t i) -> const std::string& { return t[i + 1]; };
    // The FG position is there when the 2nd and 3rd arguments read as
    // numbers and carry no "." (which a picture name would).
    const bool fgPosition =
        arg(1).find('.') == std::string::npos && arg(2).find('.') == std::string::npos &&
        readInteger(arg(1)) != Numeric::None && readInteger(arg(2)) != Numeric::None;
    const std::string& fg = arg(0);
    // The FG may name two pictures joined by "+", and both must exist: "a.png+b.png" is looked up
    // as "a.png" and "b.png".
    const std::size_t plus = fg.rfind('+');
    checkAsset(command, ArchiveSlot::Backgrounds, fg.substr(0, plus));
    if (plus != std::string::npos)
        checkAsset(command, ArchiveSlot::Backgrounds, fg.substr(plus + 1));
    // In "a.png 10 20 b.png 0 0" the BG is argument 3, counted from 0; in "a.png b.png 0 0" the
    // second argument has a ".", so it is argument 1. The standing pictures start three places
    // after the BG in both forms.
    const std::size_t bg = fgPosition ? 3 : 1;
    if (bg >= count) return;
    checkAsset(command, ArchiveSlot::Backgrounds, arg(bg));
    for (std::size_t i = bg + 1; i <= bg + 2 && i < count; ++i)
        checkInteger(command, i, "BG position");
    std::size_t stands = 0;
    for (std::size_t i = bg + 3; i < count; i += 2) {
        // The count goes up before the test for an empty name, so an empty pair also uses one of
        // the ten places.
        if (++stands > 10) {
            warning(command, "more than ten standing pictures: the rest are ignored");
            break;
        }
        const std::string& stand = arg(i);
        // A name in the last place has no partner. An empty one there, as a blank at the end of
        // the line makes, is not reported.
        if (i + 1 >= count && !stand.empty())
            warning(command, "standing picture " + inQuotes(stand) + " has no position");
        if (stand.empty()) continue;
        const std::size_t colon = stand.rfind(':');
        checkAsset(command, ArchiveSlot::Standing, stand.substr(0, colon));
        if (colon != std::string::npos) {
            std::string suffix = stand.substr(colon + 1);
            // The suffix may begin with a bracketed part, which is cut off to leave the picture
            // name: "[4,8]blush.png" becomes "blush.png". If the bracket is never closed, the name
            // becomes empty and no lookup is made.
            if (!suffix.empty() && suffix[0] == '[') {
                const std::size_t close = suffix.find(']');
                suffix = close == std::string::npos ? std::string() : suffix.substr(close + 1);
            }
            checkAsset(command, ArchiveSlot::System, suffix);
        }
        if (i + 1 < count) {
            const std::string& pos = arg(i + 1);
            const std::size_t comma = pos.rfind(',');
            // Both halves of "100,5" are tested; without a comma the second half is empty and
            // skipped. Only text that does not start as a number is reported, so "12px" passes.
            for (const std::string& part :
                 {pos.substr(0, comma),
                  comma == std::string::npos ? std::string() : pos.substr(comma + 1)})
                if (!part.empty() && readInteger(part) == Numeric::None)
                    error(command, "stand position " + inQuotes(pos) + " is not a number");
        }
    }
}

// How the file argument is read depends on the effect named in the argument before it. Effects not
// listed here get no lookup.
void ArgumentChecker::checkEffectFile(const LintCommand& command) {
    const std::string& name = command.tokens[1];
    const std::string& file = command.tokens[2];
    if (file.empty()) return;
    if (name == "Cutin") {
        checkAsset(command, ArchiveSlot::Backgrounds, file);
    } else if (name == "CrossFade" || name == "CrossFade2") {
        // These effects take a list of pictures separated by colons, and each one is looked up.
        std::size_t start = 0;
        for (;;) {
            const std::size_t colon = file.find(':', start);
            checkAsset(command, ArchiveSlot::Backgrounds,
                       file.substr(start, colon == std::string::npos ? colon : colon - start));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    } else if (name == "WScroll") {
        // Only the part before the first colon is treated as a picture name.
        checkAsset(command, ArchiveSlot::Backgrounds, file.substr(0, file.find(':')));
    } else if (name == "Firefly" || name == "Snow2" || name == "Snow2H" || name == "Snow2HR") {
        // Here the argument is the common beginning of three names: "fly" stands for "flyS.png",
        // "flyM.png" and "flyL.png", and each missing one is reported separately.
        for (const char* size : {"S.png", "M.png", "L.png"})
            checkAsset(command, ArchiveSlot::System, file + size);
    }
}

} // namespace quilla::lint
