#pragma once

#include "script/SaveAtExit.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quilla {

class InflateFileReader;

// Which of the two stores a variable lives in: the game variables (one
// play-through, kept inside saved games) or the system variables (the
// installation, kept in "system.dat").
enum class VariableScope { Game, System };

// Whether a change is reported to the store's listener.
enum class Notify { No, Yes };

// Told about changes made with Notify::Yes. The program forwards these to
// the current scene; a store without a listener changes silently.
class VariableListener {
  public:
    virtual ~VariableListener() = default;
    virtual void variableSet(VariableScope scope, std::string_view name,
                             std::string_view value) = 0;
    virtual void variableErased(VariableScope scope, std::string_view name) = 0;
    // A set to the empty value removed a present name. Scenes are not told
    // of this (a set erases silently); the trace wants to see it.
    virtual void variableClearedBySet(VariableScope scope, std::string_view name) {}
};

// A name-to-text table of script variables, ordered by byte-wise comparison
// of the names. An empty value is never stored: setting a variable to the
// empty string deletes it, so "set" and "present" are the same thing.
//
// Integers are stored in decimal; reals as the 8 bytes of the IEEE 754 double
// in little-endian order, two upper-case hexadecimal digits each, so that a
// real survives a round trip bit for bit.
class VariableStore {
  public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    static constexpr std::string_view kSystemFileName = "system.dat";
    static constexpr std::string_view kSectionBegin = "<begin variables>";
    static constexpr std::string_view kSectionEnd = "<end variables>";

    explicit VariableStore(VariableScope scope, SaveAtExit saveAtExit = SaveAtExit::No);
    // Writes the store back first when it was made with SaveAtExit::Yes.
    ~VariableStore();
    VariableStore(const VariableStore&) = delete;
    VariableStore& operator=(const VariableStore&) = delete;

    VariableScope scope() const { return scope_; }
    // Borrowed; null switches notifications off.
    void setListener(VariableListener* listener) { listener_ = listener; }
    VariableListener* listener() const { return listener_; }

    // --- the file (the packed "system.dat" form) ---
    // The file is `directory` joined with `fileName`.
    void SetPath(const std::filesystem::path& directory, std::string_view fileName);
    void SetPath(std::filesystem::path file) { path_ = std::move(file); }
    const std::optional<std::filesystem::path>& path() const { return path_; }
    // The six letters that encipher the file. Until one is set, the key of
    // the compiled-in key table is used.
    void setCipherKey(std::string key) { key_ = std::move(key); }
    void setSaveAtExit(SaveAtExit saveAtExit) { saveAtExit_ = saveAtExit; }

    // Reads the file. A missing, damaged or foreign file changes nothing and
    // gives false; otherwise the store is emptied, refilled (with
    // notification) and marked unchanged.
    [[nodiscard]] bool Load();
    // Writes the file when the store changed since it was last loaded or
    // saved; true without writing when it did not. The changed mark is
    // cleared only once the new file is in place.
    [[nodiscard]] bool Save();
    bool changed() const { return changed_; }

    // --- values ---
    // Erases `name` (silently) and, for a non-empty value, stores it,
    // notifying the listener first when asked. Always marks the store changed.
    void Set(std::string_view name, std::string_view value, Notify notify = Notify::No);
    void SetInt(std::string_view name, int value, Notify notify = Notify::No);
    void SetReal(std::string_view name, double value, Notify notify = Notify::No);

    // The value, or none when the name is absent.
    std::optional<std::string> Get(std::string_view name) const;
    // The value read as a C-runtime decimal (text that is not a number gives
    // 0), or none when absent.
    std::optional<int> GetInt(std::string_view name) const;
    // The value read as an encoded real, or `fallback` when the text is not
    // one; none when absent.
    std::optional<double> GetReal(std::string_view name, double fallback = 0.0) const;
    bool Has(std::string_view name) const;

    // Removes `name` when present, notifying the listener when asked.
    void Erase(std::string_view name, Notify notify = Notify::No);
    // Removes every name that starts with `prefix`; an empty prefix removes
    // nothing.
    void EraseWithPrefix(std::string_view prefix);
    // Removes everything.
    void Clear();

    const Entries& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // --- the variables section of a saved game ---
    // Appends "<begin variables>", one "name<TAB>value" line per entry in name
    // order and "<end variables>", each line ended by a line feed.
    void WriteSection(std::string& out) const;
    // The next line of a record without its terminator, or none at its end.
    using LineSource = std::function<std::optional<std::string>()>;
    // Reads a section: nothing unless the first line is "<begin variables>";
    // then every line up to "<end variables>" or the end of the record is
    // split at its first tab and stored (with notification when asked; lines
    // without a tab are skipped). The store is not emptied first. True when
    // the section began and ended properly.
    [[nodiscard]] bool ReadSection(const LineSource& nextLine, Notify notify = Notify::Yes);
    // The same over a decompressing reader (the body of a saved game).
    [[nodiscard]] bool ReadSection(InflateFileReader& reader, Notify notify = Notify::Yes);

    // --- the real encoding ---
    static std::string encodeReal(double value);
    // None when the text is shorter than 16 characters or a pair of its first
    // 16 is not hexadecimal.
    static std::optional<double> decodeReal(std::string_view text);

  private:
    void notifySet(std::string_view name, std::string_view value);

    VariableScope scope_;
    SaveAtExit saveAtExit_;
    VariableListener* listener_ = nullptr;
    Entries entries_;
    std::optional<std::filesystem::path> path_;
    std::optional<std::string> key_;
    bool changed_ = false;
};

} // namespace quilla
