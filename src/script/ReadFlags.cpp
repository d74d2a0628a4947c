#include "script/ReadFlags.h"

#include "script/ReadFlagsFile.h"
#include "util/ShiftJis.h"

#include <string>

namespace quilla {

void ReadFlags::set(int number, bool read) {
    if (number < 0 || number >= kCount) return;
    const auto mask = static_cast<std::uint8_t>(0x80u >> (number % 8));
    auto& byte = bytes_[static_cast<std::size_t>(number / 8)];
    byte = read ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
    changed_ = true;
}

bool ReadFlags::isRead(int number) const {
    if (number < 0 || number >= kCount) return false;
    return (bytes_[static_cast<std::size_t>(number / 8)] & (0x80u >> (number % 8))) != 0;
}

void ReadFlags::clear() {
    bytes_.fill(0);
}

bool ReadFlags::load(const std::filesystem::path& file) {
    changed_ = false;
    // The file form (and its checks) is shared with the data-file tools.
    return ReadFlagsFile::load(file, bytes_);
}

bool ReadFlags::save(const std::filesystem::path& file) {
    if (!changed_) return true;
    if (!ReadFlagsFile::save(file, bytes_)) return false;
    changed_ = false;
    return true;
}

std::filesystem::path ReadFlags::pathFor(const std::filesystem::path& saveDirectory,
                                         std::string_view entryName) {
    // Keep only the last path component, reading Shift-JIS pairs whole so a
    // trail byte 0x5C is not taken for a backslash.
    std::size_t start = 0;
    for (std::size_t i = 0; i < entryName.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(entryName[i]);
        if (sjis::isLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\' || c == ':') start = i + 1;
    }
    std::string name(entryName.substr(start));
    if (name.empty() || name == "." || name == "..") return {};
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    name += ".tbr";
    return saveDirectory / name;
}

} // namespace quilla
