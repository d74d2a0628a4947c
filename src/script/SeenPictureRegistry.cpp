#include "script/SeenPictureRegistry.h"

#include "script/CompressedFile.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <cstdint>

namespace quilla {

SeenPictureRegistry::~SeenPictureRegistry() {
    if (saveAtExit_ == SaveAtExit::Yes) (void)Save(); // nobody is left to tell about a failure
}

bool SeenPictureRegistry::Load() {
    if (path_.empty()) return false;
    const bool wasChanged = changed_;
    std::string text;
    const auto result = CompressedFile::read(path_, kMaxFileText, text);
    // Each name ends at a line feed or a zero byte; what follows the last
    // terminator is not a whole name (a complete file ends every name).
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\0') {
            Add(std::string_view(text).substr(start, i - start));
            start = i + 1;
        }
    }
    const bool complete = result == CompressedFile::ReadResult::Complete;
    changed_ = wasChanged || !complete;
    return complete;
}

bool SeenPictureRegistry::Save() {
    if (path_.empty() || names_.empty() || !changed_) return true;
    if (!CompressedFile::write(path_, encodeText(names_))) return false;
    changed_ = false;
    return true;
}

void SeenPictureRegistry::Add(std::string_view name) {
    if (name.empty()) return;
    if (names_.insert(sjis::lowerName(name)).second) changed_ = true;
}

void SeenPictureRegistry::AddPicture(std::string_view path) {
    // The last separator that is a character of its own: a Shift-JIS trail
    // byte can have the value of a backslash.
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(path[i]);
        if (sjis::isLeadByte(b))
            ++i;
        else if (b == '\\' || b == '/')
            start = i + 1;
    }
    Add(path.substr(std::min(start, path.size())));
}

bool SeenPictureRegistry::Seen(std::string_view name) const {
    return names_.find(sjis::lowerName(name)) != names_.end();
}

std::string SeenPictureRegistry::encodeText(const Names& names) {
    std::string text;
    for (const auto& name : names) {
        text.append(name);
        text.push_back('\n');
    }
    return text;
}

} // namespace quilla
