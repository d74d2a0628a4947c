#pragma once

#include "media/archive/MemoryBlock.h"
#include "media/archive/ResourceSource.h"

#include <optional>
#include <string_view>

namespace quilla {

// One entry copied into memory, with its content keystream precomputed when a
// phrase is given; reads undo the keystream. The script and sound loaders read
// entries this way.
class MemoryEntry final : public ResourceSource {
  public:
    MemoryEntry();
    ~MemoryEntry() override;

    // Copies the entry selected on `source` (Size() bytes). Without a phrase
    // the bytes are read as they are. False when the source has no selected
    // entry or delivers fewer bytes than its Size(). The caller then calls
    // CloseEntry() on the source.
    [[nodiscard]] bool Load(ResourceSource& source,
                            std::optional<std::string_view> phrase = std::nullopt);

    [[nodiscard]] bool Open(const std::string& name) override;
    [[nodiscard]] bool OpenPart(const std::string& name, int part) override;
    bool Close() override;
    // True (and back to position 0) only for the loaded entry's own name.
    [[nodiscard]] bool OpenEntry(std::string_view name) override;
    [[nodiscard]] std::int64_t Read(void* buffer, std::size_t count) override;
    [[nodiscard]] bool Seek(std::uint64_t position) override;
    void CloseEntry() override;
    bool Reset() override;
    std::uint32_t Size() const override { return size_; }
    std::unique_ptr<ResourceSource> Clone() const override { return nullptr; }
    const std::string& EntryName() const override { return name_; }
    // The copy is already clear of any keystream.
    bool EntryIsLoose() const override { return false; }

    // The read position.
    std::uint32_t Position() const { return position_; }

  private:
    std::string name_;
    std::uint32_t size_ = 0;
    std::uint32_t position_ = 0;
    bool loaded_ = false;
    MemoryBlock bytes_;
    MemoryBlock keystream_;
};

} // namespace quilla
