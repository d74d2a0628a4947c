/*
 * Keeps script variables in a sorted map and moves them between memory, the packed file and the
 * variables section of a saved game. Both ways of reading store their entries through Set, so the
 * rule that an empty value removes the name holds for loaded data too. A changed mark, raised by
 * modifications and cleared after a successful load or write, lets Save skip needless work. Load
 * and Save fail until a path has been set.
 */
#include "script/VariableStore.h"

#include "save/InflateFileReader.h"
#include "script/SystemDataFile.h"
#include "util/AtomicFile.h"
#include "util/Numbers.h"

#include <cstdint>
#include <cstring>
#include <system_error>

namespace quilla {

VariableStore::VariableStore(VariableScope scope, SaveAtExit saveAtExit)
    : scope_(scope), saveAtExit_(saveAtExit) {}

VariableStore::~VariableStore() {
    if (saveAtExit_ == SaveAtExit::Yes) (void)Save(); // nobody is left to tell about a failure
}

void VariableStore::SetPath(const std::filesystem::path& directory, std::string_view fileName) {
    path_ = directory / std::filesystem::path(std::string(fileName));
}

bool VariableStore::Load() {
    if (!path_) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path_, ec);
    // The size is tested before reading, so an oversized file is never brought into memory; `ec`
    // is set when the file is missing, for example.
    if (ec || size > SystemDataFile::kMaxFileSize) return false;
    std::string bytes;
    if (!readWholeFile(*path_, bytes)) return false;
    const auto text = SystemDataFile::unpack(bytes, key_ ? *key_ : SystemDataFile::defaultKey());
    if (!text) return false;

    // Only now that the file proved good does the old content go.
    entries_.clear();
    SystemDataFile::parseText(*text, [this](std::string_view name, std::string_view value) {
        Set(name, value, Notify::Yes);
    });
    // Each Set above raised the mark, so it is cleared only after the refill, when the store
    // matches the file.
    changed_ = false;
    return true;
}

bool VariableStore::Save() {
    if (!path_) return false;
    // The disk is not looked at here, so an unchanged store gives true even when its file does not
    // exist.
    if (!changed_) return true;
    std::string text;
    for (const auto& [name, value] : entries_) {
        text.append(name);
        text.push_back('\t');
        text.append(value);
        text.push_back('\n');
    }
    const auto image = SystemDataFile::pack(text, key_ ? *key_ : SystemDataFile::defaultKey());
    // On failure the mark stays up, so a later Save tries again.
    if (!image || !writeFileAtomically(*path_, *image)) return false;
    changed_ = false;
    return true;
}

void VariableStore::notifySet(std::string_view name, std::string_view value) {
    if (listener_) listener_->variableSet(scope_, name, value);
}

void VariableStore::Set(std::string_view name, std::string_view value, Notify notify) {
    changed_ = true;
    bool removed = false;
    // The old value goes before the listener is called, so a listener that asks the store about
    // this name during the call finds it absent.
    if (auto it = entries_.find(name); it != entries_.end()) {
        entries_.erase(it);
        removed = true;
    }
    if (value.empty()) {
        if (removed && notify == Notify::Yes && listener_) listener_->variableClearedBySet(scope_, name);
        return;
    }
    // The listener hears of the value before it is in the store.
    if (notify == Notify::Yes) notifySet(name, value);
    // Assigns rather than merely inserts, so this value wins even if the listener has stored the
    // same name in the meantime.
    entries_.insert_or_assign(std::string(name), std::string(value));
}

void VariableStore::SetInt(std::string_view name, int value, Notify notify) {
    Set(name, std::to_string(value), notify);
}

void VariableStore::SetReal(std::string_view name, double value, Notify notify) {
    Set(name, encodeReal(value), notify);
}

std::optional<std::string> VariableStore::Get(std::string_view name) const {
    if (auto it = entries_.find(name); it != entries_.end()) return it->second;
    return std::nullopt;
}

std::optional<int> VariableStore::GetInt(std::string_view name) const {
    if (auto it = entries_.find(name); it != entries_.end()) return asciiToInt(it->second);
    return std::nullopt;
}

std::optional<double> VariableStore::GetReal(std::string_view name, double fallback) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    return decodeReal(it->second).value_or(fallback);
}

bool VariableStore::Has(std::string_view name) const {
    return entries_.find(name) != entries_.end();
}

void VariableStore::Erase(std::string_view name, Notify notify) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return;
    changed_ = true;
    // Unlike in Set, the entry is still present during this call, so the listener can read the
    // last value.
    if (notify == Notify::Yes && listener_) listener_->variableErased(scope_, name);
    entries_.erase(it);
}

void VariableStore::EraseWithPrefix(std::string_view prefix) {
    if (prefix.empty()) return;
    // Names with the prefix form one run in byte order, starting at the prefix.
    auto it = entries_.lower_bound(prefix);
    // With "aa", "ab", "abc" and "b" stored, the prefix "ab" starts at "ab", removes it and "abc",
    // and stops at "b".
    while (it != entries_.end() && std::string_view(it->first).starts_with(prefix)) {
        it = entries_.erase(it);
        changed_ = true;
    }
}

void VariableStore::Clear() {
    entries_.clear();
    changed_ = true;
}

// Leaves the changed mark alone, because writing a section does not bring the store's own file up
// to date.
void VariableStore::WriteSection(std::string& out) const {
    out.append(kSectionBegin);
    out.push_back('\n');
    for (const auto& [name, value] : entries_) {
        out.append(name);
        out.push_back('\t');
        out.append(value);
        out.push_back('\n');
    }
    out.append(kSectionEnd);
    out.push_back('\n');
}

bool VariableStore::ReadSection(const LineSource& nextLine, Notify notify) {
    auto line = nextLine();
    if (!line || *line != kSectionBegin) return false;
    // Entries are stored as they are read, so those before a missing end line stay in the store
    // although the result is false.
    while ((line = nextLine())) {
        if (*line == kSectionEnd) return true;
        const auto tab = line->find('\t');
        if (tab == std::string::npos) continue;
        std::string_view text(*line);
        Set(text.substr(0, tab), text.substr(tab + 1), notify);
    }
    return false;
}

bool VariableStore::ReadSection(InflateFileReader& reader, Notify notify) {
    // A last line without its terminator is where the record ends.
    return ReadSection(
        [&reader]() -> std::optional<std::string> {
            std::string line;
            if (reader.ReadLine(line) < 0) return std::nullopt;
            return line;
        },
        notify);
}

// The number 1.0 has the bits 0x3FF0000000000000 and becomes "000000000000F03F". Shifting the
// bits, rather than walking through memory, gives the order of the digits.
std::string VariableStore::encodeReal(double value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string text(16, '0');
    // Memory order of a little-endian double: the lowest byte first.
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<unsigned>(bits >> (8 * i)) & 0xFFu;
        text[2 * i] = kDigits[byte >> 4];
        text[2 * i + 1] = kDigits[byte & 0xF];
    }
    return text;
}

std::optional<double> VariableStore::decodeReal(std::string_view text) {
    if (text.size() < 16) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        const int hi = digit(text[2 * i]);
        const int lo = digit(text[2 * i + 1]);
        // Tested before combining, because the -1 of a bad digit would otherwise be mixed into the
        // bits.
        if (hi < 0 || lo < 0) return std::nullopt;
        // Pair i returns to bits 8 * i and up, so the last pair of "000000000000F03F", 3F, becomes
        // the top byte.
        bits |= static_cast<std::uint64_t>(hi * 16 + lo) << (8 * i);
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace quilla
