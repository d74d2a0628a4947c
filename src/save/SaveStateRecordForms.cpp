// The two text forms of the save-state record: the long form ("!" variables
// stored in a save) and the compact form (short lines kept with each backlog
// entry). Most fields are listed once in a table with both their keys, so
// writing and reading, and the two forms, cannot drift apart.

#include "save/SaveStateRecord.h"

#include "util/Numbers.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <variant>

namespace quilla {

namespace {

enum class Form { Long, Compact };

using Lines = std::vector<std::pair<std::string, std::string>>;
using StringField = std::string SaveStateRecord::*;
using IntField = int SaveStateRecord::*;

struct Field {
    const char* longKey;
    const char* compactKey;
    std::variant<StringField, IntField> member;
};

using R = SaveStateRecord;

// From the script file to the BG position: the same order in both forms.
const Field kHead[] = {
    {"!script_Filename", "CS1", &R::scriptFile},
    {"!script_Pointer", "CS2", &R::scriptPointer},
    {"!script_ID", "CS3", &R::scriptId},
    {"!font_Color", "CF1", &R::fontColor},
    {"!font_FontSize", "CF2", &R::fontSize},
    {"!font_RubySize", "CF3", &R::rubySize},
    {"!panel_Mode", "CP1", &R::panelMode},
    {"!panel_Filename", "CP2", &R::panelFile},
    {"!stage_FGFilename", "CT1", &R::fgName},
    {"!stage_BGFilename", "CT2", &R::bgName},
    {"!stage_BGX", "CT3", &R::bgX},
    {"!stage_BGY", "CT4", &R::bgY},
};

// The FG position: before the stands in the long form, after them in the
// compact form.
const Field kFgPosition[] = {
    {"!stage_FGX", "CT6", &R::fgX},
    {"!stage_FGY", "CT7", &R::fgY},
};

// From the frame to the transition: the same order in both forms.
const Field kTail[] = {
    {"!frameFilename", "Frm", &R::frameName},
    {"!frameParam", "FrP", &R::frameParam},
    {"!overlay_FGFilename", "CO0", &R::overlayFg},
    {"!overlay_BGFilename", "CO1", &R::overlayBg},
    {"!overlay_STFilename", "CO2", &R::overlaySt},
    {"!screen_FGFilename", "Cs0", &R::screenFg},
    {"!screen_BGFilename", "Cs1", &R::screenBg},
    {"!screen_STFilename", "Cs2", &R::screenSt},
    {"!bgH", "bgH", &R::bgH},
    {"!bgS", "bgS", &R::bgS},
    {"!bgV", "bgV", &R::bgV},
    {"!stH", "stH", &R::stH},
    {"!stS", "stS", &R::stS},
    {"!stV", "stV", &R::stV},
    {"!bgm_Filename", "CB1", &R::bgmName},
    {"!bgm_Volume", "CB1v", &R::bgmVolume},
    {"!se1_Filename", "CE1", &R::se1Name},
    {"!se2_Filename", "CE2", &R::se2Name},
    {"!eff_Method", "Ce1", &R::effectMethod},
    {"!eff_Filename", "Ce2", &R::effectFile},
    {"!eff_Count", "Ce3", &R::effectCount},
    {"!eff_Speed", "Ce4", &R::effectSpeed},
    {"!eff_Param", "Ce5", &R::effectParam},
    {"!tr_Method", "Ct1", &R::transitionMethod},
    {"!tr_RuleFilename", "Ct2", &R::transitionRule},
    {"!tr_Param", "Ct3", &R::transitionParam},
};

struct RotationKeys {
    const char* angle;
    const char* points[4]; // dest x, dest y, source x, source y
};

struct Rotation {
    RotationKeys longKeys;
    RotationKeys compactKeys;
    StageRotation SaveStateRecord::*member;
};

const Rotation kRotations[] = {
    {{"!angBG", {"!rotBG_dest.x", "!rotBG_dest.y", "!rotBG_source.x", "!rotBG_source.y"}},
     {"aBG", {"rBGdx", "rBGdy", "rBGsx", "rBGsy"}},
     &R::bgRotation},
    {{"!angFG", {"!rotFG_dest.x", "!rotFG_dest.y", "!rotFG_source.x", "!rotFG_source.y"}},
     {"aFG", {"rFGdx", "rFGdy", "rFGsx", "rFGsy"}},
     &R::fgRotation},
};

int* rotationPoint(StageRotation& r, int i) {
    int* points[4] = {&r.destX, &r.destY, &r.sourceX, &r.sourceY};
    return points[i];
}

// Both forms are lines with tab separators, so a value must hold neither a
// line break nor (for plain strings) a tab; NUL would end the value in any
// C-string reader. Such a string is kept up to the first of those bytes.
// These bytes never occur as the second byte of a Shift-JIS character, so
// the cut never splits one.
std::string cutAt(const std::string& text, const char* stops) {
    const std::size_t end = text.find_first_of(stops, 0, std::strlen(stops) + 1);
    return end == std::string::npos ? text : text.substr(0, end);
}

std::string safeString(const std::string& text) {
    return cutAt(text, "\t\r\n");
}

// An extra's string comes after the first tab of its value, so tabs in it
// survive reading; only line breaks and NUL are cut.
std::string safeExtraString(const std::string& text) {
    return cutAt(text, "\r\n");
}

std::string indexed(const char* prefix, int i) {
    return prefix + std::to_string(i);
}

// --- writing ---

class Writer {
  public:
    Writer(const SaveStateRecord& record, Form form) : record_(record), form_(form) {}

    void fields(const Field* begin, const Field* end) {
        for (const Field* f = begin; f != end; ++f) {
            const char* key = form_ == Form::Long ? f->longKey : f->compactKey;
            if (const auto* s = std::get_if<StringField>(&f->member))
                add(key, safeString(record_.**s));
            else
                add(key, std::to_string(record_.*std::get<IntField>(f->member)));
        }
    }

    void stands() {
        const bool isLong = form_ == Form::Long;
        for (int i = 0; i < SaveStateRecord::kStandSlots; ++i) {
            const StageStand& stand = record_.stands[static_cast<std::size_t>(i)];
            if (stand.name.empty()) continue;
            add(indexed(isLong ? "!stage_StandFilename" : "CT6_", i), safeString(stand.name));
            add(indexed(isLong ? "!stage_StandPos" : "CT7_", i), std::to_string(stand.position));
            add(indexed(isLong ? "!stage_StandOffs" : "CT7Y_", i), std::to_string(stand.offset));
        }
    }

    // The compact form counts the stand slots up to the last used one; the
    // empty slots before it are counted too.
    void standCount() {
        int count = 0;
        for (int i = 0; i < SaveStateRecord::kStandSlots; ++i)
            if (!record_.stands[static_cast<std::size_t>(i)].name.empty()) count = i + 1;
        add("CT5", std::to_string(count));
    }

    // The long form always holds both rotations; the compact form only
    // those whose angle is not 0.
    void rotations() {
        for (const Rotation& rot : kRotations) {
            const StageRotation& r = record_.*rot.member;
            const RotationKeys& keys = form_ == Form::Long ? rot.longKeys : rot.compactKeys;
            if (form_ == Form::Compact && r.angle == 0.0) continue;
            add(keys.angle, SaveStateRecord::encodeDouble(r.angle));
            const int points[4] = {r.destX, r.destY, r.sourceX, r.sourceY};
            for (int i = 0; i < 4; ++i)
                add(keys.points[i], std::to_string(points[i]));
        }
    }

    void extras() {
        int n = 0;
        for (const auto& [key, text] : record_.extras)
            add(indexed(form_ == Form::Long ? "!chL_" : "chL_", n++),
                std::to_string(key) + '\t' + safeExtraString(text));
    }

    Lines take() { return std::move(lines_); }

  private:
    void add(std::string key, std::string value) {
        lines_.emplace_back(std::move(key), std::move(value));
    }

    const SaveStateRecord& record_;
    Form form_;
    Lines lines_;
};

// --- reading ---

// Reads either form through a lookup. The forms differ in what a missing
// int or angle becomes: the long form keeps the default, the compact form
// reads 0. A missing string is empty in both.
class Reader {
  public:
    Reader(const SaveStateRecord::Lookup& get, Form form) : get_(get), form_(form) {}

    void fields(const Field* begin, const Field* end) {
        for (const Field* f = begin; f != end; ++f) {
            const auto value = get_(form_ == Form::Long ? f->longKey : f->compactKey);
            if (const auto* s = std::get_if<StringField>(&f->member))
                record_.** s = value ? *value : std::string();
            else
                readInt(value, record_.*std::get<IntField>(f->member));
        }
    }

    // Stands fill the slots from 0 in order; empty or missing names are
    // skipped, so gaps close up. Only indices 0 to 9 are looked at.
    void stands(int slotsToTry) {
        const bool isLong = form_ == Form::Long;
        const int last = std::min(slotsToTry, SaveStateRecord::kStandSlots);
        std::size_t used = 0;
        for (int i = 0; i < last; ++i) {
            auto name = get_(indexed(isLong ? "!stage_StandFilename" : "CT6_", i));
            if (!name || name->empty()) continue;
            StageStand& stand = record_.stands[used++];
            stand.name = std::move(*name);
            readInt(get_(indexed(isLong ? "!stage_StandPos" : "CT7_", i)), stand.position);
            readInt(get_(indexed(isLong ? "!stage_StandOffs" : "CT7Y_", i)), stand.offset);
        }
    }

    int standCount() {
        const auto value = get_("CT5");
        return value ? asciiToInt(*value) : 0;
    }

    void rotations() {
        for (const Rotation& rot : kRotations) {
            StageRotation& r = record_.*rot.member;
            const RotationKeys& keys = form_ == Form::Long ? rot.longKeys : rot.compactKeys;
            if (const auto text = get_(keys.angle)) {
                // An angle that is no number (NaN, infinite) keeps the
                // default: it would turn every pixel of the rotation into
                // an undefined position.
                if (const auto angle = SaveStateRecord::decodeDouble(*text);
                    angle && std::isfinite(*angle))
                    r.angle = *angle;
            }
            for (int i = 0; i < 4; ++i)
                readInt(get_(keys.points[i]), *rotationPoint(r, i));
        }
    }

    // Numbered from 0 up to the first missing number; each value is an int,
    // a tab and the string. A value without a tab is skipped. Nothing in the
    // program reads the list, so it is carried in the order read, entries
    // with the same int included, to be written back as it came.
    void extras() {
        std::vector<std::pair<int, std::string>> list;
        for (int n = 0;; ++n) {
            const auto value = get_(indexed(form_ == Form::Long ? "!chL_" : "chL_", n));
            if (!value) break;
            const std::size_t tab = value->find('\t');
            if (tab == std::string::npos) continue;
            list.emplace_back(asciiToInt(std::string_view(*value).substr(0, tab)),
                              value->substr(tab + 1));
        }
        record_.extras = std::move(list);
    }

    SaveStateRecord take() { return std::move(record_); }

  private:
    // A value that does not start with a number (after blanks and a sign)
    // keeps the field's default: "abc" as a volume would silence the music.
    // Digits followed by other text read the leading number, as "%d" does.
    void readInt(const std::optional<std::string>& value, int& field) const {
        if (value) {
            if (startsWithNumber(*value)) field = asciiToInt(*value);
        } else if (form_ == Form::Compact) {
            field = 0;
        }
    }

    static bool startsWithNumber(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
            ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    }

    const SaveStateRecord::Lookup& get_;
    Form form_;
    SaveStateRecord record_;
};

} // namespace

std::vector<std::pair<std::string, std::string>> SaveStateRecord::longForm() const {
    Writer w(*this, Form::Long);
    w.fields(std::begin(kHead), std::end(kHead));
    w.fields(std::begin(kFgPosition), std::end(kFgPosition));
    w.stands();
    w.fields(std::begin(kTail), std::end(kTail));
    w.rotations();
    w.extras();
    return w.take();
}

SaveStateRecord SaveStateRecord::fromLongForm(const Lookup& get) {
    Reader r(get, Form::Long);
    r.fields(std::begin(kHead), std::end(kHead));
    r.fields(std::begin(kFgPosition), std::end(kFgPosition));
    r.stands(kStandSlots);
    r.fields(std::begin(kTail), std::end(kTail));
    r.rotations();
    r.extras();
    return r.take();
}

std::vector<std::pair<std::string, std::string>> SaveStateRecord::compactForm() const {
    Writer w(*this, Form::Compact);
    w.fields(std::begin(kHead), std::end(kHead));
    w.standCount();
    w.stands();
    w.fields(std::begin(kFgPosition), std::end(kFgPosition));
    w.fields(std::begin(kTail), std::end(kTail));
    w.rotations();
    w.extras();
    return w.take();
}

SaveStateRecord
SaveStateRecord::fromCompactForm(const std::map<std::string, std::string, std::less<>>& lines) {
    const Lookup get = [&lines](std::string_view key) -> std::optional<std::string> {
        const auto it = lines.find(key);
        if (it == lines.end()) return std::nullopt;
        return it->second;
    };
    Reader r(get, Form::Compact);
    r.fields(std::begin(kHead), std::end(kHead));
    r.stands(r.standCount());
    r.fields(std::begin(kFgPosition), std::end(kFgPosition));
    r.fields(std::begin(kTail), std::end(kTail));
    r.rotations();
    r.extras();
    return r.take();
}

std::string SaveStateRecord::encodeDouble(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(16);
    // Least significant byte first, each byte high digit first.
    for (int byte = 0; byte < 8; ++byte) {
        const auto b = static_cast<unsigned>((bits >> (8 * byte)) & 0xFFu);
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xFu]);
    }
    return text;
}

std::optional<double> SaveStateRecord::decodeDouble(std::string_view text) {
    if (text.size() < 16) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::uint64_t bits = 0;
    for (int byte = 0; byte < 8; ++byte) {
        const int high = digit(text[static_cast<std::size_t>(2 * byte)]);
        const int low = digit(text[static_cast<std::size_t>(2 * byte + 1)]);
        if (high < 0 || low < 0) return std::nullopt;
        bits |= static_cast<std::uint64_t>(high * 16 + low) << (8 * byte);
    }
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace quilla
