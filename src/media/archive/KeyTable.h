#pragma once

#include "media/archive/CipherKey.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

// The key table text compiled in from the key file (data/keys.txt by
// default); generated at configure time.
const char* embeddedKeyTableText();

// Which content phrase an entry carries, from its name's extension (compared
// without regard to ASCII case): scripts ".sc"; pictures ".png"; sounds
// ".ogg", ".wav", ".saf"; everything else (".ani", movies, ...) none. The
// engine's loaders and the packer both decide through this one function.
enum class ContentKind { None, Script, Picture, Sound };
ContentKind contentKindOf(std::string_view entryName);

// The keys of one game: for each archive base name the 32-byte stored images
// of its index key and (except for substitution-mode archives) its data key,
// the three content phrases and the 6-letter key of "system.dat".
//
// Text form, one `name value` line each, '#' starting a comment line:
//   scr.index <64 hex digits>   scr.data <64 hex digits>   (bg, st, sys, bgm,
//   voice, se likewise; mov.index only)
//   phrase.script TEXT   phrase.picture TEXT   phrase.sound TEXT
//   system.dat LETTERS
// The key lines and system.dat are required; a missing phrase means that kind
// of entry carries no keystream.
class KeyTable {
  public:
    static constexpr std::size_t kArchiveKeyLength = 32;
    static constexpr std::size_t kSystemDatKeyLength = 6;
    using KeyImage = std::array<std::uint8_t, kArchiveKeyLength>;

    // Parses the text form; on failure returns none and, when `error` is given,
    // says which line is wrong and why.
    static std::optional<KeyTable> parse(std::string_view text, std::string* error = nullptr);
    // The compiled-in table.
    static std::optional<KeyTable> embedded(std::string* error = nullptr);

    // Stored images for an archive base name ("scr", "bg", ...); none when the
    // table has no such key.
    const KeyImage* indexKeyImage(std::string_view baseName) const;
    const KeyImage* dataKeyImage(std::string_view baseName) const;
    // Key objects built from those images (empty key when absent).
    CipherKey indexKey(std::string_view baseName) const;
    CipherKey dataKey(std::string_view baseName) const;

    // The phrase of a kind; none for ContentKind::None or when absent.
    std::optional<std::string_view> phrase(ContentKind kind) const;
    // The phrase that the entry `entryName` carries (by its extension).
    std::optional<std::string_view> phraseFor(std::string_view entryName) const {
        return phrase(contentKindOf(entryName));
    }
    // The six ASCII letters that encipher "system.dat" (used as they are).
    const std::string& systemDatKey() const { return systemDat_; }

  private:
    std::map<std::string, KeyImage, std::less<>> index_;
    std::map<std::string, KeyImage, std::less<>> data_;
    std::optional<std::string> script_, picture_, sound_;
    std::string systemDat_;
};

} // namespace quilla
