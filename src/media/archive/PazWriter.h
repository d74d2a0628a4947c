#pragma once

#include "media/archive/CipherKey.h"
#include "media/archive/KeyTable.h"
#include "media/archive/PazArchive.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

// How an entry's bytes are stored.
enum class PackMethod {
    Auto,     // zlib when that is smaller, else stored
    Store,    // always stored
    Compress, // always zlib
};

// Builds one part file of an archive in memory: the packer's library API,
// used by the archive tool, the demo-game builder and every test that needs
// an archive. Output is a pure function of the keys, the seed and the entries
// added, so builds repeat byte for byte.
class PazWriter {
  public:
    using Table = std::array<std::uint8_t, PazFormat::kTableSize>;

    // A writer with explicit keys. Keyed mode enciphers the index with
    // `indexKey` and each entry with `dataKey` (either may be empty: no
    // cipher). Substitution mode ignores `dataKey` and draws a random
    // permutation table from `seed`. No content phrases are known: add()
    // writes the bytes as given unless addWithPhrase names one.
    PazWriter(ArchiveMode mode, CipherKey indexKey, CipherKey dataKey, std::uint32_t seed);

    // The writer for an archive base name of the game's key table ("scr",
    // "bg", "st", "sys", "bgm", "voice", "se" keyed; "mov" substitution).
    // add() then applies each entry's content phrase by its name. None when
    // the table has no keys for `baseName`.
    static std::optional<PazWriter> forArchive(const KeyTable& keys, std::string_view baseName,
                                               std::uint32_t seed, std::string* error = nullptr);

    // The substitution table (substitution mode). Further parts of an archive
    // must carry the base part's table, so the packer of a further part sets
    // it from the base part.
    const Table& SubstitutionTable() const { return table_; }
    void SetSubstitutionTable(const Table& table) { table_ = table; }
    ArchiveMode Mode() const { return mode_; }

    // Whether `name` can be an entry name: not empty, at most
    // PazFormat::kMaxNameLength bytes, no zero byte, no '/' or '\\' outside a
    // two-byte character, not "." or "..", not ending in a lone lead byte.
    // `why` receives the reason when it cannot.
    static bool IsValidName(std::string_view name, std::string* why = nullptr);

    // Adds an entry. The content phrase (when the writer came from a key
    // table) is chosen by the name. False, with a reason in `error`, for an
    // invalid name, a name already added (names compare after normalisation),
    // or data over 4 GiB.
    [[nodiscard]] bool add(std::string_view name, std::string_view bytes,
                           PackMethod method = PackMethod::Auto, std::string* error = nullptr);
    // Adds an entry with an explicit content phrase (none: bytes as given).
    [[nodiscard]] bool addWithPhrase(std::string_view name, std::string_view bytes,
                                     std::optional<std::string_view> phrase,
                                     PackMethod method = PackMethod::Auto,
                                     std::string* error = nullptr);

    std::size_t EntryCount() const { return entries_.size(); }

    // The whole part file. Fails only when the archive would pass the
    // format's 32-bit sizes.
    [[nodiscard]] std::optional<std::string> build(std::string* error = nullptr) const;
    // build() written to `file` through a temporary file and rename.
    [[nodiscard]] bool writeTo(const std::filesystem::path& file,
                               std::string* error = nullptr) const;

  private:
    struct Entry {
        std::string name; // as given (the index stores it so)
        std::uint32_t unpackedSize = 0;
        std::uint16_t method = kMethodStored;
        std::string stored; // the bytes as they stand in the file
    };

    ArchiveMode mode_;
    CipherKey indexKey_;
    CipherKey dataKey_;
    Table table_{};
    bool havePhrases_ = false;
    std::optional<std::string> phrases_[3];
    std::vector<Entry> entries_;
};

} // namespace quilla
