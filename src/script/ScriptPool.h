#pragma once

#include "script/Command.h"
#include "script/CommandRegistry.h"
#include "script/ReadFlags.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

class GameRuntime;
class ScriptSource;
class Trace;

// Whether a load is the pool's main script or a file spliced in by #include.
enum class LoadKind { Main, Include };

// One loaded script: its commands in order, its labels and the read flags of
// its messages. A new pool is built for every script the game starts or
// chains to; destroying it writes the read flags back when they changed.
class ScriptPool {
  public:
    // `saveDirectory` holds the ".tbr" files; empty keeps the read flags in
    // memory only.
    ScriptPool(GameRuntime& game, const CommandSet& commands, ScriptSource& source,
               std::filesystem::path saveDirectory, Trace* trace = nullptr);
    ~ScriptPool();
    ScriptPool(const ScriptPool&) = delete;
    ScriptPool& operator=(const ScriptPool&) = delete;

    // Reads entry `name` and adds its lines. A main load names the pool's
    // script; the first load also fixes the read-flags file and loads it.
    // False when the entry is missing, empty or cannot be read whole; lines
    // that are skipped do not make it fail.
    [[nodiscard]] bool Load(std::string_view name, LoadKind kind = LoadKind::Main);
    // Adds one line. False only for a keyword that is not registered.
    bool AddLine(std::string_view text);

    // An index below 0 stands for the last command added. A later definition
    // of a name replaces the earlier one.
    void AddLabel(std::string_view name, int index);
    bool EraseLabel(std::string_view name);
    int FindLabel(std::string_view name) const;

    Command* Get(int index) const;
    int Count() const { return static_cast<int>(commands_.size()); }

    bool IsMessage(const Command& command) const { return command.Kind() == messageKind_; }
    bool IsStage(const Command& command) const { return command.Kind() == stageKind_; }
    // Message number of the first message command at or after `index`, or -1.
    int MessageAtOrAfter(int index) const;
    // Index of the command carrying message number `number`, or -1.
    int IndexOfMessage(int number) const;

    void SetRead(int number, bool read) { flags_.set(number, read); }
    bool IsRead(int number) const { return flags_.isRead(number); }
    // Clears the flags and reads them from the ".tbr" file, if there is one.
    bool LoadReadFlags();
    // Writes the flags when they changed; false when there is no file or the
    // write failed.
    [[nodiscard]] bool SaveReadFlags();
    const ReadFlags& readFlags() const { return flags_; }
    const std::filesystem::path& readFlagsPath() const { return flagsPath_; }

    const std::string& scriptName() const { return scriptName_; }
    const CommandRegistry& registry() const { return registry_; }
    std::string_view keywordOf(const Command& command) const {
        return registry_.keywordOf(command.Kind());
    }

    // How deep #include may nest.
    static constexpr int kMaxIncludeDepth = 16;
    // How many files one pool may splice in: a file that includes the next
    // one twice, sixteen deep, would otherwise make 65536 copies.
    static constexpr int kMaxIncludes = 1024;

  private:
    CommandRegistry registry_;
    ScriptSource& source_;
    std::filesystem::path saveDirectory_;
    Trace* trace_;

    int commentKind_;
    int stageKind_;
    int messageKind_;
    int lastStageIndex_ = -1;

    std::map<std::string, int, std::less<>> labels_;
    std::vector<std::unique_ptr<Command>> commands_;
    std::string scriptName_;
    bool flagsPathSet_ = false;
    std::filesystem::path flagsPath_;
    ReadFlags flags_;
    // Entries being loaded, outermost first, to refuse include cycles.
    std::vector<std::string> loading_;
    int includes_ = 0;
};

} // namespace quilla
