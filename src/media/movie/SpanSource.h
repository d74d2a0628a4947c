#pragma once

#include "media/archive/ResourceSource.h"

#include <span>
#include <string>

namespace quilla {

// One entry over bytes someone else keeps in memory (the fuzzer's input, a
// benchmark's movie), read in place: the movie stream's source outside the
// archives.
class SpanSource final : public ResourceSource {
  public:
    SpanSource(std::string name, std::span<const std::uint8_t> bytes)
        : name_(std::move(name)), bytes_(bytes) {}

    [[nodiscard]] bool Open(const std::string&) override { return true; }
    [[nodiscard]] bool OpenPart(const std::string&, int) override { return false; }
    bool Close() override { return true; }
    [[nodiscard]] bool OpenEntry(std::string_view name) override {
        position_ = 0;
        return name == name_;
    }
    [[nodiscard]] std::int64_t Read(void* buffer, std::size_t count) override;
    [[nodiscard]] bool Seek(std::uint64_t position) override;
    void CloseEntry() override {}
    bool Reset() override { return true; }
    std::uint32_t Size() const override;
    std::unique_ptr<ResourceSource> Clone() const override { return nullptr; }
    const std::string& EntryName() const override { return name_; }
    bool EntryIsLoose() const override { return false; }

  private:
    std::string name_;
    std::span<const std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

} // namespace quilla
