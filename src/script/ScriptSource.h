#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

class ArchiveSlots;
class KeyTable;

class ResourceSource;

// Where script entries come from: the script archive in the program, a table
// of texts in tests and the fuzzer.
class ScriptSource {
  public:
    virtual ~ScriptSource() = default;
    // The whole plain text of entry `name`, or none when the entry is missing,
    // empty or cannot be read whole.
    virtual std::optional<std::string> read(std::string_view name) = 0;
};

// Reads entries of an archive slot through an in-memory copy that undoes the
// script content keystream (when a phrase is given).
class ArchiveScriptSource final : public ScriptSource {
  public:
    ArchiveScriptSource(ResourceSource& archive, std::optional<std::string> phrase)
        : archive_(archive), phrase_(std::move(phrase)) {}
    // The game's scripts: the script slot of `archives`, read with the
    // script content phrase of `keys` (of the compiled-in table when none).
    static std::unique_ptr<ArchiveScriptSource> ofGame(ArchiveSlots& archives,
                                                       const KeyTable* keys);
    std::optional<std::string> read(std::string_view name) override;

  private:
    ResourceSource& archive_;
    std::optional<std::string> phrase_;
};

// Scripts held as texts, by exact name.
class MemoryScriptSource final : public ScriptSource {
  public:
    void add(std::string name, std::string text) { texts_[std::move(name)] = std::move(text); }
    std::optional<std::string> read(std::string_view name) override;

  private:
    std::map<std::string, std::string, std::less<>> texts_;
};

} // namespace quilla
