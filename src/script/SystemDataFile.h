#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

// The packed form of "system.dat". The file is one image enciphered with
// Blowfish (ECB, 8-byte blocks, little-endian halves) under a six-letter key:
//
//   4 bytes   L, little-endian: length of the plain text with its final zero
//   N bytes   one zlib stream of the plain text (default level)
//   0-7 bytes zero padding up to a multiple of 8
//
// The plain text is one "name<TAB>value<LF>" line per variable in name order,
// then a zero byte; an empty store is the single zero byte.
class SystemDataFile {
  public:
    static constexpr std::size_t kKeyLength = 6;
    // Larger files are refused unread: no set of flags comes near it.
    static constexpr std::size_t kMaxFileSize = 64u << 20;

    // The plain text (without its final zero) packed and enciphered; none
    // when the key is not usable or compression fails.
    static std::optional<std::string> pack(std::string_view text, std::string_view key);
    // The plain text of a file's bytes, up to (not including) its first zero
    // byte. None when the bytes are damaged or enciphered under another key;
    // `why`, when given, then says what is wrong.
    static std::optional<std::string> unpack(std::string_view fileBytes, std::string_view key,
                                             std::string* why = nullptr);

    // Walks plain text as the store reads it: the characters before a line's
    // first tab are the name, those after it the value (further tabs are
    // dropped), and a line feed ends an entry. A line without a tab gives no
    // entry; its characters become the start of the next line's name.
    using EntryFn = std::function<void(std::string_view name, std::string_view value)>;
    static void parseText(std::string_view text, const EntryFn& entry);

    // The key of the compiled-in key table; empty when the table is unusable.
    static std::string defaultKey();
};

} // namespace quilla
