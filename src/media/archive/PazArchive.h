#pragma once

#include "media/archive/Blowfish.h"
#include "media/archive/CipherKey.h"
#include "media/archive/MemoryBlock.h"
#include "media/archive/ResourceSource.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct z_stream_s z_stream;

namespace quilla {

// How an archive's entry data is protected: Blowfish with the data key over
// each whole entry (keyed), or a byte substitution table that allows
// streaming and seeking (substitution, used for movies).
enum class ArchiveMode { Keyed, Substitution };

// Entry methods.
enum : std::uint16_t { kMethodStored = 0, kMethodZlib = 1 };

// One entry of an archive directory.
struct PazEntryRecord {
    int part = 0;
    std::uint64_t offset = 0;
    std::uint32_t unpackedSize = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t encipheredSize = 0;
    std::uint16_t method = 0;
};

// Format constants shared by the reader and the writer.
struct PazFormat {
    static constexpr int kMaxParts = 10;
    static constexpr std::size_t kRecordSize = 24;
    static constexpr std::size_t kTableSize = 256;
    // Longest entry name the packer writes (names become file names when
    // extracted). The reader accepts any name that fits in its index.
    static constexpr std::size_t kMaxNameLength = 255;
    // The most a zlib stream can expand (deflate's limit is about 1032:1);
    // a compressed entry claiming more is damaged.
    static constexpr std::uint64_t kMaxInflateRatio = 1032;
};

// The part file name: base + ".paz" for part 0, base + digit + ".paz" else.
std::string pazPartFileName(std::string_view base, int part);

// One archive slot over its part files: the base part and up to nine further
// parts, whose entries replace same-named entries of lower parts. Reading a
// keyed entry deciphers it whole on OpenEntry; substitution mode reads
// straight from the file and can seek anywhere. Every size and offset in an
// index is checked against the part file before the part is accepted.
//
// Not thread-safe: one consumer at a time.
class PazArchive final : public ResourceSource {
  public:
    PazArchive();
    ~PazArchive() override;
    PazArchive(const PazArchive&) = delete;
    PazArchive& operator=(const PazArchive&) = delete;

    // Installs (or, with an empty key, removes) the key that deciphers each
    // part's index. False when the key cannot be scheduled (over 56 bytes).
    [[nodiscard]] bool SetIndexKey(const CipherKey& key);
    // Installs (or removes) the key that deciphers keyed entries. Ignored in
    // substitution mode.
    [[nodiscard]] bool SetDataKey(const CipherKey& key);
    // Switches to substitution mode: a table buffer is created and any data
    // key is removed. Call before Open.
    void EnableSubstitution();
    // Entries are looked up first as files in `dir` (an author's edits, read
    // as they stand, no keystream) and only then in the archive. Empty: off.
    void SetLooseDirectory(std::filesystem::path dir) { looseDir_ = std::move(dir); }
    ArchiveMode Mode() const {
        return substitution_ ? ArchiveMode::Substitution : ArchiveMode::Keyed;
    }

    [[nodiscard]] bool Open(const std::string& name) override;
    [[nodiscard]] bool OpenPart(const std::string& name, int part) override;
    bool Close() override;
    [[nodiscard]] bool OpenEntry(std::string_view name) override;
    [[nodiscard]] std::int64_t Read(void* buffer, std::size_t count) override;
    [[nodiscard]] bool Seek(std::uint64_t position) override;
    void CloseEntry() override;
    bool Reset() override;
    std::uint32_t Size() const override {
        return loose_ ? static_cast<std::uint32_t>(loose_->size()) : selected_.unpackedSize;
    }
    std::unique_ptr<ResourceSource> Clone() const override;
    const std::string& EntryName() const override { return entryName_; }
    bool EntryIsLoose() const override { return loose_.has_value(); }
    // Whether OpenEntry(name) would open a loose file (without reading it).
    bool HasLooseEntry(std::string_view name) const { return looseFile(name).has_value(); }

    bool IsOpen() const { return open_; }
    const std::string& BaseName() const { return baseName_; }
    // The directory: normalised name -> record (for the archive tool).
    const std::map<std::string, PazEntryRecord>& Directory() const { return directory_; }
    // Whether a part file is held open.
    bool HasPart(int part) const;
    // The substitution table of the governing (first loaded) part.
    const std::array<std::uint8_t, PazFormat::kTableSize>* SubstitutionTable() const;

  private:
    struct PartFile;
    bool parseIndex(const std::uint8_t* index, std::size_t length, int part,
                    std::uint64_t fileSize);
    std::optional<std::filesystem::path> looseFile(std::string_view name) const;
    bool openLooseEntry(std::string_view name);
    std::int64_t readInflate(std::uint8_t* out, std::size_t count);
    std::int64_t readStoredFromFile(std::uint8_t* out, std::size_t count);
    std::size_t readFile(std::uint8_t* out, std::size_t count);
    bool restartInflate();
    void endInflate();

    std::string baseName_;
    std::array<std::unique_ptr<PartFile>, PazFormat::kMaxParts> parts_;
    int currentPart_ = 0;
    std::map<std::string, PazEntryRecord> directory_;
    bool open_ = false;

    Blowfish indexCipher_;
    Blowfish dataCipher_;
    CipherKey indexKey_;
    CipherKey dataKey_;

    bool substitution_ = false;
    std::array<std::uint8_t, PazFormat::kTableSize> table_{};
    std::vector<std::uint8_t> inverse_;
    bool haveTable_ = false;

    // The selected entry.
    bool hasSelection_ = false;
    PazEntryRecord selected_;
    std::string entryName_;
    // Bytes of the entry's stored data consumed from the file (file-backed
    // reads never run past the entry).
    std::uint64_t filePosition_ = 0;

    // A selected loose entry: the whole file, and the read position in it.
    std::filesystem::path looseDir_;
    std::optional<std::string> loose_;
    std::size_t loosePosition_ = 0;

    std::unique_ptr<z_stream> inflate_;
    bool inflateLive_ = false;
    MemoryBlock inputBuffer_;

    MemoryBlock deciphered_{Wipe::OnFree};
    bool haveDeciphered_ = false;
    std::size_t readOffset_ = 0;
    std::size_t remaining_ = 0;
};

} // namespace quilla
