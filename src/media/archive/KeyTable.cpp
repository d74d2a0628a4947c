/*
 * Turns `name value` lines into a table of archive keys and content phrases, then answers lookups
 * from it. parse() works on a local table and returns it only once the required keys have all been
 * seen, so a caller never holds a half-filled one; embedded() sends the compiled-in text down the
 * same path. Lookups go by archive base name for keys and by content kind for phrases, and leave
 * the table unchanged.
 */
#include "media/archive/KeyTable.h"

#include <array>
#include <set>

namespace quilla {

namespace {

// The archive base names that carry keys, and whether each has a data key
// (substitution-mode archives have none).
struct KeyedBase {
    std::string_view name;
    bool hasData;
};
// parse() uses this list twice: to decide which key names it accepts and which must be present at
// the end. A base added here therefore makes its key lines mandatory in the key text.
constexpr std::array<KeyedBase, 8> kBases = {{{"scr", true},
                                              {"bg", true},
                                              {"st", true},
                                              {"sys", true},
                                              {"bgm", true},
                                              {"voice", true},
                                              {"se", true},
                                              {"mov", false}}};

// Only `text` is folded to lower case, so a capital letter in `suffix` can never match.
bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    auto tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Wants exactly two digits per key byte, high digit first: "1f" gives 1 * 16 + 15 = 31. On a bad
// digit `out` may already be partly written, so it counts only when the result is true.
bool parseHexKey(std::string_view hex, KeyTable::KeyImage& out) {
    if (hex.size() != out.size() * 2) return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // '\r' is stripped at the end only, which lets text with CRLF line ends parse like text with
    // plain '\n'.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

ContentKind contentKindOf(std::string_view entryName) {
    if (endsWithNoCase(entryName, ".sc")) return ContentKind::Script;
    if (endsWithNoCase(entryName, ".png")) return ContentKind::Picture;
    if (endsWithNoCase(entryName, ".ogg") || endsWithNoCase(entryName, ".wav") ||
        endsWithNoCase(entryName, ".saf"))
        return ContentKind::Sound;
    return ContentKind::None;
}

std::optional<KeyTable> KeyTable::parse(std::string_view text, std::string* error) {
    KeyTable table;
    std::set<std::string, std::less<>> seen;
    auto fail = [&](int line, const std::string& why) -> std::optional<KeyTable> {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };

    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        auto eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        line = trim(line);
        // '#' counts only as the first character; later in a line it belongs to the value, so a
        // phrase may contain it.
        if (line.empty() || line.front() == '#') continue;
        auto space = line.find_first_of(" \t");
        if (space == std::string_view::npos) return fail(lineNo, "expected `name value`");
        std::string_view name = line.substr(0, space);
        // The name ends at the first blank and the rest is the value, so a phrase keeps its inner
        // spaces but not its outer ones: `phrase.sound   a b ` gives "a b".
        std::string_view value = trim(line.substr(space));
        if (value.empty()) return fail(lineNo, "empty value for " + std::string(name));
        // A repeated name is an error; neither line silently wins over the other.
        if (!seen.insert(std::string(name)).second)
            return fail(lineNo, std::string(name) + " given twice");

        // The phrase names and system.dat contain a dot too, so they must be taken before the
        // split further down, which would reject them as unknown names.
        if (name == "phrase.script" || name == "phrase.picture" || name == "phrase.sound") {
            auto& slot = name == "phrase.script"    ? table.script_
                         : name == "phrase.picture" ? table.picture_
                                                    : table.sound_;
            slot = std::string(value);
            continue;
        }
        if (name == "system.dat") {
            if (value.size() != kSystemDatKeyLength)
                return fail(lineNo, "system.dat key must be 6 letters");
            for (char c : value)
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                    return fail(lineNo, "system.dat key must be 6 letters");
            table.systemDat_ = std::string(value);
            continue;
        }
        auto dot = name.find('.');
        if (dot == std::string_view::npos) return fail(lineNo, "unknown name " + std::string(name));
        std::string_view base = name.substr(0, dot), kind = name.substr(dot + 1);
        const KeyedBase* known = nullptr;
        for (const auto& b : kBases)
            if (b.name == base) known = &b;
        // `mov.data` fails here: its base is known but has no data key.
        if (!known || !(kind == "index" || (kind == "data" && known->hasData)))
            return fail(lineNo, "unknown name " + std::string(name));
        KeyImage image{};
        if (!parseHexKey(value, image))
            return fail(lineNo, std::string(name) + " must be 64 hexadecimal digits");
        (kind == "index" ? table.index_ : table.data_)[std::string(base)] = image;
    }

    // lineNo is now the number of lines read, so a missing name is reported against the last line.
    // Phrases are not checked; an absent one simply stays unset.
    for (const auto& b : kBases) {
        if (!table.index_.count(b.name))
            return fail(lineNo, "missing " + std::string(b.name) + ".index");
        if (b.hasData && !table.data_.count(b.name))
            return fail(lineNo, "missing " + std::string(b.name) + ".data");
    }
    if (table.systemDat_.empty()) return fail(lineNo, "missing system.dat");
    return table;
}

std::optional<KeyTable> KeyTable::embedded(std::string* error) {
    return parse(embeddedKeyTableText(), error);
}

// The pointer refers to the element inside the map, so it must not outlive the table.
const KeyTable::KeyImage* KeyTable::indexKeyImage(std::string_view baseName) const {
    auto it = index_.find(baseName);
    return it == index_.end() ? nullptr : &it->second;
}

const KeyTable::KeyImage* KeyTable::dataKeyImage(std::string_view baseName) const {
    auto it = data_.find(baseName);
    return it == data_.end() ? nullptr : &it->second;
}

// A missing image gives an empty key, not an error, and PazArchive::SetIndexKey() takes an empty
// key as "no index cipher". Use indexKeyImage() to tell whether the key exists.
CipherKey KeyTable::indexKey(std::string_view baseName) const {
    const KeyImage* image = indexKeyImage(baseName);
    return image ? CipherKey::fromStored(*image) : CipherKey();
}

CipherKey KeyTable::dataKey(std::string_view baseName) const {
    const KeyImage* image = dataKeyImage(baseName);
    return image ? CipherKey::fromStored(*image) : CipherKey();
}

// The view points into the string held by the table, so the table must outlive it.
std::optional<std::string_view> KeyTable::phrase(ContentKind kind) const {
    const std::optional<std::string>* slot = nullptr;
    switch (kind) {
    case ContentKind::Script:
        slot = &script_;
        break;
    case ContentKind::Picture:
        slot = &picture_;
        break;
    case ContentKind::Sound:
        slot = &sound_;
        break;
    case ContentKind::None:
        return std::nullopt;
    }
    // slot is still null for a value outside the enumerators; otherwise this tests whether the
    // phrase was given.
    if (!slot || !*slot) return std::nullopt;
    return std::string_view(**slot);
}

} // namespace quilla
