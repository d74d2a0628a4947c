#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quilla {

// The byte-source interface behind every read of game data: an archive slot
// (PazArchive) or one entry copied into memory (MemoryEntry). A consumer
// selects an entry with OpenEntry, optionally asks Size(), reads it with Read
// (or Loads it into a MemoryEntry) and releases it with CloseEntry.
class ResourceSource {
  public:
    virtual ~ResourceSource() = default;

    // Opens the source called `name` (for an archive: the path of its base
    // part without ".paz").
    [[nodiscard]] virtual bool Open(const std::string& name) = 0;
    // Opens one further file of the source under a part number 0 to 9.
    [[nodiscard]] virtual bool OpenPart(const std::string& name, int part) = 0;
    // Closes all files and forgets all entries and the name.
    virtual bool Close() = 0;
    // Selects the entry `name` for reading; true on success.
    [[nodiscard]] virtual bool OpenEntry(std::string_view name) = 0;
    // Copies up to `count` bytes of the selected entry into `buffer`. Returns
    // the number of bytes produced, 0 on failure (or at the end), -1 when the
    // source is not open.
    [[nodiscard]] virtual std::int64_t Read(void* buffer, std::size_t count) = 0;
    // Moves to a byte position of the selected entry.
    [[nodiscard]] virtual bool Seek(std::uint64_t position) = 0;
    // Releases the selected entry's buffers and decoder.
    virtual void CloseEntry() = 0;
    // Close() and report success.
    virtual bool Reset() = 0;
    // Unpacked size of the selected entry in bytes.
    virtual std::uint32_t Size() const = 0;
    // A further, independent reader over the same files, or none.
    virtual std::unique_ptr<ResourceSource> Clone() const = 0;
    // The selected entry's name in its normalised form.
    virtual const std::string& EntryName() const = 0;
    // Whether the selected entry came from a loose file beside the archive
    // (an author's edit): its bytes are as they stand, with no content
    // keystream to undo.
    virtual bool EntryIsLoose() const = 0;

    // Second entry point for reading; forwards to Read.
    [[nodiscard]] std::int64_t ReadBytes(void* buffer, std::size_t count) {
        return Read(buffer, count);
    }
};

} // namespace quilla
