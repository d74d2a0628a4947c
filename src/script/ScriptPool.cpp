/*
 * Builds the list of runnable commands from script text. Load reads an entry and passes its lines
 * to AddLine, which finds a prototype by keyword, then creates, parses, stores and attaches a
 * command. Attaching may call Load again for an include, so the included commands follow the
 * including one in the same list. Labels and stage links are positions in that list.
 */
#include "script/ScriptPool.h"

#include "script/ScriptSource.h"
#include "script/ScriptTokenizer.h"
#include "util/ShiftJis.h"
#include "util/Trace.h"

#include <algorithm>

namespace quilla {

// Members initialise in declaration order, so registry_ is ready when the three kinds are looked
// up in it.
ScriptPool::ScriptPool(GameRuntime& game, const CommandSet& commands, ScriptSource& source,
                       std::filesystem::path saveDirectory, Trace* trace)
    : registry_(game, commands), source_(source), saveDirectory_(std::move(saveDirectory)),
      trace_(trace), commentKind_(registry_.kindOf(";")), stageKind_(registry_.kindOf(".stage")),
      messageKind_(registry_.kindOf(".message")) {}

ScriptPool::~ScriptPool() {
    (void)SaveReadFlags();
    // Every command is detached while the whole list still exists; destruction starts only
    // afterwards.
    for (auto& command : commands_)
        command->Detach(*this);
    commands_.clear();
}

bool ScriptPool::Load(std::string_view name, LoadKind kind) {
    // Archive names compare in their normalised form.
    const std::string key = sjis::lowerName(name);
    if (kind == LoadKind::Include) {
        // loading_ holds only the entries open at this moment, so a file may be included twice in
        // a row, but A including B including A is refused.
        if (std::find(loading_.begin(), loading_.end(), key) != loading_.end()) {
            if (trace_)
                trace_->error("#include of " + sjis::toUtf8(name) +
                              " skipped: the file is already being included");
            return false;
        }
        // The main entry counts too: its first include sees size 1, the sixteenth nested one sees
        // 16 and passes, and the next sees 17 and is refused.
        if (static_cast<int>(loading_.size()) > kMaxIncludeDepth) {
            if (trace_)
                trace_->error("#include of " + sjis::toUtf8(name) + " skipped: nested too deep");
            return false;
        }
        if (includes_ >= kMaxIncludes) {
            if (trace_)
                trace_->error("#include of " + sjis::toUtf8(name) + " skipped: too many includes");
            return false;
        }
        // Counted before the read, so an include that turns out missing or empty also uses up one
        // of the allowed number.
        ++includes_;
    }
    auto text = source_.read(name);
    if (!text || text->empty()) return false;
    if (kind == LoadKind::Main) scriptName_ = std::string(name);
    // The first entry that yields text decides the flags file. Includes come later and share it,
    // and the flags are loaded before any line is added.
    if (!flagsPathSet_) {
        flagsPathSet_ = true;
        if (!saveDirectory_.empty()) flagsPath_ = ReadFlags::pathFor(saveDirectory_, name);
        LoadReadFlags();
    }
    loading_.push_back(key);
    script_text::splitLines(*text, [this](std::string_view line) { AddLine(line); });
    loading_.pop_back();
    return true;
}

bool ScriptPool::AddLine(std::string_view text) {
    ScriptLine line;
    line.text = std::string(text);
    const Command* prototype = nullptr;
    if (!text.empty() && text.front() == ';') {
        prototype = registry_.find(";");
        line.arguments.push_back(line.text);
    } else {
        auto tokens = script_text::tokenize(text);
        // A line that starts with a blank or tab has an empty first token, so an indented command
        // is skipped here as well.
        if (tokens.empty() || tokens.front().empty()) return true; // nothing to run: not an error
        prototype = registry_.find(tokens.front());
        if (!prototype) return false;
        line.arguments.assign(std::make_move_iterator(tokens.begin() + 1),
                              std::make_move_iterator(tokens.end()));
    }
    if (!prototype) return false;
    auto command = prototype->NewInstance();
    command->Parse(line);
    // The reference stays valid while commands_ grows, because the vector moves only the owning
    // pointers.
    Command& added = *command;
    commands_.push_back(std::move(command));
    // Taken before Attach, since an include would raise Count() past this command's own position.
    const int index = Count() - 1;
    // Attach may load an include, which appends further commands.
    added.Attach(*this);
    if (added.Kind() == stageKind_) {
        // With stages at 3 and 9, adding the second sets the link of command 3 to 9. For the first
        // stage Get(-1) gives null and nothing is linked.
        if (Command* previous = Get(lastStageIndex_)) previous->SetLinkedIndex(index);
        lastStageIndex_ = index;
    }
    return true;
}

void ScriptPool::AddLabel(std::string_view name, int index) {
    if (index < 0) index = Count() - 1;
    // emplace keeps an existing entry, so the old definition has to go first.
    EraseLabel(name);
    labels_.emplace(std::string(name), index);
}

bool ScriptPool::EraseLabel(std::string_view name) {
    auto it = labels_.find(name);
    if (it == labels_.end()) return false;
    labels_.erase(it);
    return true;
}

int ScriptPool::FindLabel(std::string_view name) const {
    auto it = labels_.find(name);
    return it == labels_.end() ? -1 : it->second;
}

Command* ScriptPool::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return commands_[static_cast<std::size_t>(index)].get();
}

// A message with the wrong number of arguments carries -1 unless renumbered, so -1 does not always
// mean that none was found.
int ScriptPool::MessageAtOrAfter(int index) const {
    if (index < 0) return -1;
    for (int i = index; i < Count(); ++i)
        if (IsMessage(*commands_[static_cast<std::size_t>(i)]))
            return commands_[static_cast<std::size_t>(i)]->MessageNumber();
    return -1;
}

int ScriptPool::IndexOfMessage(int number) const {
    for (int i = 0; i < Count(); ++i)
        if (commands_[static_cast<std::size_t>(i)]->HasMessageNumber(number)) return i;
    return -1;
}

bool ScriptPool::LoadReadFlags() {
    if (flagsPath_.empty()) {
        // Fresh flags also drop the changed mark.
        flags_ = ReadFlags();
        return false;
    }
    return flags_.load(flagsPath_);
}

bool ScriptPool::SaveReadFlags() {
    if (flagsPath_.empty()) return false;
    return flags_.save(flagsPath_);
}

} // namespace quilla
